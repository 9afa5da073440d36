#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>

#include "common/widgets/editor_page.h"
#include "models/order.h"
#include "waiter_app/services/waiter_order_saver.h"

class OrderEditorState;

// What opens the order-taker's editor on a kept order: the order as the device keeps it
// now, and the envelope a view showed when it was opened (the details dialog), so the
// editor can say what changed since.
struct WaiterEditRequest {
    std::shared_ptr<Order> order;
    std::optional<Pack> seen;
};
Q_DECLARE_METATYPE(WaiterEditRequest)
class CounterTextfield;
class TitleButton;
class DescriptionField;
class CheckButton;
class QLabel;
class QGridLayout;

// The order-taker edition's order editor: the order editor's parts without payments or
// customer. Saving keeps the order as an unconfirmed envelope in "pack_db" and sends it
// to the main program when the link is up; "چاپ" prints the kitchen ticket.
class WaiterAddOrderScreen : public EditorPage {
    Q_OBJECT
public:
    explicit WaiterAddOrderScreen(std::shared_ptr<Order> oldOrder = nullptr, QWidget *parent = nullptr);
    static QWidget *fromArgument(const QVariant &argument);

    OrderEditorState *state() const { return m_state; }
    // Saves and, unless there were no lines or the write failed, closes the editor. True
    // when it closed.
    bool saveBillOnLocalStorage();
    void printPdf();
    // Whether the order is the one the cashier confirmed, unchanged since.
    bool isConfirmed() const;
    // The number the cashier's server gave the order when it confirmed it.
    std::optional<std::int64_t> confirmedNumber() const;
    // What the number shows until then.
    static QString afterConfirmationText() { return QStringLiteral("پس از تایید"); }
    // The band's text when the device's copy changed since the editor opened it (`changes`:
    // what changed, worded), or was deleted at the till.
    static QString copyChangedText(const QStringList &changes);
    static QString copyDeletedText();
    // The band's text when the order changed since the view the editor was opened from
    // showed it (the editor shows the current order).
    static QString changedSinceShownText(const QStringList &changes);
    static QString deletedSinceShownText();
    // Says in the band what changed since `seen` was shown, if anything.
    void noteChangedSince(const Pack &seen);
    // The editor on the order kept under `orderId` now (its unsent edit, or the till's
    // copy); `seen`: the envelope the opening view showed. Nothing when none is kept.
    static void openKept(QWidget *from, const QString &orderId, const std::optional<Pack> &seen = std::nullopt);

protected:
    bool hasUnsavedChanges() const override;
    bool saveByButton() override { return saveBillOnLocalStorage(); }
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshHeader();
    void refreshCopyNotice();
    void askWaiter();
    void openLineDialog(int index = -1);
    void openQuickAdd();
    void placeParts();

    OrderEditorState *m_state;
    QLabel *m_user;
    CounterTextfield *m_table;
    TitleButton *m_number;
    TitleButton *m_orderDate;
    TitleButton *m_dueDate;
    CheckButton *m_takeaway;
    DescriptionField *m_description;
    QGridLayout *m_grid;
    QWidget *m_header;
    QWidget *m_summary;
    QWidget *m_items;
    QWidget *m_lines;
    int m_narrow = -1;
    WaiterOrderSaver::Opened m_opened;
    QLabel *m_copyNotice = nullptr;
    QString m_ownKept; // the envelope this editor kept when its save waited on the waiter
    QString m_sinceShown; // what changed between the opening view and this editor
};
