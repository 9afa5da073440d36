#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QTimer;
class QVariantAnimation;

// A row of pages that turns by itself: each page takes 80 % of the width, its
// neighbours peek in at the sides, and every 3 s the row slides one page on (800 ms),
// wrapping around endlessly, forward or backward. It turns only while it is on screen
// and stops while pressed, resuming on release. With `lowerSides` the neighbours are
// drawn lower than the centre page.
class Carousel : public QWidget {
    Q_OBJECT
public:
    explicit Carousel(bool reverse = false, bool lowerSides = false, QWidget *parent = nullptr);

    // Replaces the pages; the carousel shows the first one.
    void setPages(const QList<QWidget *> &pages);
    int count() const { return int(m_pages.size()); }
    int currentIndex() const { return m_current; }
    QWidget *currentPage() const { return m_pages.value(m_current); }
    // Moves one page on, in the carousel's direction.
    void advance();

    static constexpr int intervalMs = 3000;
    static constexpr int slideMs = 800;
    static constexpr double pageFraction = 0.8;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placePages(double progress);
    void pause();
    void resume();

    QList<QPointer<QWidget>> m_pages;
    QTimer *m_timer;
    QVariantAnimation *m_slide;
    int m_current = 0;
    int m_previous = 0;
    bool m_reverse;
    bool m_lowerSides;
};
