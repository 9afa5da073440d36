#pragma once

#include <QWidget>

#include <functional>

class BoxWatcher;
class Carousel;
class QLabel;

// Today's reminders on the home screen: the day's notes and the short raw wares, one a
// page, turning every 3 s, and a button to the whole list.
class NoteCarouselSlider : public QWidget {
    Q_OBJECT
public:
    NoteCarouselSlider(std::function<void()> onChanged, int width, QWidget *parent = nullptr);
    void rebuild();
    Carousel *carousel() const { return m_carousel; }
    bool isEmptyShown() const;

private:
    std::function<void()> m_onChanged;
    Carousel *m_carousel;
    QLabel *m_empty;
    BoxWatcher *m_watcher;
};
