#pragma once

// "نمایش و چاپ سفارش": prints, previews, shares or saves one order. The invoice and
// kitchen-ticket documents come from the printing part of the program; until it is
// there the buttons are shown disabled.

#include <QWidget>

#include <memory>

#include "models/order.h"

class CustomDialog;
class QPushButton;

class PrintPanel : public QWidget {
    Q_OBJECT
public:
    // `reOrder`: the order was opened for editing (the kitchen ticket is a reprint).
    PrintPanel(std::shared_ptr<Order> order, bool reOrder, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    const std::shared_ptr<Order> &order() const { return m_order; }
    bool reOrder() const { return m_reOrder; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    void showOver();

private:
    std::shared_ptr<Order> m_order;
    bool m_reOrder;
    CustomDialog *m_dialog;
    QList<QPushButton *> m_buttons;
};
