#pragma once

// The orders of a list screen as rows for CardRowDelegate: the history's tiles
// (OrderTile) and the board's cards (CardTile) show the same order in two ways.
//
// Lazy rows (the screens over "order_db") carry each order's digest: a row's size, its
// number, date and remaining amount come from it. Only a card being drawn reads its
// order (the line names and counts, the place, the customer), decoded apart from the box
// so that the box keeps holding the order's bytes only; the model keeps the orders of
// the last few cards it drew and no others.

#include <QAbstractListModel>
#include <QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/order.h"
#include "screens/orders_screen/services/order_list_index.h"
#include "util/key.h"

class OrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Look { historyTile, boardCard };
    explicit OrderListModel(Look look, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Rows of orders at hand (all of them kept).
    void setOrders(std::vector<std::shared_ptr<Order>> orders);
    // Rows of stored orders: each one's key and digest, its payable already rounded to
    // the currency (OrderRow). `show` reads an order for drawing its card, `stored` for
    // acting on it (the box's own record).
    using LazyRow = ListedOrder;
    using Fetch = std::function<std::shared_ptr<Order>(const yurn::Key &)>;
    void setLazyRows(std::vector<LazyRow> rows, Fetch show, Fetch stored);
    // The same over a list kept elsewhere (OrderListIndex::shown), shared, not copied.
    void setLazyRows(std::shared_ptr<const std::vector<LazyRow>> rows, Fetch show, Fetch stored);
    // The order of a row as its card shows it (read once while its card is drawn).
    std::shared_ptr<Order> orderAt(int row) const;
    // The box's record of a row's order, to open, settle or change it.
    std::shared_ptr<Order> storedOrderAt(int row) const;
    void setSelectedId(const QString &orderId);
    QString selectedId() const { return m_selected; }

    // How many orders the rows' cards have read since the rows were set, and how many
    // the model keeps now.
    std::size_t ordersRead() const { return m_reads; }
    std::size_t ordersKept() const { return m_kept.size(); }
    // The most orders kept for the cards last drawn (a tall screen's cards, twice over).
    static constexpr std::size_t keptLimit = 64;

    // The texts of a row, as the tiles show them.
    static QString linesText(const Order &order);
    static QString statusText(const Order &order);
    static QString placeText(const Order &order, Look look);
    // What is owed of an order (OrderTools::roundedPayable) as every view of it names it:
    // "تسویه شده" at 0, else the signed figure; and its colour: teal settled, red owed,
    // blue overpaid.
    static QString owedText(double payable);
    static QColor owedColor(double payable);

protected:
    // The rows replaced without telling the views: a subclass that tells them itself what
    // changed (rows changed, moved, inserted or removed) sets its rows through this.
    void replaceOrders(std::vector<std::shared_ptr<Order>> orders);

private:
    QVariant lazyData(std::size_t row, int role) const;
    QVariant orderData(const Order &o, double payable, int role) const;
    // The remaining amount's text and colours (its payable rounded to the currency).
    QVariant amountData(double payable, int role) const;
    static QString amountText(double payable);
    // Roles every row answers alike, without its order; invalid when the role is not one.
    QVariant commonData(int role, bool &answered) const;

    struct Kept {
        std::size_t row;
        std::shared_ptr<Order> order;
        QString detail; // the lines' text, once made (null until then)
    };
    // The kept order of a lazy row, read now when it is not kept.
    Kept &kept(std::size_t row) const;
    Look m_look;
    std::vector<std::shared_ptr<Order>> m_orders; // setOrders
    std::shared_ptr<const std::vector<LazyRow>> m_lazyRows; // setLazyRows (none: no lazy rows)
    const std::vector<LazyRow> &lazy() const;
    Fetch m_show;
    Fetch m_stored;
    mutable std::vector<Kept> m_kept; // the orders of the cards drawn last, the newest at the back
    mutable std::size_t m_reads = 0;
    // Counts the lists set: a card's picture key is the list's count and the card's row.
    quint32 m_generation = 0;
    QString m_selected;
    std::string m_selectedKey;
};
