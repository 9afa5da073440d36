/*
 * Holds the rules for customer records: how a list is searched and sorted, how a form becomes a
 * record, and how records and their pictures are stored and removed. Saving reads the stored
 * record, lays the form over it and puts the result back under the same id. Records name a picture
 * by its file name, and picturePath() joins that to the picture folder, which lets saving and
 * deleting compare pictures by full path.
 */
#include "screens/customer_screen/services/customer_tools.h"

#include <QDir>
#include <QFileInfo>

#include <QSet>

#include <algorithm>
#include <stdexcept>

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "screens/user_screen/services/picture_files.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace CustomerTools {

namespace {

// Lower case without spaces, so "Ali Reza" and "alireza" compare equal. Only the plain space is
// removed, not tabs or joiners.
QString folded(const QString &text)
{
    QString out = text.toLower();
    out.remove(QLatin1Char(' '));
    return out;
}

} // namespace

QStringList sortLabels()
{
    // These texts are also the keys that filterList() compares with, so a label has to change in
    // both places.
    return {QStringLiteral("تاریخ ثبت"), QStringLiteral("تاریخ ویرایش"), QStringLiteral("حروف الفبا"),
            QStringLiteral("امتیاز")};
}

QList<User> filterList(QList<User> customers, const std::optional<QString> &search, const QString &sort)
{
    // No search and an empty one both keep everybody, since each text contains the empty one. Name
    // and last name are joined before the comparison, so "ra am" finds Sara Amini, as "raam" lies
    // in "saraamini". The nickname is tested apart, so a match cannot run from the last name into
    // it.
    if (search) {
        const QString needle = folded(*search);
        QList<User> kept;
        for (const User &c : customers) {
            if (folded(c.name + c.lastName.value_or(QString())).contains(needle)
                || folded(c.nickName.value_or(QString())).contains(needle))
                kept.append(c);
        }
        customers = kept;
    }
    // The sort is stable: customers with equal keys keep the order they came in, and a label that
    // matches no branch leaves the list as it is.
    auto by = [&](auto less) { std::stable_sort(customers.begin(), customers.end(), less); };
    // Names compare by character code and not by the rules of a language, with missing last names
    // first. For scores, -1 stands in for none, which puts the unscored after a score of 0.
    if (sort == QStringLiteral("حروف الفبا"))
        by([](const User &a, const User &b) { return a.lastName.value_or(QString()) < b.lastName.value_or(QString()); });
    else if (sort == QStringLiteral("امتیاز"))
        by([](const User &a, const User &b) { return a.score.value_or(-1) > b.score.value_or(-1); });
    else if (sort == QStringLiteral("تاریخ ثبت"))
        by([](const User &a, const User &b) { return DateTimes::micros(a.createDate) > DateTimes::micros(b.createDate); });
    else if (sort == QStringLiteral("تاریخ ویرایش"))
        by([](const User &a, const User &b) {
            return DateTimes::micros(a.modifiedDate) > DateTimes::micros(b.modifiedDate);
        });
    return customers;
}

User buildCustomer(const CustomerForm &form, const std::optional<User> &stored, const DateTime &now,
                   const QString &newId, const QString &pictureFolder)
{
    // Checked before anything else, so a name of blanks throws before a picture file is touched.
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        throw std::invalid_argument("blank customer name");
    // Starting from the stored record keeps the fields the form does not carry, such as the id and
    // the creation date.
    User c = stored ? *stored : User();
    if (!stored) {
        c.userId = newId;
        c.createDate = now;
    }
    c.name = name;
    c.lastName = form.lastName;
    c.nickName = form.nickName;
    c.phone = form.phone;
    // An empty second phone is stored as no list, not as a list with a blank entry.
    c.phoneNumbers = form.phone2.isEmpty() ? std::nullopt : std::optional<QStringList>(QStringList{form.phone2});
    c.description = form.description;
    c.modifiedDate = now;
    c.score = 10.0;
    c.password.clear();
    c.userType = QStringLiteral("customer");
    const std::optional<QString> old = stored ? picturePath(stored->image, pictureFolder) : std::nullopt;
    // The form may hold the picture as the record names it (its file name): that is the
    // file in the picture folder.
    std::optional<QString> wanted = form.image;
    if (wanted && !wanted->isEmpty() && QFileInfo(*wanted).isRelative())
        wanted = picturePath(wanted, pictureFolder);
    // Both sides are full paths by now. With the folder "/p", a record and a form that both say
    // "a.jpg" give "/p/a.jpg", so the picture counts as unchanged and no file is handled.
    if (wanted != old) {
        const std::optional<QString> kept = PictureFiles::keep(wanted, pictureFolder);
        // Only the file name goes into the record, so the picture is still found when the folder's
        // path changes.
        c.image = kept ? std::optional<QString>(QFileInfo(*kept).fileName()) : std::nullopt;
    } else if (c.image) {
        // An older record's whole path: from now on by its name.
        c.image = utils::getFileName(*c.image);
    }
    return c;
}

User saveCustomer(const CustomerForm &form, const std::optional<User> &edited)
{
    auto box = YurnBoxes::getCustomers();
    std::optional<User> stored;
    if (edited) {
        // The box's own copy wins, as the one handed in may be older. If the record is gone
        // meanwhile, the given copy serves as the base and is written again under its old id.
        if (const auto s = box.get(yurn::Key(edited->userId.toStdString())))
            stored = *s;
        else
            stored = *edited;
    }
    const QDateTime now = Clock::now();
    // Milliseconds times 1000 give microseconds: 5 ms become 5000. The new id is made in any case,
    // but buildCustomer() uses it only when there is no stored record.
    const User c = buildCustomer(form, stored, DateTimes::fromMicros(now.toMSecsSinceEpoch() * 1000), newRecordId(),
                                 Address::customersImage().value_or(QString()));
    box.put(yurn::Key(c.userId.toStdString()), std::make_shared<User>(c));
    return c;
}

int deleteCustomers(const QList<User> &customers)
{
    auto box = YurnBoxes::getCustomers();
    int deleted = 0;
    QList<std::optional<QString>> pictures;
    for (const User &c : customers) {
        const yurn::Key key(c.userId.toStdString());
        // Read before the deletion, because the record names the picture to remove. The caller's
        // copy is used only when the box has none.
        const auto stored = box.get(key);
        box.deleteKey(key);
        // Counts each customer passed in, whether or not a record was found for it.
        ++deleted;
        pictures.append(picturePath(stored ? stored->image : c.image));
    }
    // A picture another customer still names (by any form of its name) stays.
    QSet<QString> named;
    // This runs after all the deletions, so the deleted customers no longer hold on to their own
    // pictures. If a deletion throws, no picture file has been removed yet.
    for (const auto &rest : box.values()) {
        if (const auto path = rest ? picturePath(rest->image) : std::nullopt)
            named.insert(*path);
    }
    for (const auto &picture : pictures) {
        if (picture && !named.contains(*picture))
            utils::deleteImageFile(picture);
    }
    return deleted;
}

std::optional<QString> picturePath(const std::optional<QString> &image, const std::optional<QString> &folder)
{
    if (!image || image->trimmed().isEmpty())
        return std::nullopt;
    // Only the last part of the stored name counts: "/old/a.jpg" with the folder "/p" gives
    // "/p/a.jpg". Whether that file exists is not checked here.
    const std::optional<QString> name = utils::getFileName(*image);
    const std::optional<QString> in = folder ? folder : Address::customersImage();
    if (!name || name->isEmpty() || !in)
        return std::nullopt;
    return QDir(*in).filePath(*name);
}

QString otherPhonesLine(const User &customer)
{
    QStringList numbers;
    for (const QString &n : customer.phoneNumbers.value_or(QStringList()))
        if (!n.trimmed().isEmpty())
            numbers << n;
    if (numbers.isEmpty())
        return QString();
    // A blank User that carries only the further numbers lets phones() format them without the
    // customer's first phone.
    User shown;
    shown.phoneNumbers = numbers;
    return utils::toPersianDigits(shown.phones());
}

QString dateWords(const DateTime &date) { return JalaliTools::formatWords(DateTimes::toQDateTime(date).date()); }

} // namespace CustomerTools
