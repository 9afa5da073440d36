#pragma once

// The remembered service charges of the bill editor, kept in the preference store under
// "bill_expense_suggestions_v1" as a JSON array of charge maps, newest first, at most 50,
// one per trimmed, lower-cased title; and the suggestions offered while a title is
// typed: the remembered ones, then the charges of the stored bills.

#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "models/bill.h"
#include "models/expense_item.h"

class ChargeSuggestions {
public:
    static constexpr const char *settingsKey = "bill_expense_suggestions_v1";
    static constexpr int maxRemembered = 50;
    static constexpr int maxShown = 6;

    // The remembered charges; a missing, empty or unreadable value gives none, and
    // entries with a blank title or an amount not above 0 are dropped.
    static QList<ExpenseItem> loadSaved();
    // Puts a copy of the charge first, drops older ones of the same title and keeps 50.
    // A failure is ignored.
    static void remember(const ExpenseItem &charge);
    // Reads a stored value as loadSaved does (for tests and the reading above).
    static QList<ExpenseItem> parse(const QString &json);

    // The remembered charges, then the bills' charges in order; one per title key.
    static QList<ExpenseItem> merged(const QList<ExpenseItem> &saved,
                                     const std::vector<std::shared_ptr<Bill>> &bills);
    // The first six whose lower-cased title contains the trimmed, lower-cased query.
    static QList<ExpenseItem> visible(const QList<ExpenseItem> &all, const QString &query);

    static QString titleKey(const QString &title) { return title.trimmed().toLower(); }
};

// The service charge dialog's form without its widgets.
class ChargeDraft {
public:
    explicit ChargeDraft(const std::optional<ExpenseItem> &oldCharge = std::nullopt);

    QString titleText;
    QString amountText;
    QString descriptionText;
    QDateTime serviceDate;
    bool isAddition = true;

    bool isEditing() const { return old_.has_value(); }
    // Fills the form from a suggestion (the date stays).
    void takeSuggestion(const ExpenseItem &suggestion);
    // The charge, or none when the title is blank or the amount not above 0
    // ("عنوان و مبلغ هزینه را وارد کنید").
    std::optional<ExpenseItem> build() const;

    static QString missingMessage() { return QStringLiteral("عنوان و مبلغ هزینه را وارد کنید"); }

private:
    std::optional<ExpenseItem> old_;
};
