#pragma once

// What acts on one stored or edited bill: the print panel "نمایش و چاپ", the delete
// confirmation with its stock choice and the deletion flow around it, and the details
// panel that the bill list shows beside itself on wide windows.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "models/bill.h"

class CustomDialog;
class InvoicePrintActions;
class PrintRoads;
class QCheckBox;
class QPushButton;

class BillPrintPanel : public QWidget {
    Q_OBJECT
public:
    using PathChooser = std::function<std::optional<QString>(const QString &title, const QString &suggested)>;
    // `roads` replaces the printers (tests); null uses the system's.
    explicit BillPrintPanel(const Bill &bill, QWidget *parent = nullptr, PrintRoads *roads = nullptr);
    ~BillPrintPanel() override;
    CustomDialog *dialog() const { return m_dialog; }
    const Bill &bill() const { return m_bill; }
    // The five actions in the order shown.
    QList<QPushButton *> buttons() const { return m_buttons; }
    void setPathChooser(PathChooser chooser) { m_chooser = std::move(chooser); }
    void showOver();

    void printPdf(bool isView = false);
    void sharePdf();
    QWidget *openImagePage();
    QWidget *openTextPage();
    QWidget *openSettings();

private:
    Bill m_bill;
    CustomDialog *m_dialog;
    QList<QPushButton *> m_buttons;
    std::unique_ptr<InvoicePrintActions> m_actions;
    PathChooser m_chooser;
};

// "حذف فاکتور": reports no result (cancelled), false (delete, stock stays) or true
// (undo the stock effect, then delete). A pre-bill offers no stock choice.
class DeleteBillDialog : public QWidget {
    Q_OBJECT
public:
    DeleteBillDialog(const Bill &bill, std::function<void(std::optional<bool>)> done, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    QCheckBox *restoreBox() const { return m_restore; }
    QPushButton *deleteButton() const { return m_delete; }
    bool restoreInventory() const { return m_restoreInventory; }
    void showOver();

private:
    std::function<void(std::optional<bool>)> m_done;
    CustomDialog *m_dialog;
    QCheckBox *m_restore = nullptr;
    QPushButton *m_delete;
    bool m_restoreInventory;
    bool m_answered = false;
};

namespace BillDeletion {
// The deletion of the bill tile and the details panel: the "deleteBill" check, the
// confirmation, then the bill and its stock change stored together. "فاکتور حذف شد!"
// follows only a durable deletion; a failure is shown and nothing changes. `deleted`
// runs after a deletion. Gives the dialog (none when the check refused).
DeleteBillDialog *run(QWidget *context, const Bill &bill, std::function<void()> deleted = {});
}

// The details of one bill beside the list: who, type line, the balance, dates, counts
// and the actions edit, print and delete.
class BillInfoPanelDesktop : public QWidget {
    Q_OBJECT
public:
    BillInfoPanelDesktop(const Bill &bill, std::function<void()> onClose, QWidget *parent = nullptr);
    const Bill &bill() const { return m_bill; }
    QString typeLine() const { return m_typeLine; }
    void edit();
    BillPrintPanel *print();
    DeleteBillDialog *remove();

private:
    Bill m_bill;
    std::function<void()> m_onClose;
    QString m_typeLine;
};

namespace BillTexts {
// A Jalali date year/month/day in Persian digits, or "نامشخص".
QString date(const std::optional<DateTime> &date);
QString date(const QDateTime &date);
// An amount as the shop currency reads it (MoneyRule::text) and the currency's name.
QString money(double amount);
// The accent of a bill: red for a return, amber for a pre-bill, else `otherwise`.
QColor accent(const Bill &bill, const QColor &otherwise);
QColor accent(bool returned, bool preBill, const QColor &otherwise);
// The colour of a balance (InvoiceFigures::balanceOf) wherever it shows: red while above zero and
// nothing is settled yet, teal when settled, indigo below zero (a return's, or overpaid).
QColor balanceColour(double balance);
// "خرید"/"فروش", " برگشتی", then "پیش‌فاکتور" and "شماره " with the number, each after the
// list separator.
QString typeLine(const Bill &bill);
}
