#pragma once

#include <QColor>
#include <QWidget>

#include "models/item.h"

class QPainter;

// The price of an item at its active level: one bold amount, or, with a discount, the
// old amount struck through, the discount badge and the new amount (in one wrapping
// line, or stacked in two).
class ItemPriceWidget : public QWidget {
    Q_OBJECT
public:
    static inline const QColor defaultColor = QColor(0xFF00897B);

    ItemPriceWidget(const Item &item, double fontSize, const QColor &color = defaultColor, bool stacked = false,
                    QWidget *parent = nullptr);

    void setItem(const Item &item);
    // The texts shown, in reading order (for tests and screen readers).
    QStringList texts() const;

    // Paints the one-line form into `rect` (right to left); returns the width used.
    static int paint(QPainter &painter, const QRect &rect, const Item &item, double fontSize,
                     const QColor &color = defaultColor);

private:
    void rebuild();
    Item m_item;
    double m_size;
    QColor m_color;
    bool m_stacked;
};
