#pragma once

#include <QColor>
#include <QWidget>

// The tinted background of the swipeable list tile: behind the child, clipped to
// corners of radius 10, a strong patch of `color` (80 %) 0.7 of the window's width
// wide and 0.7 × `height` high, and a light patch (25 %) as wide as the tile and
// `height` high, both cut by Shape1 and aligned to the bottom right.
class BackgroundShape1 : public QWidget {
    Q_OBJECT
public:
    BackgroundShape1(QWidget *child, const QColor &color, double height, QWidget *parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color;
    double m_height;
};
