#include "services/lan/order_states.h"

#include <stdexcept>

#include "models/json_fields.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/yurn_boxes.h"

namespace OrderStates {

Pack question(const QStringList &orderIds, const User &waiter, const QString &device, const DateTime &date)
{
    JsonMap map = JsonMap::object();
    map["user"] = waiter.withoutCredential().toMap();
    JsonMap ids = JsonMap::array();
    for (const QString &id : orderIds.mid(0, maxIds))
        ids.push_back(id.toStdString());
    map["orderIds"] = ids;
    Pack pack;
    pack.type = PackTools::askType();
    pack.message = QStringLiteral("وضعیت سفارش‌های این دستگاه");
    pack.device = device;
    pack.packId = QStringLiteral("ask-") + QString::number(DateTimes::micros(date));
    pack.date = date;
    pack.object = QVariantList{JsonFields::dump(map)};
    return pack;
}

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
    return out;
}

std::vector<Pack> answers(const Pack &question, const Question &asked, const User &staff)
{
    std::vector<Pack> out;
    auto orders = YurnBoxes::getOrders();
    for (const QString &id : asked.orderIds) {
        const std::shared_ptr<Order> stored = orders.get(id.toStdString());
        Pack answer;
        if (stored) {
            // Another staff user's order is not this waiter's to hear of.
            if (!ServerOrderDesk::ownedBy(*stored, staff))
                continue;
            answer = PackTools::storedNotice(*stored);
        } else {
            answer.message = PackTools::notStoredText();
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
