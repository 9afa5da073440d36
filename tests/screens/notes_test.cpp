/*
 * Checks the day's reminders from the pure list functions up to the screens that paint them. The
 * plain tests build notes and wares in memory and compare titles and texts, while the NotesTest
 * cases put records into YurnBoxes, open a screen and read back rows, tiles or painted lines.
 * Changes reach the widgets through events, so a test drains them between a change and the check
 * that follows. Tests that depend on today fix the Clock before building any widget. The
 * carousel's turning order and page geometry are checked apart from any stored data.
 */
#include <QCheckBox>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/field_validator.h"
#include <QLineEdit>
#include "models/record_id.h"
#include "screens/home_screen/widgets/carousel.h"
#include "screens/note_list_screen/add_task_panel.h"
#include "screens/note_list_screen/note_carousel_slider.h"
#include "screens/note_list_screen/note_list_screen.h"
#include "screens/note_list_screen/note_views.h"
#include "screens/note_list_screen/to_do_tile.h"
#include "screens/note_list_screen/to_do_tools.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"
#include "painted_text.h"
#include "window_input.h"
#include "constants/utils.h"
#include "screens/items_screen/parts/record_list_screen.h"
#include <QLabel>
#include <QRegularExpression>

namespace {

// Every moment lies in March 2025 in local time, so the tests differ only in day and time and do
// not depend on the real date.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// The last moment handed to makeNote is one day before the deadline, so a note due on the 10th at
// 16:00 gets the 9th at 16:00 there.
std::shared_ptr<Note> note(const QString &title, const QDateTime &deadline)
{
    auto n = std::make_shared<Note>(ToDoTools::makeNote(title, QString(), deadline, deadline.addDays(-1)));
    return n;
}

// Passing std::nullopt as the warning gives a ware without a threshold. Each call takes a new id,
// which the tests use as the key when they put the ware into its box.
std::shared_ptr<RawWare> ware(const QString &name, double quantity, std::optional<double> warning)
{
    auto w = std::make_shared<RawWare>();
    w->wareName = name;
    w->quantity = quantity;
    w->warningQuantity = warning;
    w->wareId = newRecordId();
    return w;
}

// A reminder without a note is read as a ware reminder, so its ware must be set. Ware entries come
// out with the shortage text in front of the name, as the expected lists spell them.
QStringList titles(const QList<Reminder> &list)
{
    QStringList out;
    for (const Reminder &r : list)
        out << (r.note ? r.note->title : ToDoTools::wareTitle(*r.ware));
    return out;
}

// Lets the box's change events rebuild the screen and the replaced rows go.
void settle()
{
    // The order matters: the change events run first and may replace rows, and only then are the
    // deferred deletions sent. Qt does not deliver those in a plain event pass outside the loop
    // that posted them, so without the second step findChild could still return a replaced row.
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ToDoToolsTest, TheDaysRemindersAndThePastNotes)
{
    // The deadlines sit close to midnight on both sides, 23:59 on the 10th and 00:01 on the 11th,
    // so a day limit that is off by minutes shows up.
    const std::vector<std::shared_ptr<Note>> notes = {
        note(QStringLiteral("late tonight"), at(10, 23, 59)), note(QStringLiteral("afternoon"), at(10, 16)),
        note(QStringLiteral("evening"), at(10, 18)), note(QStringLiteral("yesterday"), at(9, 12)),
        note(QStringLiteral("tomorrow"), at(11, 0, 1))};
    // One ware per case: below its threshold (2 under 5), low without a threshold, below zero
    // without a threshold, and exactly at its threshold (5 of 5).
    const std::vector<std::shared_ptr<RawWare>> wares = {
        ware(QStringLiteral("milk"), 2, 5.0), ware(QStringLiteral("sugar"), 2, std::nullopt),
        ware(QStringLiteral("debt"), -1, std::nullopt), ware(QStringLiteral("tea"), 5, 5.0)};

    // The day's notes come first in their given order, not by deadline: 23:59 stands before 16:00.
    // Of the wares, milk is short and debt is below zero. Sugar has no threshold to fall under,
    // and tea at exactly 5 is not yet short.
    EXPECT_EQ(titles(ToDoTools::getCurrentDayToDoList(at(10, 10), notes, wares)),
              (QStringList{"late tonight", "afternoon", "evening", "کمبود موجودی کالا milk", "کمبود موجودی کالا debt"}));
    // The calendar day decides, not the hour: at 23:30 the note due at 00:01 that day is long past
    // its deadline and is still listed.
    EXPECT_EQ(titles(ToDoTools::getCurrentDayToDoList(at(11, 23, 30), notes, {})), QStringList{"tomorrow"});
    // The screen's past list reaches 7 hours past the selected moment.
    EXPECT_EQ(titles(ToDoTools::getPastDaysToDoList(at(10, 10).addSecs(25200), notes)),
              (QStringList{"afternoon", "yesterday"}));
}

TEST(ToDoToolsTest, WareRowTexts)
{
    // One decimal digit stays even for whole numbers, so 5 gives "5.0" and 0 gives "0.0".
    const QList<std::pair<double, QString>> numbers = {{2, "2.0"}, {5, "5.0"}, {2.5, "2.5"}, {-1, "-1.0"}, {0, "0.0"}};
    for (const auto &[value, text] : numbers)
        EXPECT_EQ(ToDoTools::decimalText(value), text);
    const auto milk = ware(QStringLiteral("شیر"), 2, 5.0);
    EXPECT_EQ(ToDoTools::wareTitle(*milk), QStringLiteral("کمبود موجودی کالا شیر"));
    // the stock as every figure is shown: Persian digits, grouped, no needless ".0", a
    // negative one with its sign as the program's formatter writes it
    const std::vector<std::pair<double, QString>> stocks{{2, QStringLiteral("۲")},
                                                         {-1, QStringLiteral("-۱")},
                                                         {-1250.5, QStringLiteral("-۱,۲۵۰.۵")},
                                                         {12000, QStringLiteral("۱۲,۰۰۰")}};
    for (const auto &[quantity, shown] : stocks) {
        const auto w = ware(QStringLiteral("شیر"), quantity, 5.0);
        EXPECT_EQ(ToDoTools::wareSubtitle(*w), QStringLiteral("تعداد کالا حاضر ") + shown) << quantity;
    }
}

using NotesTest = shell_test::ShellTest;

// The figure with its sign in a painted line, as it stands on the screen ("۰.۲-").
QString signedFigureIn(const QString &line)
{
    // The sign may stand before or after the digits, as a hyphen or as U+2212, because painted
    // text has the order seen on screen. Without a match the result is an empty string, which
    // callers must rule out before comparing.
    static const QRegularExpression figure(QStringLiteral("[-\u2212]?[۰-۹][۰-۹.,]*[-\u2212]?"));
    return figure.match(line).captured(0);
}

// A stock below zero reads one way in the ware list (rows and cards) and in the day's
// reminder: as the program paints any negative figure in a Persian line (the rounding row
// of an order's details, a remainder), its sign on the same side of the digits.
TEST_F(NotesTest, ANegativeStockReadsTheSameInTheListAndTheReminder)
{
    // No threshold is set, so the reminder checked further down can come only from the stock being
    // below zero.
    auto milk = ware(QStringLiteral("شیر"), -0.2, std::nullopt);
    milk->unit = QStringLiteral("لیتر");
    YurnBoxes::getRawWare().put(milk->wareId.toStdString(), milk);
    // How a negative figure paints in a Persian line of this program.
    QLabel reference(QStringLiteral("گرد کردن: ") + utils::showNumber(-0.2) + QStringLiteral(" ریال"));
    // The expected figure is taken from a painted right-to-left label instead of being written
    // out, so the test compares the side of the sign with what Qt really paints.
    reference.setLayoutDirection(Qt::RightToLeft);
    reference.resize(300, 30);
    const QString expected = signedFigureIn(painted_text::lines(&reference).join(u' '));
    // An empty reference would equal an empty result, and the comparisons below would then pass
    // without any figure painted.
    ASSERT_FALSE(expected.isEmpty());

    for (const ListViewMode mode : {ListViewMode::list, ListViewMode::grid}) {
        nav.reset();
        auto *list = open<RecordListScreen>(QStringLiteral("/ware-list-screen"), {}, QSize(1280, 800));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        list->setViewMode(mode);
        testing_store::drainEvents();
        QString stock;
        // The search is for the digits without their sign. A line with the sign on the wrong side
        // is therefore still found and fails in the comparison, not as a missing stock.
        for (const QString &line : painted_text::lines(list->listView()->viewport()))
            if (line.contains(walk::seenText(QStringLiteral("۰.۲"))))
                stock = line;
        ASSERT_FALSE(stock.isEmpty()) << "the list paints no stock";
        EXPECT_EQ(signedFigureIn(stock), expected) << (mode == ListViewMode::list ? "row: " : "card: ") << stock.toStdString();
    }

    nav.reset();
    auto *notes = open<NoteListScreen>(QStringLiteral("/NoteListScreen"), {}, QSize(1280, 800));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notes->window()));
    testing_store::drainEvents();
    QString reminder;
    for (const QString &line : painted_text::lines(notes))
        if (line.contains(walk::seenText(QStringLiteral("۰.۲"))))
            reminder = line;
    ASSERT_FALSE(reminder.isEmpty()) << "no reminder of the shortage";
    EXPECT_EQ(signedFigureIn(reminder), expected) << "reminder: " << reminder.toStdString();
}

TEST_F(NotesTest, AddTickAndRemoveANote)
{
    const QDateTime opened = at(10, 9, 30);
    // A fixed clock makes the stored times exact: opened on the 10th at 9:30, the note must be
    // registered at that moment and due 86400 seconds later, on the 11th at 9:30.
    Clock::setSource([&] { return opened; });
    auto *screen = open<NoteListScreen>(QStringLiteral("/NoteListScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->dayRowCount(), 0);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("noDayReminders")), nullptr);

    // Added: the title is required; the deadline is one day after the panel opened.
    screen->openAddTask();
    AddTaskPanel *panel = screen->addTaskPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->save());
    EXPECT_TRUE(YurnBoxes::getNotes().isEmpty());
    panel->titleField()->setText(QStringLiteral("خرید شیر"));
    panel->textField()->setText(QStringLiteral("دو کارتن"));
    QTest::mouseClick(panel->findChild<ActionButton *>(QStringLiteral("addNote")), Qt::LeftButton);
    testing_store::drainEvents();
    // This must stop the test on failure, since the next line reads the first record.
    ASSERT_EQ(YurnBoxes::getNotes().length(), 1u);
    const auto stored = YurnBoxes::getNotes().getAt(0);
    EXPECT_EQ(stored->title, QStringLiteral("خرید شیر"));
    EXPECT_EQ(stored->subTitle, QStringLiteral("دو کارتن"));
    EXPECT_EQ(DateTimes::toQDateTime(stored->deadline), opened.addSecs(86400));
    EXPECT_EQ(DateTimes::toQDateTime(stored->registrationDate), opened);
    EXPECT_FALSE(stored->isDone);
    EXPECT_FALSE(stored->noteId.value_or(QString()).isEmpty());

    // Edited: on its day the note's row ticks it off, and back on.
    screen->setSelectedMoment(opened.addDays(1));
    testing_store::drainEvents();
    ASSERT_EQ(screen->dayRowCount(), 1);
    auto *tile = screen->findChild<ToDoTile *>(QStringLiteral("toDoTile"));
    ASSERT_NE(tile, nullptr);
    tile->checkBox()->click();
    settle();
    EXPECT_TRUE(YurnBoxes::getNotes().getAt(0)->isDone);
    // The tick changes the stored note and the rows are rebuilt, so the tile is looked up again;
    // the earlier pointer may belong to a deleted row.
    tile = screen->findChild<ToDoTile *>(QStringLiteral("toDoTile"));
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->options().done);
    tile->checkBox()->click();
    settle();
    EXPECT_FALSE(YurnBoxes::getNotes().getAt(0)->isDone);

    // Removed from its details, without a question.
    CustomDialog *details = noteInfoPanel(screen, *YurnBoxes::getNotes().getAt(0));
    details->showOver();
    QTest::mouseClick(details->findChild<ActionButton *>(QStringLiteral("deleteNote")), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(YurnBoxes::getNotes().isEmpty());
    EXPECT_EQ(screen->dayRowCount(), 0);
}

TEST_F(NotesTest, CarouselShowsTodaysRemindersOrItsEmptyText)
{
    const QDateTime now = at(10, 9);
    Clock::setSource([&] { return now; });
    // Built while both boxes are empty and kept through the test, so the last check proves that an
    // existing slider follows later changes in the boxes.
    NoteCarouselSlider empty({}, 600);
    EXPECT_TRUE(empty.isEmptyShown());

    auto n = note(QStringLiteral("today"), at(10, 23, 59));
    YurnBoxes::getNotes().put(n->noteId->toStdString(), n);
    auto w = ware(QStringLiteral("milk"), 2, 5.0);
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);
    testing_store::drainEvents();
    EXPECT_FALSE(empty.isEmptyShown());
}

TEST(CarouselTest, TurnsAroundEndlesslyInItsDirection)
{
    // With three pages, four steps cross the end in both directions: forward gives 1, 2, 0, 1 and
    // reverse gives 2, 1, 0, 2.
    for (bool reverse : {false, true}) {
        Carousel carousel(reverse);
        carousel.resize(500, 100);
        carousel.setPages({new QWidget, new QWidget, new QWidget});
        EXPECT_EQ(carousel.currentIndex(), 0);
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            carousel.advance();
            seen << carousel.currentIndex();
        }
        EXPECT_EQ(seen, reverse ? (QList<int>{2, 1, 0, 2}) : (QList<int>{1, 2, 0, 1}));
        // The current page takes 80 % of the width, in the middle.
        EXPECT_EQ(carousel.currentPage()->width(), 400);
        // The 100 pixels left of 500 are split evenly, which puts the page at 50.
        EXPECT_EQ(carousel.currentPage()->x(), 50);
    }
    // With one page, the step after the last is the first again, so the index stays 0.
    Carousel single;
    single.setPages({new QWidget});
    single.advance();
    EXPECT_EQ(single.currentIndex(), 0);
}

TEST_F(NotesTest, ATitleOfBlanksIsRefusedAsAnEmptyOne)
{
    Clock::setSource([] { return at(10, 9, 30); });
    auto *screen = open<NoteListScreen>(QStringLiteral("/NoteListScreen"));
    ASSERT_NE(screen, nullptr);
    // What a person may leave in the title that is still no title.
    const QList<std::pair<const char *, QString>> blanks = {
        {"nothing", QString()},
        {"spaces", QStringLiteral("    ")},
        {"a no-break space and a tab", QStringLiteral("\u00A0\t ")},
    };
    for (const auto &[name, title] : blanks) {
        SCOPED_TRACE(name);
        QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("addTaskButton")), Qt::LeftButton);
        AddTaskPanel *panel = screen->addTaskPanel();
        ASSERT_NE(panel, nullptr);
        QLineEdit *edit = panel->titleField()->lineEdit();
        // The title is typed key by key into the focused line edit, not set from code, so it
        // passes through the same input handling as a person's typing.
        edit->setFocus();
        QTest::keyClicks(edit, title);
        auto *add = panel->findChild<ActionButton *>(QStringLiteral("addNote"));
        QTest::mouseClick(add, Qt::LeftButton);
        testing_store::drainEvents();
        EXPECT_TRUE(YurnBoxes::getNotes().isEmpty()) << "a blank card was stored";
        EXPECT_TRUE(panel->isVisible()) << "the dialog stays open";
        EXPECT_EQ(panel->titleField()->errorText(), FieldValidator::requiredMessage());
        // The refused panel is closed and its deferred deletion carried out before the next round,
        // so that each blank is tried in a newly opened panel.
        panel->close();
        settle();
    }
}
