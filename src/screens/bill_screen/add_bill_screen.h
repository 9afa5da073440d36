#pragma once

// The bill editor ("/AddBill", "/add-shopping-bill-screen"): the header fields in a side
// panel (tablet and desktop) or above the islands (mobile), the islands (summary,
// service charges, the picker, lines, payments), printing the unsaved bill and saving.
// Its state lives in BillEditorState.

#include <QWidget>

#include <optional>

#include "common/widgets/editor_page.h"
#include "constants/enums.h"
#include "models/bill.h"
#include "models/user.h"

class BillEditorState;
class BillExpenseList;
class BillItemPicker;
class BillLinesIsland;
class BillPaymentsIsland;
class CustomerInfoHolder;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TitleButton;
class CustomToggleButton;

class AddBill : public EditorPage {
    Q_OBJECT
public:
    AddBill(const std::optional<Bill> &oldBill, const std::optional<User> &oldCustomer, const QString &type,
            QWidget *parent = nullptr);
    // The route's builder: a map of "oldBill", "oldCustomer" and "type", or a bill alone.
    static QWidget *fromArgument(const QVariant &argument);

    BillEditorState *state() const { return m_state; }
    BillLinesIsland *lines() const { return m_lines; }
    BillPaymentsIsland *payments() const { return m_payments; }
    BillExpenseList *charges() const { return m_charges; }
    BillItemPicker *picker() const { return m_picker; }
    QWidget *sidePanel() const { return m_side; }
    QString titleText() const;
    // The summary rows as shown: label → amount text.
    QList<std::pair<QString, QString>> summaryRows() const;
    QLabel *payableLabel() const { return m_payable; }

    // The actions of the screen's buttons.
    void askTypeChange(int index);
    void openQuickAdd();
    void openServiceEditor(int index = -1);
    void openPaymentDialog(int index = -1);
    void openLineEditor(int index);
    void openNumberDialog();
    void openPriceRefresh();
    void openPrintPanel();
    // "ذخیره فاکتور": stores the bill and closes the editor (true); a refusal or an error is
    // shown and the editor stays (false), as it does while the taken-number question is open.
    bool saveBill();

protected:
    bool hasUnsavedChanges() const override;
    bool saveByButton() override { return saveBill(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    void placeHeader();
    void layoutIslands();
    void refresh();
    // The person chose the stored bill over their unsaved edits.
    void takeStoredBill();

    BillEditorState *m_state;
    ScreenType m_class = ScreenType::desktop;
    QFrame *m_appBar;
    QLabel *m_title;
    QWidget *m_side;
    QVBoxLayout *m_sideLayout;
    QWidget *m_header;
    QWidget *m_topSlot;
    QVBoxLayout *m_topLayout;
    QScrollArea *m_scroll;
    QWidget *m_islandHost;
    QGridLayout *m_grid;
    QFrame *m_summary;
    QVBoxLayout *m_summaryRows;
    QLabel *m_preNote;
    QLabel *m_payable;
    BillExpenseList *m_charges;
    BillItemPicker *m_picker;
    BillLinesIsland *m_lines;
    BillPaymentsIsland *m_payments;
    CustomToggleButton *m_typeToggle;
    QCheckBox *m_preBill;
    QCheckBox *m_returned;
    QFrame *m_preCard;
    QFrame *m_returnCard;
    CustomerInfoHolder *m_customer;
    QPushButton *m_removeCustomer;
    TitleButton *m_delivery;
    TitleButton *m_number;
    TitleButton *m_due;
    QPushButton *m_addDescription;
    QLineEdit *m_description;
    QList<std::pair<QString, QString>> m_summaryTexts;
};
