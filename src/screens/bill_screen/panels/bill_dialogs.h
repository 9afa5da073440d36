#pragma once

// The bill editor's dialogs: the line editor "ویرایش کالا", the number dialog
// "تغییر شماره فاکتور", the service charge editor and the price refresh. Each edits
// what it is given and reports the result through its callback; none stores anything.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "models/expense_item.h"
#include "models/purchase.h"
#include "screens/bill_screen/services/charge_suggestions.h"
#include "screens/bill_screen/services/line_draft.h"
#include "screens/bill_screen/services/price_refresh.h"

class CustomDialog;
class CounterTextfield;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TitleButton;

class WareToBillPanel : public QWidget {
    Q_OBJECT
public:
    WareToBillPanel(const Purchase &line, bool isCost, bool returnBill, std::function<void(const Purchase &)> done,
                    QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    BillLineDraft &draft() { return m_draft; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *priceField() const { return m_price; }
    CounterTextfield *quantityField() const { return m_quantity; }
    CounterTextfield *taxField() const { return m_tax; }
    CounterTextfield *discountField() const { return m_discount; }
    QCheckBox *returnSwitch() const { return m_return; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *messageLabel() const { return m_message; }
    QList<QPushButton *> priceChips() const { return m_chips; }
    void savePurchase();
    void showOver();

private:
    void readFields();
    void refresh();
    void rebuildChips();

    BillLineDraft m_draft;
    std::function<void(const Purchase &)> m_done;
    CustomDialog *m_dialog;
    QLineEdit *m_name;
    QComboBox *m_suggest;
    QLineEdit *m_price;
    QWidget *m_chipRow;
    QList<QPushButton *> m_chips;
    CounterTextfield *m_quantity;
    QComboBox *m_unit;
    CounterTextfield *m_tax = nullptr;
    CounterTextfield *m_discount = nullptr;
    TitleButton *m_delivery;
    QLineEdit *m_description;
    QCheckBox *m_return = nullptr;
    QLabel *m_total;
    QLabel *m_message;
    bool m_filling = false; // the fields are being set from the draft
};

// The number dialog: "تایید" with a number closes it with that number; a text without a
// number keeps it open with a message.
class BillNumberDialog : public QWidget {
    Q_OBJECT
public:
    BillNumberDialog(const QString &current, std::function<bool(const QString &)> accept, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    QLineEdit *field() const { return m_field; }
    QLabel *messageLabel() const { return m_message; }
    void confirm();
    void showOver();

private:
    std::function<bool(const QString &)> m_accept;
    CustomDialog *m_dialog;
    QLineEdit *m_field;
    QLabel *m_message;
};

class ServiceEditorDialog : public QWidget {
    Q_OBJECT
public:
    ServiceEditorDialog(const std::optional<ExpenseItem> &oldService, std::function<void(const ExpenseItem &)> done,
                        QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    ChargeDraft &draft() { return m_draft; }
    QLineEdit *titleField() const { return m_title; }
    QLineEdit *amountField() const { return m_amount; }
    QCheckBox *additionSwitch() const { return m_addition; }
    QListWidget *suggestionList() const { return m_suggestions; }
    QLabel *messageLabel() const { return m_message; }
    const QList<ExpenseItem> &visibleSuggestions() const { return m_visible; }
    void chooseSuggestion(int row);
    void save();
    void showOver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readFields();
    void refreshSuggestions();

    ChargeDraft m_draft;
    std::function<void(const ExpenseItem &)> m_done;
    QList<ExpenseItem> m_all;
    QList<ExpenseItem> m_visible;
    bool m_showSuggestions = false;
    CustomDialog *m_dialog;
    QLineEdit *m_title;
    QListWidget *m_suggestions;
    QLineEdit *m_amount;
    TitleButton *m_date;
    QCheckBox *m_addition;
    QLineEdit *m_description;
    QLabel *m_message;
};

class BillPriceUpdateDialog : public QWidget {
    Q_OBJECT
public:
    BillPriceUpdateDialog(const QList<Purchase> &lines, bool isCost, std::function<void(const QList<Purchase> &)> done,
                          QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    BillPriceRefresh &refresh() { return m_refresh; }
    QList<QCheckBox *> checks() const { return m_checks; }
    QPushButton *applyButton() const { return m_apply; }
    QLabel *infoLabel() const { return m_info; }
    void toggleSelectAll(bool on);
    void apply();
    void showOver();

private:
    void refreshTexts();

    BillPriceRefresh m_refresh;
    std::function<void(const QList<Purchase> &)> m_done;
    CustomDialog *m_dialog;
    QList<QCheckBox *> m_checks;
    QPushButton *m_apply;
    QLabel *m_info;
};
