#include "screens/bill_screen/services/charge_suggestions.h"

#include <QSettings>
#include <QSet>

#include <cmath>

#include "common/time/clock.h"
#include "constants/utils.h"
#include "models/json_guard.h"
#include "models/record_id.h"
#include "screens/bill_screen/services/line_draft.h"

namespace {

bool usable(const ExpenseItem &e) { return !e.title.trimmed().isEmpty() && e.amount > 0 && std::isfinite(e.amount); }

} // namespace

QList<ExpenseItem> ChargeSuggestions::parse(const QString &json)
{
    QList<ExpenseItem> out;
    if (json.trimmed().isEmpty())
        return out;
    try {
        const JsonMap doc = JsonGuard::parse(json.toStdString());
        if (!doc.is_array())
            return {};
        for (const auto &entry : doc) {
            if (!entry.is_object())
                continue;
            const ExpenseItem e = ExpenseItem::fromMap(entry);
            if (usable(e))
                out.append(e);
        }
    } catch (...) {
        return {};
    }
    return out;
}

QList<ExpenseItem> ChargeSuggestions::loadSaved()
{
    try {
        const QSettings settings;
        return parse(settings.value(QLatin1String(settingsKey)).toString());
    } catch (...) {
        return {};
    }
}

void ChargeSuggestions::remember(const ExpenseItem &charge)
{
    try {
        QList<ExpenseItem> list = loadSaved();
        const QString key = titleKey(charge.title);
        list.removeIf([&](const ExpenseItem &e) { return titleKey(e.title) == key; });
        list.prepend(ExpenseItem::fromMap(charge.toMap()));
        while (list.size() > maxRemembered)
            list.removeLast();
        JsonMap doc = JsonMap::array();
        for (const ExpenseItem &e : list)
            doc.push_back(e.toMap());
        QSettings settings;
        settings.setValue(QLatin1String(settingsKey), QString::fromStdString(doc.dump()));
        settings.sync();
    } catch (...) {
    }
}

QList<ExpenseItem> ChargeSuggestions::merged(const QList<ExpenseItem> &saved,
                                             const std::vector<std::shared_ptr<Bill>> &bills)
{
    QList<ExpenseItem> out;
    QSet<QString> seen;
    auto take = [&](const ExpenseItem &e) {
        if (!usable(e))
            return;
        const QString key = titleKey(e.title);
        if (seen.contains(key))
            return;
        seen.insert(key);
        out.append(e);
    };
    for (const ExpenseItem &e : saved)
        take(e);
    for (const auto &b : bills)
        if (b)
            for (const ExpenseItem &e : b->services)
                take(e);
    return out;
}

QList<ExpenseItem> ChargeSuggestions::visible(const QList<ExpenseItem> &all, const QString &query)
{
    const QString q = query.trimmed().toLower();
    QList<ExpenseItem> out;
    for (const ExpenseItem &e : all) {
        if (out.size() >= maxShown)
            break;
        if (q.isEmpty() || e.title.toLower().contains(q))
            out.append(e);
    }
    return out;
}

ChargeDraft::ChargeDraft(const std::optional<ExpenseItem> &oldCharge) : old_(oldCharge)
{
    serviceDate = Clock::now();
    if (!old_)
        return;
    titleText = old_->title;
    amountText = BillLineDraft::priceFieldText(old_->amount);
    descriptionText = old_->description.value_or(QString());
    serviceDate = DateTimes::toQDateTime(old_->serviceDate);
    isAddition = old_->isAddition;
}

void ChargeDraft::takeSuggestion(const ExpenseItem &s)
{
    titleText = s.title;
    amountText = BillLineDraft::priceFieldText(s.amount);
    descriptionText = s.description.value_or(QString());
    isAddition = s.isAddition;
}

std::optional<ExpenseItem> ChargeDraft::build() const
{
    const QString title = titleText.trimmed();
    const std::optional<double> amount = utils::stringToDouble(amountText);
    if (title.isEmpty() || !amount || !(*amount > 0) || !std::isfinite(*amount))
        return std::nullopt;
    ExpenseItem e;
    e.serviceId = old_ ? old_->serviceId : newRecordId();
    e.title = title;
    e.amount = *amount;
    e.serviceDate = DateTimes::fromQDateTime(serviceDate);
    e.deliveryDate = e.serviceDate;
    e.modifiedDate = DateTimes::fromQDateTime(Clock::now());
    const QString d = descriptionText.trimmed();
    e.description = d.isEmpty() ? std::nullopt : std::optional<QString>(d);
    e.isAddition = isAddition;
    return e;
}
