#pragma once

#include <QColor>
#include <QWidget>

// The background of the snack bars: behind the child, two bands of `color` cut by
// Shape2 and aligned to the bottom left, one the window's width wide at 50 %, one half
// of it at 70 %, both 50 high.
class BackgroundShape2 : public QWidget {
    Q_OBJECT
public:
    BackgroundShape2(QWidget *child, const QColor &color, QWidget *parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_color;
};
