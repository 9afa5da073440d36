#pragma once

#include <QWidget>

// The child with a small red dot at its top start corner while `showBadge` is set.
class OverCage : public QWidget {
    Q_OBJECT
public:
    OverCage(QWidget *child, bool showBadge, QWidget *parent = nullptr);
    void setShowBadge(bool show);
    bool showBadge() const { return m_show; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_show;
};
