/*
 * Searches, sorts, reads and writes the expense records, and turns a form's text into a record.
 * filterList() folds the search and the texts it looks in alike, then orders the matches with
 * sortsBefore(). ExpenseDraft fills its public strings from an old record, lets them be edited and
 * reads them back in build(). The record it returns goes to save(), which stores it under its
 * paymentId.
 */
#include "screens/other_expenses_screen/services/expense_tools.h"

#include <algorithm>
#include <cmath>

#include "common/time/clock.h"
#include "constants/utils.h"
#include "models/record_id.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

QString ExpenseTools::folded(const QString &text)
{
    QString out = text.toLower();
    out.remove(QLatin1Char(' '));
    return out;
}

QString ExpenseTools::kindWord(bool income)
{
    return income ? QStringLiteral("درآمدفروش") : QStringLiteral("هزینهخرید");
}

QStringList ExpenseTools::sortLabels()
{
    return {sortEdited, sortAdded, sortAmount};
}

// Both comparisons are strict, so equal dates or amounts give false both ways, as std::stable_sort
// requires. Amounts -500 and 300 put -500 first, since 500 > 300.
bool ExpenseTools::sortsBefore(const QString &sort, const DateTime &addedA, double amountA, const DateTime &addedB,
                               double amountB)
{
    if (sort == sortEdited || sort == sortAdded)
        return DateTimes::micros(addedA) > DateTimes::micros(addedB);
    if (sort == sortAmount)
        return std::abs(amountA) > std::abs(amountB);
    return false;
}

QString ExpenseTools::amountText(double amount)
{
    QString s = QString::number(amount, 'g', 17);
    // the shortest form that reads back the same
    for (int precision = 1; precision <= 17; ++precision) {
        const QString t = QString::number(amount, 'g', precision);
        if (t.toDouble() == amount) {
            s = t;
            break;
        }
    }
    if (s.contains(QLatin1Char('e'))) // large or tiny: write it out in full
        s = QString::number(amount, 'f', 6);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    // Stops at ".0", so a whole amount keeps one decimal.
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QStringLiteral(".0")))
        s.chop(1);
    return s;
}

std::vector<std::shared_ptr<Payment>> ExpenseTools::filterList(std::vector<std::shared_ptr<Payment>> list,
                                                               const std::optional<QString> &search,
                                                               const QString &sort)
{
    std::erase(list, nullptr);
    // A search of blanks alone passes this test but folds to an empty key, which every text
    // contains, so it keeps all records too.
    if (search && !search->isEmpty()) {
        const QString key = folded(*search);
        std::vector<std::shared_ptr<Payment>> kept;
        for (const auto &p : list) {
            if (folded(amountText(p->amount)).contains(key) ||
                folded(p->description.value_or(QString())).contains(key) || kindWord(p->isSalePayment()).contains(key))
                kept.push_back(p);
        }
        list = std::move(kept);
    }
    std::stable_sort(list.begin(), list.end(), [&sort](const auto &a, const auto &b) {
        return sortsBefore(sort, a->deliveryDate, a->amount, b->deliveryDate, b->amount);
    });
    return list;
}

std::vector<std::shared_ptr<Payment>> ExpenseTools::storedExpenses()
{
    if (!YurnBoxes::isOpen(YurnBoxes::expenseDb))
        return {};
    std::vector<std::shared_ptr<Payment>> out;
    for (const auto &p : YurnBoxes::getExpenses().values())
        if (p)
            out.push_back(p);
    return out;
}

void ExpenseTools::save(const Payment &record)
{
    // The box is handed its own copy, so later changes to the caller's record do not reach it.
    YurnBoxes::getExpenses().put(record.paymentId.toStdString(), std::make_shared<Payment>(record));
}

bool ExpenseTools::deleteGuarded(QObject *context, const QString &paymentId)
{
    if (!UserTools::userPermission(context, QStringLiteral("deleteExpense")))
        return false;
    // Looked up first, so that a missing record gives false and not a deletion that did nothing.
    auto box = YurnBoxes::getExpenses();
    if (!box.get(paymentId.toStdString()))
        return false;
    box.deleteKey(paymentId.toStdString());
    return true;
}

ExpenseDraft::ExpenseDraft(const std::optional<Payment> &oldExpense) : old_(oldExpense)
{
    if (!old_)
        return;
    // A missing type, or one other than "sale", opens as a cost.
    type = old_->type.value_or(QStringLiteral("cost")) == QStringLiteral("sale") ? QStringLiteral("sale")
                                                                                 : QStringLiteral("cost");
    // As stored, its fraction kept: saving it untouched stores the amount it had.
    amountText = utils::fieldNumber(std::abs(old_->amount));
    descriptionText = old_->description.value_or(QString());
}

std::optional<Payment> ExpenseDraft::build() const
{
    if (amountText.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> amount = utils::stringToDouble(amountText);
    // Text that parses to infinity or NaN is refused like text that is no number.
    if (!amount || !std::isfinite(*amount))
        return std::nullopt;
    Payment p;
    p.paymentId = old_ ? old_->paymentId : newRecordId();
    p.type = type;
    p.amount = std::abs(*amount);
    p.method = PayMethod::other;
    p.description = descriptionText;
    // An edited record keeps its date, and with it its place in the date orders.
    p.deliveryDate = old_ ? old_->deliveryDate : DateTimes::fromQDateTime(Clock::now());
    return p;
}
