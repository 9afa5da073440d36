/*
 * Turns the stored notices into carousel pages, one tile each, in the order the box returns them.
 * The constructor watches the box if it is open, and each changed signal makes the whole set of
 * pages anew.
 */
#include "screens/side_bar/notification_screen/notice_carousel.h"

#include <QHBoxLayout>

#include "constants/global_task.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/carousel.h"
#include "screens/side_bar/notification_screen/notice_tile.h"
#include "services/yurn_boxes.h"

NoticeCarousel::NoticeCarousel(int width, QWidget *parent)
    : QWidget(parent), m_carousel(new Carousel(false)), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("noticeCarousel"));
    setMaximumWidth(width);
    setFixedHeight(120);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The carousel was created without a parent; adding it to this layout makes the widget its
    // owner.
    row->addWidget(m_carousel);
    if (YurnBoxes::isOpen(YurnBoxes::noticeDb))
        m_watcher->watch(YurnBoxes::getNotice());
    connect(m_watcher, &BoxWatcher::changed, this, &NoticeCarousel::rebuild);
    rebuild();
}

void NoticeCarousel::rebuild()
{
    QList<QWidget *> pages;
    if (YurnBoxes::isOpen(YurnBoxes::noticeDb)) {
        for (const auto &notice : YurnBoxes::getNotice().values()) {
            if (!notice)
                continue;
            // The callback captures nothing and looks the navigator up at the tap, so it does not
            // depend on this widget and does nothing without a navigator.
            pages << new NoticeTile(*notice, [] {
                if (Navigator *nav = GlobalTask::navigator())
                    nav->pushNamed(QStringLiteral("/notification-screen"), QVariant(), {});
            });
        }
    }
    m_carousel->setPages(pages);
}
