#pragma once

// The other expenses' dialogs and panel: the add and edit dialog, the details dialog of
// narrow windows and the details side panel, and the guarded, confirmed deletion they
// share.

#include <QWidget>

#include <functional>
#include <optional>

#include "models/payment.h"
#include "screens/other_expenses_screen/services/expense_tools.h"

class CustomAlert;
class CustomDialog;
class CustomToggleButton;
class DescriptionField;
class QLabel;
class QLineEdit;
class QPushButton;

class AddExpensePanel : public QWidget {
    Q_OBJECT
public:
    explicit AddExpensePanel(const std::optional<Payment> &oldExpense, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    ExpenseDraft &draft() { return m_draft; }
    QLineEdit *amountField() const { return m_amount; }
    DescriptionField *descriptionField() const { return m_description; }
    CustomToggleButton *typeToggle() const { return m_toggle; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *messageLabel() const { return m_message; }
    // "مبلغ ضروری !" under the amount while it is empty or unreadable after a press.
    QLabel *amountErrorLabel() const { return m_amountError; }
    void setType(const QString &type);
    // Stores the record; the dialog closes only after the write, and stays with the
    // error shown when it fails.
    void save();
    void showOver();

private:
    void restyle();
    // "افزودن هزینه", "افزودن درآمد" for an income, "ویرایش تراکنش" for an edit.
    QString dialogTitle() const;

    ExpenseDraft m_draft;
    CustomDialog *m_dialog = nullptr;
    CustomToggleButton *m_toggle;
    QLineEdit *m_amount;
    DescriptionField *m_description;
    QPushButton *m_save;
    QLabel *m_message;
    QLabel *m_amountError;
};

namespace ExpenseDeletion {
// The "deleteExpense" check, then the question for the record's kind, then the deletion.
// `deleted` runs after a durable deletion. Gives the question (none when refused).
CustomAlert *run(QWidget *context, const Payment &expense, std::function<void()> deleted = {});
}

// The four rows of a record's details: label and value.
QList<std::pair<QString, QString>> expenseInfoRows(const Payment &expense);

class ExpenseInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseInfoPanel(const Payment &expense, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    CustomAlert *remove();
    AddExpensePanel *edit();
    void showOver();

private:
    Payment m_expense;
    CustomDialog *m_dialog;
};

class ExpenseInfoPanelDesktop : public QWidget {
    Q_OBJECT
public:
    ExpenseInfoPanelDesktop(const Payment &expense, std::function<void()> onDelete, QWidget *parent = nullptr);
    const Payment &expense() const { return m_expense; }
    CustomAlert *remove();
    AddExpensePanel *edit();

private:
    Payment m_expense;
    std::function<void()> m_onDelete;
};
