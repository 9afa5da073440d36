#pragma once

// The orders kept on the order-taker device as cards: a confirmed order is teal with the
// badge "تایید شده" and the cashier's number; the others show no number (the device's own
// is only provisional) and say where they stand: "در انتظار تایید" while the answer is
// awaited on the current connection (with the password check's wait when the server
// announced one), "ارسال نشد" when it never left the device, "تایید نشد" when its
// connection ended first (sending it again is safe; sent as another waiter than the
// device's now, only he sends it, which the card says), and a refused one is red, "رد شد"
// with the till's reason (a password, an amount out of bounds), until it is changed. An
// edit the server refused because its copy had changed shows the server's copy, with
// "تغییر کرد" and the reason; one the till deleted is red, "حذف شد" (the mark standing
// alone where the amount would be) with the word that the till deleted it, and
// one the till changed shows the stored order, confirmed, saying so. An edit the till has
// not stored keeps its state when the till changes or deletes the order meanwhile, and
// says that too, and keeps the till's number (deleted since or not: a deleted order owes
// nothing); a refused edit's lines are shown beside the
// till's order. An order the till holds under another waiter than the device's now says
// whose it is and how to send it; a confirmed one the till would not tell this waiter of
// says its state is not known ("وضعیت نامعلوم"). The state is the mark under the amount, where a
// confirmed order shows "✓ تایید شده"; a confirmed card's table opens the line under its
// title, so neither is cut in a narrow window.
// Each card's action opens the editor ("ویرایش").

#include <optional>
#include <vector>

#include "models/server_models/pack.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "services/lan/pack_tools.h"
#include "waiter_app/services/kept_order_cache.h"

class WaiterOrderListModel : public OrderListModel {
    Q_OBJECT
public:
    explicit WaiterOrderListModel(QObject *parent = nullptr);

    // The envelopes with what the link knows of them now (ClientProvider).
    void setPacks(const std::vector<Pack> &packs);
    // How the rows were brought up to date: nothing changed; rows changed in place; the
    // same rows in another order; rows inserted or removed; all rows set anew.
    enum class Change { none, rows, moved, reshaped, reset };
    // The rows of these envelopes (in their order) with what the link knows of them now.
    // A row whose envelope, state and waiter are as they were keeps its card as drawn;
    // the views are told of the rows changed, moved, inserted or removed only.
    Change setEntries(const std::vector<KeptOrderCache::EntryRef> &entries);
    // The envelopes decoded for the rows (each once while it stays as it is).
    KeptOrderCache &cache() { return m_cache; }
    PackTools::OrderState stateAt(int row) const;
    QVariant data(const QModelIndex &index, int role) const override;

    // The card's title; its status (the chip) and what it means for the waiter (the line
    // under the card, empty when nothing needs saying); both together as one text.
    // `tillHeld`: the order shown is an edit not stored beside the till's copy, whose number
    // the order carries.
    static QString titleText(const Order &order, PackTools::OrderState state, bool tillHeld = false);
    // "فاکتور #۱۴" inside a Persian sentence: the number reads "#۱۴" as one left-to-right
    // run, whatever stands before it.
    static QString numberInSentence(std::int64_t number);
    // Whether the card's title is the till's number ("فاکتور #۱۵") rather than the table.
    static bool showsTillNumber(const Order &order, PackTools::OrderState state, bool tillHeld = false);
    static QString stateChip(const Pack &pack, PackTools::OrderState state);
    // The short state under the card's amount ("✓ تایید شده" for a confirmed order).
    static QString statusMark(PackTools::OrderState state);
    // `order` is the envelope's own order where it is decoded already (none: read here).
    static QString stateNote(const Pack &pack, PackTools::OrderState state, std::optional<qint64> checkWait,
                             const std::optional<Order> *order = nullptr);
    static QString stateText(const Pack &pack, PackTools::OrderState state, std::optional<qint64> checkWait = std::nullopt);

private:
    // The chip, and the note after it when there is one.
    static QString withNote(const QString &chip, const QString &note);
    struct Row {
        KeptOrderCache::EntryRef kept;
        std::shared_ptr<Order> order; // as its card shows it, sent as the device's waiter
        PackTools::OrderState state = PackTools::OrderState::pending;
        std::optional<qint64> wait;
        quint64 picture = 0; // changes whenever anything the card shows does
        mutable std::optional<QString> note; // stateNote, made when the card is first drawn
    };
    Row makeRow(const KeptOrderCache::EntryRef &entry, const Row *was, bool sameWaiter);
    const QString &noteOf(const Row &row) const;
    void showRows();
    // Tells the views of the rows whose card changed (flags by row).
    void tellChanged(const std::vector<bool> &changed);

    std::vector<Row> m_rows;
    QString m_waiter; // the device's waiter the rows were made for
    quint64 m_pictures = 0;
    KeptOrderCache m_cache;
};
