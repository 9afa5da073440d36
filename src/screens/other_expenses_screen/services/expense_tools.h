#pragma once

// The other expenses and incomes ("expense_db"): the list's search and sort, the add and
// edit form, and the guarded writes.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "models/payment.h"

class QObject;

class ExpenseTools {
public:
    // The sort labels offered, in order; the first is the default.
    static QStringList sortLabels();
    static inline const QString sortEdited = QStringLiteral("تاریخ ویرایش");
    static inline const QString sortAdded = QStringLiteral("تاریخ ثبت");
    static inline const QString sortAmount = QStringLiteral("مبلغ");

    // Whether a record with these figures comes before another under a sort label: the
    // edit date or the date added newest first, the amount (without its sign) largest
    // first; false under any other label (the given order stays). A record keeps no edit
    // date of its own (an edit keeps the moment it was added), so the edit date is the
    // date it was added: never the order of the box's random keys.
    static bool sortsBefore(const QString &sort, const DateTime &addedA, double amountA, const DateTime &addedB,
                            double amountB);

    // Keeps the records whose amount (Latin digits, at least one decimal), description or
    // kind word ("درآمدفروش" for an income, "هزینهخرید" for an expense) contains the
    // search text (lower-cased, blanks removed), sorted as sortsBefore says (stable).
    static std::vector<std::shared_ptr<Payment>> filterList(std::vector<std::shared_ptr<Payment>> list,
                                                            const std::optional<QString> &search,
                                                            const QString &sort);
    // The amount as the search reads it: 12000 → "12000.0", 112000.5 → "112000.5".
    static QString amountText(double amount);
    // A text as the search compares it: lower-cased, blanks removed.
    static QString folded(const QString &text);
    // The kind word the search finds a record by: "درآمدفروش" for an income, "هزینهخرید" else.
    static QString kindWord(bool income);

    // The records of "expense_db" in key order; none while it is not open.
    static std::vector<std::shared_ptr<Payment>> storedExpenses();

    // Stores the record under its paymentId; throws when the write fails.
    static void save(const Payment &record);
    // Deletes the record after the "deleteExpense" check. False when refused (the check
    // shows its notice) or when nothing was stored; throws when the write fails.
    static bool deleteGuarded(QObject *context, const QString &paymentId);
};

// The add and edit dialog's form without its widgets.
class ExpenseDraft {
public:
    explicit ExpenseDraft(const std::optional<Payment> &oldExpense = std::nullopt);

    QString type = QStringLiteral("cost"); // "cost" or "sale"
    QString amountText;
    QString descriptionText;

    bool isEditing() const { return old_.has_value(); }
    // The record, or none while the amount is empty or no number. A new record gets a
    // new id and the current moment; an edited one keeps both. The amount is stored
    // without sign.
    std::optional<Payment> build() const;
    // Whether storing `built` (from build()) changes anything: a new record, or an edited
    // one that differs from the record it was opened on.
    bool changes(const Payment &built) const { return !old_ || !(built == *old_); }

private:
    std::optional<Payment> old_;
};
