#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// Two soft glows of an accent colour and a light sheen over the top, painted over an
// area of w × h.
class SoftGlowPainter {
public:
    explicit SoftGlowPainter(const QColor &color) : m_color(color) {}
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const SoftGlowPainter &old) const { return old.m_color != m_color; }

private:
    void glow(QPainter &painter, const QPointF &centre, double radius, double strength) const;
    QColor m_color;
};

// The background of the customer tiles: the soft glow behind the child, clipped to
// corners of radius 5.
class BackgroundClipper : public QWidget {
    Q_OBJECT
public:
    BackgroundClipper(QWidget *child, const QColor &color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    SoftGlowPainter m_painter;
};
