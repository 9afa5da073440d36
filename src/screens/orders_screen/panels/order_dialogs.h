#pragma once

// The order editor's dialogs: the line dialog, the payment dialog and the number
// dialog. Each opens with showOver() and reports its result once through `done`
// (nothing when the user leaves it); none stores anything.

#include <QWidget>

#include <functional>
#include <optional>

#include "models/item.h"
#include "models/payment.h"
#include "screens/orders_screen/services/line_draft.h"
#include "screens/orders_screen/services/payment_draft.h"

class CustomDialog;
class QLineEdit;
#include "common/widgets/number_field.h"
class QLabel;
class QComboBox;
class ItemSuggestionTextField;
class QToolButton;
class QPushButton;
class CounterTextfield;
class DescriptionBar;
class QPlainTextEdit;
class FlowLayout;
class TitleButton;

// "افزودن آیتم به فاکتور" / "ویرایش آیتم".
class ItemToBillPanel : public QWidget {
    Q_OBJECT
public:
    ItemToBillPanel(const std::optional<Item> &oldItem, std::function<void(const Item &)> done, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    LineDraft &draft() { return m_draft; }
    QLineEdit *nameField() const;
    // "انتخاب": the menu list as a picker; the picked item fills the line.
    void openItemList();
    NumberField *priceField() const { return m_price; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *messageLabel() const { return m_message; }
    void saveItem();
    void showOver();

private:
    void refreshTotal();
    // While the dialog's message shows: checks the line again, so the message goes (or
    // changes) as soon as its cause does.
    void recheck();
    void refreshChips();
    // After the name changed: the price levels and description snippets follow the menu
    // item the line now is.
    void followChosen();
    void fillFromDraft();
    void pickItem(const Item &item);
    LineDraft m_draft;
    std::function<void(const Item &)> m_done;
    CustomDialog *m_dialog;
    ItemSuggestionTextField *m_name;
    NumberField *m_price;
    QToolButton *m_pickFromList;
    FlowLayout *m_chips;
    CounterTextfield *m_quantity;
    CounterTextfield *m_tax;
    CounterTextfield *m_discount;
    QComboBox *m_unit;
    DescriptionBar *m_bar;
    QPlainTextEdit *m_description;
    QLabel *m_total;
    QLabel *m_message = nullptr;
    QString m_chosenId; // the item whose price levels and snippets show
};

// "پرداخت جدید" (its button "افزودن به فاکتور") / "ویرایش پرداخت" (its button "ذخیره تغییرات").
class PaymentToBill : public QWidget {
    Q_OBJECT
public:
    PaymentToBill(double amount, const std::optional<Payment> &oldPayment, std::function<void(const Payment &)> done,
                  QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    PaymentDraft &draft() { return m_draft; }
    NumberField *amountField() const { return m_amount; }
    void addButtonFunction();
    void showOver();

private:
    void refresh();
    PaymentDraft m_draft;
    std::function<void(const Payment &)> m_done;
    CustomDialog *m_dialog;
    NumberField *m_amount;
    QWidget *m_cheque;
    TitleButton *m_chequeDate;
    TitleButton *m_delivery;
    QList<QPushButton *> m_methods;
    QLabel *m_message = nullptr;
};

// "شماره فاکتور": a whole number from 0 to 999,999,999,999.
class DialogTextField : public QWidget {
    Q_OBJECT
public:
    DialogTextField(const QString &initialText, std::function<void(double)> done, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    CounterTextfield *field() const { return m_field; }
    void save();
    void showOver();

private:
    std::function<void(double)> m_done;
    CustomDialog *m_dialog;
    CounterTextfield *m_field;
};
