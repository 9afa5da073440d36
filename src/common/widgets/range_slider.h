#pragma once

// A slider with two thumbs over [minimum, maximum]: the lower and upper value of a
// range. Ticks mark every interval (only the ends when it is 0); dragging, the arrow
// keys (the focused thumb; Tab moves between them) and the wheel move a thumb. With
// minimum equal to maximum it is shown inactive.

#include <QWidget>

#include <functional>

class RangeSlider : public QWidget {
    Q_OBJECT
public:
    explicit RangeSlider(QWidget *parent = nullptr);

    void setBounds(double minimum, double maximum, double interval);
    void setValues(double lower, double upper);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double interval() const { return m_interval; }
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    bool isInactive() const { return m_max <= m_min; }
    // How a value is written in the thumbs' labels.
    void setLabelFormat(std::function<QString(double)> format) { m_format = std::move(format); }
    // The text a thumb's label shows for the value.
    QString labelText(double value) const { return m_format(value); }

    QSize sizeHint() const override { return {300, 56}; }
    QSize minimumSizeHint() const override { return {120, 56}; }

signals:
    // A thumb moved (by the user).
    void rangeChanged(double lower, double upper);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    double valueAt(double x) const;
    double xOf(double value) const;
    double step() const;
    void moveThumb(int thumb, double value);

    double m_min = 0, m_max = 100, m_interval = 20;
    double m_lower = 0, m_upper = 100;
    int m_active = 0;   // the thumb keys move: 0 lower, 1 upper
    int m_dragging = -1;
    std::function<QString(double)> m_format;
};
