#include "services/lan/order_states.h"

#include <stdexcept>

#include "models/json_fields.h"
#include "services/deleted_orders.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/yurn_boxes.h"

namespace OrderStates {

Pack question(const QStringList &orderIds, const User &waiter, const QString &device, const DateTime &date,
              const QHash<QString, DateTime> &copies)
{
    JsonMap map = JsonMap::object();
    map["user"] = waiter.withoutCredential().toMap();
    JsonMap ids = JsonMap::array();
    for (const QString &id : orderIds.mid(0, maxIds))
        ids.push_back(id.toStdString());
    map["orderIds"] = ids;
    JsonMap named = JsonMap::object();
    for (const QString &id : orderIds.mid(0, maxIds))
        if (const auto copy = copies.constFind(id); copy != copies.constEnd())
            named[id.toStdString()] = JsonFields::date(*copy);
    if (!named.empty())
        map["copies"] = named;
    Pack pack;
    pack.type = PackTools::askType();
    pack.message = QStringLiteral("وضعیت سفارش‌های این دستگاه");
    pack.device = device;
    pack.packId = questionId(date);
    pack.date = date;
    pack.object = QVariantList{JsonFields::dump(map)};
    return pack;
}

QString questionId(const DateTime &date) { return QStringLiteral("ask-") + QString::number(DateTimes::micros(date)); }

Question parse(const Pack &pack)
{
    if (pack.type != PackTools::askType() || !pack.object || pack.object->size() != 1
        || pack.object->first().typeId() != QMetaType::QString)
        throw std::runtime_error("a question must carry exactly one text");
    const JsonMap map = JsonFields::parseObject(pack.object->first().toString());
    Question out;
    const JsonMap *user = JsonFields::find(map, "user");
    if (!user || !user->is_object())
        throw std::runtime_error("a question carries no user");
    out.user = User::fromMap(*user);
    const JsonMap *ids = JsonFields::find(map, "orderIds");
    if (!ids || !ids->is_array() || ids->size() > std::size_t(maxIds))
        throw std::runtime_error("a question's order ids must be a list of at most 500");
    for (const JsonMap &id : *ids) {
        if (!id.is_string() || id.get<std::string>().empty() || id.get<std::string>().size() > std::size_t(maxIdLength))
            throw std::runtime_error("a question's order id must be a short text");
        out.orderIds << QString::fromStdString(id.get<std::string>());
    }
    out.orderIds.removeDuplicates();
    out.readsOtherOwner = PackTools::readsOtherOwner(map);
    // Named copies are optional (an older device names none); any that are named must read.
    if (const JsonMap *copies = JsonFields::find(map, "copies")) {
        if (!copies->is_object() || copies->size() > std::size_t(maxIds))
            throw std::runtime_error("a question's copies must be an object of at most 500");
        for (auto it = copies->begin(); it != copies->end(); ++it) {
            if (it.key().empty() || it.key().size() > std::size_t(maxIdLength))
                throw std::runtime_error("a question's copy must name a short order id");
            const std::optional<DateTime> at = it.value().is_string()
                                                   ? DateTimes::parseIso(QString::fromStdString(it.value().get<std::string>()))
                                                   : std::nullopt;
            if (!at)
                throw std::runtime_error("a question's copy must be a date");
            out.copies.insert(QString::fromStdString(it.key()), *at);
        }
    }
    return out;
}

std::vector<Pack> answers(const Pack &question, const Question &asked, const User &staff)
{
    std::vector<Pack> out;
    auto orders = YurnBoxes::getOrders();
    // A store opened without the box of deleted orders remembers none.
    const bool remembers = yurn::Yurn::isBoxOpen(DeletedOrders::boxName);
    for (const QString &id : asked.orderIds) {
        const std::shared_ptr<Order> stored = orders.get(id.toStdString());
        Pack answer;
        if (stored && !ServerOrderDesk::ownedBy(*stored, staff)) {
            // Another staff user's order is not this waiter's to hear of: only that it is
            // not his, so the device asks as its owner when he is on it. A device that
            // would read that as the order's end hears nothing of it.
            if (!asked.readsOtherOwner)
                continue;
            answer.message = PackTools::otherWaiterStateText();
            answer.device = QStringLiteral("Server");
            answer.packId = id;
        } else if (stored) {
            answer = PackTools::storedNotice(*stored);
            // The till changed it only when the device holds another copy than the stored one.
            const auto copy = asked.copies.constFind(id);
            answer.message = copy != asked.copies.constEnd() && !PackTools::sameMoment(*copy, stored->modifiedDate)
                                 ? PackTools::tillChangedText()
                                 : PackTools::storedStateText();
        } else {
            // The asking device knows the id: that the till deleted it tells nothing more.
            answer.message = remembers && DeletedOrders::wasDeleted(id) ? PackTools::deletedText() : PackTools::notStoredText();
            answer.device = QStringLiteral("Server");
            answer.packId = id;
        }
        answer.type = PackTools::stateType();
        answer.date = question.date;
        out.push_back(answer);
    }
    return out;
}

} // namespace OrderStates
