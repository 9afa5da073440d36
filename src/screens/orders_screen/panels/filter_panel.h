#pragma once

// The order lists' filter dialog: the payment state, the creation and settlement date
// ranges and the remaining-amount range. "اعمال فیلتر" writes it into FilterProvider.
// Its bounds come from the rows of an order index, so opening it reads no order.

#include <QWidget>

#include <vector>

#include "screens/orders_screen/services/order_filter.h"

struct OrderRow;

class CustomDialog;
class RangeSlider;
class QLabel;

class FilterPanel : public QWidget {
    Q_OBJECT
public:
    // `rows`: the stored orders' rows (OrderListIndex::refresh).
    explicit FilterPanel(const std::vector<OrderRow> &rows, QWidget *parent = nullptr);
    CustomDialog *dialog() const { return m_dialog; }
    FilterDraft &draft() { return m_draft; }
    RangeSlider *slider() const { return m_slider; }
    void apply();
    void showOver();

signals:
    void applied();

private:
    FilterDraft m_draft;
    CustomDialog *m_dialog;
    RangeSlider *m_slider;
};
