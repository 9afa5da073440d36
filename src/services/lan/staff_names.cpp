#include "services/lan/staff_names.h"

#include <QHash>

#include <exception>

#include "services/lan/kept_order.h"
#include "services/lan/pack_tools.h"
#include "services/yurn_boxes.h"

namespace StaffNames {

namespace {
struct Heard {
    QHash<QString, QString> names; // by user name
    bool read = false;             // the kept orders were read
    quint64 generation = 0;        // counts the names that changed
};
Heard &heard()
{
    // Never destroyed: the link's provider forgets the names as it goes, which may be
    // after the program's statics are gone.
    static Heard *const h = new Heard;
    return *h;
}

void take(const std::optional<User> &user)
{
    if (!user || !user->userName)
        return;
    const QString key = user->userName->trimmed();
    const QString name = user->name.trimmed();
    if (key.isEmpty() || name.isEmpty())
        return;
    Heard &h = heard();
    if (const auto it = h.names.constFind(key); it == h.names.constEnd() || *it != name) {
        h.names.insert(key, name);
        ++h.generation;
    }
}

// The till's copies the device keeps (those it deleted since too), read once.
void readKept()
{
    Heard &h = heard();
    if (h.read || !YurnBoxes::isOpen(YurnBoxes::packDb))
        return;
    h.read = true;
    try {
        for (const Pack &kept : PackTools::storedOrderPacks()) {
            // An order the till deleted since keeps the copy it last sent, with the name
            // the till gave its waiter then, where the device had heard its number (else
            // the copy is the device's own send).
            std::optional<Order> copy = KeptOrder::tillCopy(kept);
            if (!copy && !KeptOrder::holdsEdit(kept) && KeptOrder::tillDeleted(kept) && KeptOrder::heardNumber(kept))
                copy = PackTools::packToOrder(kept);
            if (copy)
                take(copy->user);
        }
    } catch (const std::exception &) {
        // Unread: the names the user copies hold are shown.
    }
}
} // namespace

QString ofUserName(const QString &userName)
{
    readKept();
    return heard().names.value(userName.trimmed(), userName.trimmed());
}

QString shown(const User &user)
{
    const QString account = user.userName.value_or(QString()).trimmed();
    if (!account.isEmpty()) {
        readKept();
        if (const auto it = heard().names.constFind(account); it != heard().names.constEnd())
            return *it;
    }
    return user.name.trimmed().isEmpty() ? account : user.name;
}

void learn(const Order &tillCopy)
{
    readKept();
    take(tillCopy.user);
}

void forget()
{
    const quint64 was = heard().generation;
    heard() = Heard();
    heard().generation = was + 1;
}

quint64 generation() { return heard().generation; }

} // namespace StaffNames
