#pragma once

// The orders of a list screen as rows for CardRowDelegate: the history's tiles
// (OrderTile) and the board's cards (CardTile) show the same order in two ways.

#include <QAbstractListModel>

#include <memory>
#include <vector>

#include "models/order.h"

class OrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Look { historyTile, boardCard };
    explicit OrderListModel(Look look, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setOrders(std::vector<std::shared_ptr<Order>> orders);
    const std::vector<std::shared_ptr<Order>> &orders() const { return m_orders; }
    std::shared_ptr<Order> orderAt(int row) const;
    void setSelectedId(const QString &orderId);
    QString selectedId() const { return m_selected; }

    // The texts of a row, as the tiles show them.
    static QString linesText(const Order &order);
    static QString statusText(const Order &order);
    static QString placeText(const Order &order, Look look);

private:
    Look m_look;
    std::vector<std::shared_ptr<Order>> m_orders;
    QString m_selected;
};
