/*
 * Shows two lists under a day slider: the reminders of the selected day and the notes that are
 * past. Each event, be it another day, a change in a watched box, a tick or a closed dialog, ends
 * in rebuild(), which empties both layouts and fills them again from the boxes. m_selected is the
 * one piece of state the lists are derived from. The add button floats over the content and is
 * placed by hand on resize.
 */
#include "screens/note_list_screen/note_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/time/day_slider.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/custom_divider.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/kit_style.h"
#include "screens/home_screen/services/box_watcher.h"
#include "screens/home_screen/widgets/layout_tools.h"
#include "screens/home_screen/widgets/gradient_panel.h"
#include "screens/note_list_screen/add_task_panel.h"
#include "screens/note_list_screen/note_views.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/yurn_boxes.h"

namespace {

int rows(QVBoxLayout *layout)
{
    int n = 0;
    for (int i = 0; i < layout->count(); ++i)
        if (layout->itemAt(i)->widget() && layout->itemAt(i)->widget()->objectName() == QLatin1String("toDoTile"))
            ++n;
    return n;
}

} // namespace

NoteListScreen::NoteListScreen(QWidget *parent)
    : QWidget(parent), m_selected(Clock::now()), m_watcher(new BoxWatcher(this))
{
    setObjectName(QStringLiteral("noteListScreen"));
    auto *frame = new ScreenFrame(QStringLiteral("لیست یادآوری"), {}, this);
    QVBoxLayout *column = frame->setCardBody(640, 16, 8);

    m_daySlider = new DaySlider(m_selected, [this](const JalaliTools::DayRange &day) { setSelectedMoment(day.moment); });
    m_daySlider->setObjectName(QStringLiteral("daySlider"));
    column->addWidget(m_daySlider);

    m_dayList = new QVBoxLayout;
    column->addLayout(m_dayList);
    auto *divider = new CustomDivider;
    column->addWidget(divider);
    m_pastList = new QVBoxLayout;
    column->addLayout(m_pastList);
    column->addStretch();

    CustomFloatActionButtonOptions fab;
    // A child of the screen that is in no layout, so resizeEvent() has to size and place it.
    auto *add = new CustomFloatActionButton([this] { openAddTask(); }, fab, this);
    add->setObjectName(QStringLiteral("addTaskButton"));
    m_fab = add;

    if (YurnBoxes::isOpen(YurnBoxes::noteDb) && YurnBoxes::isOpen(YurnBoxes::wareDb)) {
        m_watcher->watch(YurnBoxes::getNotes());
        m_watcher->watch(YurnBoxes::getRawWare());
    }
    connect(m_watcher, &BoxWatcher::changed, this, &NoteListScreen::rebuild);
    // Comes last because it uses the slider and both list layouts.
    rebuild();
}

void NoteListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating button sits at the end corner (bottom left, as text runs right to left).
    const QSize size = m_fab->sizeHint();
    // Right to left, the left edge is 24 px in. Left to right, a screen 800 wide with a button 56
    // wide gives 800 - 56 - 24 = 720.
    const int x = layoutDirection() == Qt::RightToLeft ? 24 : width() - size.width() - 24;
    m_fab->setGeometry(x, height() - size.height() - 24, size.width(), size.height());
    // Keeps the button above the frame, which covers the same area and would otherwise be able to
    // hide it.
    m_fab->raise();
}

void NoteListScreen::setSelectedMoment(const QDateTime &moment)
{
    m_selected = moment;
    rebuild();
}

void NoteListScreen::rebuild()
{
    // Brings the slider in line with m_selected, also when the moment was set from outside and not
    // by the slider.
    m_daySlider->setDate(m_selected);
    LayoutTools::clearLayout(m_dayList);
    LayoutTools::clearLayout(m_pastList);
    // One closed box empties both lists, even the past one, which needs only notes; the
    // placeholders are then shown.
    const bool open = YurnBoxes::isOpen(YurnBoxes::noteDb) && YurnBoxes::isOpen(YurnBoxes::wareDb);
    const auto notes = open ? YurnBoxes::getNotes().values() : std::vector<std::shared_ptr<Note>>();
    const auto wares = open ? YurnBoxes::getRawWare().values() : std::vector<std::shared_ptr<RawWare>>();
    // Given to the rows, so a tick or a closed details dialog refreshes both lists: a note may
    // have to change its look in either.
    auto changed = [this] { rebuild(); };

    const QList<Reminder> day = ToDoTools::getCurrentDayToDoList(m_selected, notes, wares);
    if (day.isEmpty()) {
        EmptyHolderOptions o;
        o.height = 140;
        auto *empty = new EmptyHolder(QStringLiteral("چیزی برای یادآوری نیست"), QStringLiteral("calendar"), o);
        empty->setObjectName(QStringLiteral("noDayReminders"));
        m_dayList->addWidget(empty);
    } else {
        for (QWidget *w : ToDoTools::generateNoteList(day, this, changed))
            m_dayList->addWidget(w);
    }

    // Measured from the selected moment, not from the clock, so choosing another day changes this
    // list too. 25200 s are seven hours: a selection at 20:00 is passed as 03:00 of the next day.
    // Raw wares are not passed, so they appear in the day's list alone.
    const QList<Reminder> past = ToDoTools::getPastDaysToDoList(m_selected.addSecs(25200), notes);
    if (past.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("چیزی برای یادآوری نیست"));
        none->setObjectName(QStringLiteral("noPastReminders"));
        none->setAlignment(Qt::AlignCenter);
        m_pastList->addWidget(none);
    } else {
        for (QWidget *w : ToDoTools::generateNoteList(past, this, changed))
            m_pastList->addWidget(w);
    }
}

int NoteListScreen::dayRowCount() const { return rows(m_dayList); }
int NoteListScreen::pastRowCount() const { return rows(m_pastList); }

void NoteListScreen::openAddTask()
{
    // The dialog deletes itself on closing, and m_addPanel, a QPointer, then turns null by itself.
    // The rebuild follows any way of finishing, a cancelled dialog included.
    auto *panel = new AddTaskPanel(window());
    panel->setAttribute(Qt::WA_DeleteOnClose);
    m_addPanel = panel;
    connect(panel, &QDialog::finished, this, &NoteListScreen::rebuild);
    panel->showOver();
}
