/*
 * Fills a carousel on the home screen with the current day's reminders, or shows a message in its
 * place when there are none. The constructor builds both into the same panel, watches the note and
 * raw-ware boxes and then calls rebuild(), which runs again on each change the watcher reports.
 * The button below opens the full list and calls the owner's callback through the navigator's
 * result handler.
 */
#include "screens/note_list_screen/note_carousel_slider.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/widgets/kit_style.h"
#include "constants/global_task.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/carousel.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/note_list_screen/note_views.h"
#include "services/yurn_boxes.h"

NoteCarouselSlider::NoteCarouselSlider(std::function<void()> onChanged, int width, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)), m_carousel(new Carousel(true, true)), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("noteCarousel"));
    setMaximumWidth(width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *box = new GradientPanel(14);
    box->setFixedHeight(96);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(24, 8, 24, 8);
    m_empty = new QLabel(QStringLiteral("چیزی برای یادآوری نیست"));
    m_empty->setObjectName(QStringLiteral("noReminders"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: white;"));
    inner->addWidget(m_empty);
    inner->addWidget(m_carousel);
    column->addWidget(box);

    auto *all = new QPushButton(KitStyle::icon(QStringLiteral("calendar"), KitStyle::accent(), 18),
                                QStringLiteral("مشاهده همه یادآوری‌ها"));
    all->setObjectName(QStringLiteral("allReminders"));
    all->setFlat(true);
    all->setCursor(Qt::PointingHandCursor);
    connect(all, &QPushButton::clicked, this, [this] {
        // Without a navigator the click does nothing.
        if (Navigator *nav = GlobalTask::navigator())
            nav->pushNamed(QStringLiteral("/NoteListScreen"), QVariant(), [this](const std::optional<QVariant> &) {
                if (m_onChanged)
                    m_onChanged();
            });
    });
    column->addWidget(all, 0, Qt::AlignLeading);

    // Both boxes have to be open before either is read or watched. Watching is set up only here,
    // while rebuild() repeats the check on each call.
    if (YurnBoxes::isOpen(YurnBoxes::noteDb) && YurnBoxes::isOpen(YurnBoxes::wareDb)) {
        m_watcher->watch(YurnBoxes::getNotes());
        m_watcher->watch(YurnBoxes::getRawWare());
    }
    connect(m_watcher, &BoxWatcher::changed, this, &NoteCarouselSlider::rebuild);
    rebuild();
}

// Asks for the label's own hidden flag: isVisible() would also be false while the window around it
// is not shown yet.
bool NoteCarouselSlider::isEmptyShown() const { return !m_empty->isHidden(); }

void NoteCarouselSlider::rebuild()
{
    // Stays empty while a box is closed, which leads to the same message as a day without
    // reminders.
    QList<Reminder> list;
    if (YurnBoxes::isOpen(YurnBoxes::noteDb) && YurnBoxes::isOpen(YurnBoxes::wareDb))
        list = ToDoTools::getCurrentDayToDoList(Clock::now(), YurnBoxes::getNotes().values(),
                                                YurnBoxes::getRawWare().values());
    // The two share one panel, so exactly one of them is set visible.
    m_empty->setVisible(list.isEmpty());
    m_carousel->setVisible(!list.isEmpty());
    // Called for an empty list too, so pages of the former list are not kept. The rows get the
    // owner's callback rather than rebuild(); this widget refreshes itself through the watcher.
    m_carousel->setPages(ToDoTools::generateNoteList(list, this, m_onChanged));
}
