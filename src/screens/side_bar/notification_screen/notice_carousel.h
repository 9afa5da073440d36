#pragma once

#include <QWidget>

class BoxWatcher;
class Carousel;

// The maker's notices on the home screen, one tile a page, turning every 3 s. A tap
// on any page opens the notices screen.
class NoticeCarousel : public QWidget {
    Q_OBJECT
public:
    explicit NoticeCarousel(int width, QWidget *parent = nullptr);
    void rebuild();
    Carousel *carousel() const { return m_carousel; }

private:
    Carousel *m_carousel;
    BoxWatcher *m_watcher;
};
