#include "screens/bill_screen/services/bill_tools.h"

#include <algorithm>

#include "screens/orders_screen/services/order_tools.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "services/stocked_save/stocked_save.h"
#include "services/stored_change/stored_change.h"
#include "services/yurn_boxes.h"

namespace {

// The raw wares once, with their ids by trimmed name.
struct WareIndex {
    QHash<QString, QString> byId;          // wareId → wareId (present in the box)
    QHash<QString, QStringList> byName;    // trimmed name → wareIds

    WareIndex()
    {
        if (!YurnBoxes::isOpen(YurnBoxes::wareDb))
            return;
        for (const auto &w : YurnBoxes::getRawWare().values()) {
            if (!w)
                continue;
            if (!w->wareId.isEmpty())
                byId.insert(w->wareId, w->wareId);
            byName[w->wareName.trimmed()].append(w->wareId);
        }
    }
};

void addEffect(const WareIndex &index, const Bill &bill, double sign, BillTools::StockEffect &out)
{
    if (BillTools::isPreBill(bill))
        return;
    const bool sale = !BillTools::isCostBill(bill);
    const double factor = BillTools::direction(bill.type, BillTools::isReturn(bill)) * sign;
    for (const Purchase &line : bill.purchases) {
        QString wareId;
        if (line.wareId && !line.wareId->isEmpty() && index.byId.contains(*line.wareId)) {
            wareId = *line.wareId;
        } else {
            const QString name = line.wareName.trimmed();
            const QStringList ids = index.byName.value(name);
            if (ids.size() == 1) {
                wareId = ids.first();
            } else if (ids.size() > 1) {
                if (!out.ambiguous.contains(name))
                    out.ambiguous.append(name);
                continue;
            }
        }
        if (wareId.isEmpty())
            continue;
        const double lineFactor = (sale && line.price < 0) ? -factor : factor;
        out.delta[wareId] += line.quantity * lineFactor;
    }
}

} // namespace

QString BillTools::folded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower())
        if (!c.isSpace())
            out.append(c);
    return out;
}

std::vector<std::shared_ptr<Bill>> BillTools::storedBills()
{
    if (!YurnBoxes::isOpen(YurnBoxes::billDb))
        return {};
    std::vector<std::shared_ptr<Bill>> out;
    for (const auto &b : YurnBoxes::getBills().values())
        if (b)
            out.push_back(b);
    return out;
}

std::int64_t BillTools::getBillNumber()
{
    std::vector<std::optional<std::int64_t>> numbers;
    for (const auto &b : storedBills())
        numbers.push_back(b->billNumber);
    return OrderTools::nextNumber(numbers);
}

bool BillTools::isNumberTaken(std::int64_t number, const QString &exceptBillId)
{
    for (const auto &b : storedBills())
        if (b->billId != exceptBillId && b->billNumber.value_or(0) == number)
            return true;
    return false;
}

QStringList BillTools::storedChange(const Bill &opened, const Bill &stored)
{
    auto lines = [](const Bill &b) {
        QList<StoredChange::Line> out;
        for (const Purchase &line : b.purchases)
            out.append({line.wareName, line.description, line.quantity});
        for (const ExpenseItem &charge : b.services)
            out.append({charge.title, QString(), 1});
        return out;
    };
    auto counterparty = [](const Bill &b) { return b.customer().fullName().trimmed(); };
    QStringList out = StoredChange::describe(
        lines(opened), lines(stored),
        {{QStringLiteral("طرف حساب"), counterparty(opened), counterparty(stored)},
         {QStringLiteral("شماره فاکتور"), utils::showCount(opened.billNumber.value_or(1)),
          utils::showCount(stored.billNumber.value_or(1))},
         {QStringLiteral("پرداخت‌ها"), MoneyRule::text(opened.paidSum()),
          MoneyRule::text(stored.paidSum())},
         {QStringLiteral("مبلغ قابل پرداخت"), MoneyRule::text(opened.owed()), MoneyRule::text(stored.owed())},
         {QStringLiteral("توضیحات"), opened.description.trimmed(), stored.description.trimmed()}});
    if (out.isEmpty())
        out << StoredChange::otherDetails();
    return out;
}

std::optional<Bill> BillTools::copyToNewBill(const std::optional<Bill> &bill)
{
    if (!bill)
        return std::nullopt;
    Bill copy = Bill::fromMap(bill->toMap());
    // The editor works on a bill whose switches are set: absent ones start off.
    if (!copy.preBill)
        copy.preBill = false;
    if (!copy.isReturned)
        copy.isReturned = false;
    return copy;
}

double BillTools::direction(const std::optional<QString> &type, bool returned)
{
    const double base = (type && *type == QStringLiteral("cost")) ? 1.0 : -1.0;
    return returned ? -base : base;
}

BillTools::StockEffect BillTools::effectOf(const Bill &bill, bool undo)
{
    const WareIndex index;
    StockEffect out;
    addEffect(index, bill, undo ? -1.0 : 1.0, out);
    return out;
}

BillTools::StockEffect BillTools::replaceEffect(const std::optional<Bill> &before, const std::optional<Bill> &after)
{
    const WareIndex index;
    StockEffect out;
    if (before)
        addEffect(index, *before, -1.0, out);
    QStringList undoAmbiguous = out.ambiguous;
    out.ambiguous.clear();
    if (after)
        addEffect(index, *after, 1.0, out);
    else
        out.ambiguous = undoAmbiguous;
    for (auto it = out.delta.begin(); it != out.delta.end();) {
        if (it.value() == 0)
            it = out.delta.erase(it);
        else
            ++it;
    }
    return out;
}

QStringList BillTools::saveBill(const Bill &bill)
{
    auto bills = YurnBoxes::getBills();
    const auto stored = bills.get(bill.billId.toStdString());
    std::optional<Bill> before;
    if (stored)
        before = Bill(*stored);
    const StockEffect effect = replaceEffect(before, bill);
    StockedSave::run(YurnBoxes::billDb, bill.billId.toStdString(), yurn::Value::object(std::make_shared<Bill>(bill)),
                     effect.delta);
    return effect.ambiguous;
}

void BillTools::deleteBill(const QString &billId, bool restoreInventory)
{
    auto bills = YurnBoxes::getBills();
    const auto stored = bills.get(billId.toStdString());
    if (!stored)
        return;
    QHash<QString, double> delta;
    if (restoreInventory)
        delta = replaceEffect(Bill(*stored), std::nullopt).delta;
    StockedSave::run(YurnBoxes::billDb, billId.toStdString(), yurn::Value(), delta);
}

std::vector<std::shared_ptr<Bill>> BillTools::filterList(std::vector<std::shared_ptr<Bill>> bills,
                                                         const std::optional<QString> &search,
                                                         const QString &sort)
{
    std::vector<std::shared_ptr<Bill>> list;
    if (search && !search->trimmed().isEmpty()) {
        const QString key = BillTools::folded(*search);
        for (const auto &b : bills) {
            if (!b)
                continue;
            const User u = b->customer();
            const QString name = BillTools::folded(u.name + u.lastName.value_or(QString()));
            const QString number = QString::number(b->billNumber.value_or(0));
            if (name.contains(key) || number.contains(key))
                list.push_back(b);
        }
    } else {
        list = std::move(bills);
        std::erase(list, nullptr);
    }

    static const DateTime noDue = DateTimes::local(1999, 1, 1);
    auto micros = [](const DateTime &d) { return DateTimes::micros(d); };
    if (sort == QStringLiteral("حروف الفبا") || sort == QStringLiteral("name")) {
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a->customer().fullName() < b->customer().fullName();
        });
    } else if (sort == QStringLiteral("شماره فاکتور") || sort == QStringLiteral("billNumber")) {
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a->billNumber.value_or(0) > b->billNumber.value_or(0);
        });
    } else if (sort == QStringLiteral("تاریخ ثبت") || sort == QStringLiteral("createdDate")) {
        std::stable_sort(list.begin(), list.end(),
                         [&](const auto &a, const auto &b) { return micros(a->billDate) > micros(b->billDate); });
    } else if (sort == QStringLiteral("تاریخ تسویه") || sort == QStringLiteral("dueDate")) {
        std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
            return micros(a->dueDate.value_or(noDue)) > micros(b->dueDate.value_or(noDue));
        });
    } else {
        const DateTime epoch = DateTimes::fromMicros(0);
        std::stable_sort(list.begin(), list.end(), [&](const auto &a, const auto &b) {
            return micros(a->modifiedDate.value_or(epoch)) > micros(b->modifiedDate.value_or(epoch));
        });
    }
    return list;
}
