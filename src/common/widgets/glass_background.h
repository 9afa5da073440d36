#pragma once

#include <QWidget>

// Blurs what lies behind the child within the child's bounds.
class GlassBackground : public QWidget {
    Q_OBJECT
public:
    explicit GlassBackground(QWidget *child, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_grabbing = false;
};
