#pragma once

// The order editor ("/AddOrderScreen"): the header fields in a side panel (tablet and
// desktop) or a card above the lists (mobile), the islands (summary, menu grid, lines,
// payments), printing and saving. Its state lives in OrderEditorState.

#include <QMetaType>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "common/widgets/editor_page.h"
#include "constants/enums.h"
#include "models/order.h"

class OrderEditorState;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class CounterTextfield;
class CheckButton;
class DescriptionField;
class TitleButton;
class ItemSelectionPart;
class ShoppingList;
class PaymentList;
class OrderSummaryCard;
class FlowLayout;
class QGridLayout;


class AddOrderScreen : public EditorPage {
    Q_OBJECT
public:
    // `oldOrder` is the stored order to edit, or null for a new order.
    explicit AddOrderScreen(std::shared_ptr<Order> oldOrder = nullptr, QWidget *parent = nullptr);
    // The route's builder: the argument holds a std::shared_ptr<Order> or nothing.
    static QWidget *fromArgument(const QVariant &argument);

    OrderEditorState *state() const { return m_state; }
    ItemSelectionPart *grid() const { return m_grid; }
    ShoppingList *lines() const { return m_lines; }
    PaymentList *payments() const { return m_payments; }
    OrderSummaryCard *summary() const { return m_summary; }
    QWidget *sidePanel() const { return m_side; }
    ScreenType layoutClass() const { return m_class; }

    // The actions of the screen's buttons.
    void openLineDialog(int index = -1);
    void openQuickAdd();
    void openPaymentDialog(int index = -1);
    void openNumberDialog();
    void openPrintPanel();
    // "ذخیره فاکتور": stores the order and closes the editor (true); a refusal or an error
    // is shown and the editor stays (false), as it does while the taken-number question
    // is open.
    bool saveBillOnLocalStorage();

protected:
    bool hasUnsavedChanges() const override;
    bool saveByButton() override { return saveBillOnLocalStorage(); }
    // The history and the board take no answer from the editor.
    QVariant popResult(bool) const override { return QVariant(false); }
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    void placeHeader();
    void layoutIslands();
    void refreshHeader();
    // The person chose the stored order over their unsaved edits.
    void takeStoredOrder();

    OrderEditorState *m_state;
    ScreenType m_class = ScreenType::desktop;
    QWidget *m_side;
    QVBoxLayout *m_sideLayout;
    QWidget *m_header;
    QWidget *m_topSlot;
    QVBoxLayout *m_topLayout;
    QScrollArea *m_scroll;
    QWidget *m_islandHost;
    QGridLayout *m_grid2;
    OrderSummaryCard *m_summary;
    ItemSelectionPart *m_grid;
    ShoppingList *m_lines;
    PaymentList *m_payments;
    QLabel *m_user;
    CounterTextfield *m_table;
    TitleButton *m_number;
    TitleButton *m_orderDate;
    TitleButton *m_dueDate;
    CheckButton *m_takeaway;
    DescriptionField *m_description;
    QWidget *m_customer;
    class CustomerInfoHolder *m_customerHolder;
};
