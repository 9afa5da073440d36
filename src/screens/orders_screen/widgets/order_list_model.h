#pragma once

// The orders of a list screen as rows for CardRowDelegate: the history's tiles
// (OrderTile) and the board's cards (CardTile) show the same order in two ways.

#include <QAbstractListModel>

#include <functional>
#include <memory>
#include <vector>

#include "models/order.h"
#include "util/key.h"

class OrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Look { historyTile, boardCard };
    explicit OrderListModel(Look look, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setOrders(std::vector<std::shared_ptr<Order>> orders);
    // Rows whose orders are read through `fetch` when first needed (a row on the
    // screen), so that a list of tens of thousands of orders reads only what it shows.
    struct LazyRow {
        yurn::Key key;
        bool hasLines = true;
    };
    using Fetch = std::function<std::shared_ptr<Order>(const yurn::Key &)>;
    void setLazyRows(std::vector<LazyRow> rows, Fetch fetch);
    std::shared_ptr<Order> orderAt(int row) const;
    void setSelectedId(const QString &orderId);
    QString selectedId() const { return m_selected; }

    // The texts of a row, as the tiles show them.
    static QString linesText(const Order &order);
    static QString statusText(const Order &order);
    static QString placeText(const Order &order, Look look);

private:
    Look m_look;
    mutable std::vector<std::shared_ptr<Order>> m_orders; // null where not read yet
    std::vector<LazyRow> m_lazy;
    Fetch m_fetch;
    QString m_selected;
};
