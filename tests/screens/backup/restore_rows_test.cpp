// The rows of the restore preview: each kind's title and lines, the date "only newer"
// compares, and the choices, the same whether the backup was read as a stream (rows kept
// small, texts made when asked for) or held whole.
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "window_input.h"
#include "backup_test_support.h"
#include "common/time/jalali_tools.h"
#include "constants/user_messages.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/store_marks.h"
#include "services/yurn_boxes.h"

using namespace backup_test;

namespace {

const DateTime kBackedUp = DateTimes::local(2025, 5, 1, 12, 0, 0);
const DateTime kChangedAfter = DateTimes::local(2025, 5, 1, 12, 40, 0);
const DateTime kChangedBefore = DateTimes::local(2025, 5, 1, 9, 0, 0);

class RestoreRowsTest : public shell_test::ShellTest {
protected:
    // An archive of the container, its records taken at kBackedUp, from another store than
    // this one (which has marks of its own): between two stores only the change dates tell
    // which copy of a record is newer, and neither takes the other's marks.
    QString anotherStoresArchive(const DB &db)
    {
        if (!StoreMarks::read())
            StoreMarks::record(StoreMarks::State(), StoreMarks::folder());
        const StoreMarks::ArchiveMark mark{QString(32, QLatin1Char('e')), QString(32, QLatin1Char('f')), {}, false};
        const QString file = dir.filePath(QStringLiteral("rows.vcqsv"));
        Entry data{"data-file.qsv", db.toJson().toUtf8()};
        data.comment = BackupTools::takenAtComment(DateTimes::micros(kBackedUp) / 1000, StoreMarks::text(mark));
        writeArchive(file, {data});
        EXPECT_EQ(LoadBackupTools::markOf(file), mark);
        return file;
    }
    // The selection of a backup file holding the container (anotherStoresArchive), read as
    // the screen reads it.
    void preview(const DB &db, RestoreSelection &selection)
    {
        const QString file = anotherStoresArchive(db);
        const auto p = RestoreSelection::readPreview(file);
        ASSERT_TRUE(p->ok) << p->detail.toStdString();
        ASSERT_TRUE(p->source.has_value());
        selection.setPreview(std::move(*p));
    }
};

QString shown(const DateTime &d) { return JalaliTools::formatDateTime(DateTimes::toQDateTime(d).toLocalTime()); }

const DateTime kLocal = DateTimes::local(2025, 3, 21, 14, 5, 7);
const DateTime kUtc = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2024, 11, 2, 23, 40)), true);

struct Case {
    const char *name;
    RestoreSelection::Kind kind;
    std::function<void(DB &)> add;
    QString title;
    QString line1;
    QString line2;
    std::optional<DateTime> date;
};

QList<Case> cases()
{
    QList<Case> out;
    out.append({"ware", RestoreSelection::wares,
                [](DB &db) {
                    RawWare w;
                    w.wareId = QStringLiteral("w1");
                    w.wareName = QStringLiteral("شیر");
                    w.cost = 125000;
                    w.modifiedDate = kLocal;
                    db.wares.append(w);
                },
                QStringLiteral("شیر"), QStringLiteral("قیمت: ۱۲۵,۰۰۰"), QStringLiteral("آخرین ویرایش: ") + shown(kLocal),
                kLocal});
    out.append({"item in UTC", RestoreSelection::items,
                [](DB &db) {
                    Item i;
                    i.itemId = QStringLiteral("i1");
                    i.itemName = QStringLiteral("لاته");
                    i.sale = 98500.5;
                    i.modifiedDate = kUtc;
                    db.items.append(i);
                },
                QStringLiteral("لاته"), QStringLiteral("قیمت: ۹۸,۵۰۱"), QStringLiteral("آخرین ویرایش: ") + shown(kUtc), kUtc});
    out.append({"customer with phones", RestoreSelection::customers,
                [](DB &db) {
                    User u;
                    u.userId = QStringLiteral("u1");
                    u.name = QStringLiteral("مینا");
                    u.lastName = QStringLiteral("رضایی");
                    u.phone = QStringLiteral("09121234567");
                    u.phoneNumbers = QStringList{QStringLiteral("021 5555"), QStringLiteral(" ")};
                    u.modifiedDate = kLocal;
                    db.customers = QList<User>{u};
                },
                QStringLiteral("مینا رضایی"),
                QStringLiteral("تلفن: \u2066۰۹۱۲۱۲۳۴۵۶۷\u2069 - \u2066۰۲۱ ۵۵۵۵\u2069"),
                QStringLiteral("آخرین ویرایش: ") + shown(kLocal), kLocal});
    out.append({"customer without phones", RestoreSelection::customers,
                [](DB &db) {
                    User u;
                    u.userId = QStringLiteral("u2");
                    u.name = QStringLiteral("علی");
                    u.modifiedDate = kUtc;
                    db.customers = QList<User>{u};
                },
                QStringLiteral("علی "), QStringLiteral("تلفن: "), QStringLiteral("آخرین ویرایش: ") + shown(kUtc), kUtc});
    out.append({"bill", RestoreSelection::bills,
                [](DB &db) {
                    Bill b;
                    b.billId = QStringLiteral("b1");
                    b.billNumber = 1204;
                    b.modifiedDate = kLocal;
                    Payment p;
                    p.method = QStringLiteral("cash");
                    p.amount = 30000;
                    b.payments = {p};
                    db.bills.append(b);
                },
                QStringLiteral("فاکتور ۱۲۰۴"),
                QStringLiteral("تاریخ: ") + JalaliTools::formatWords(DateTimes::toQDateTime(kLocal).toLocalTime().date()),
                QStringLiteral("مبلغ: -۳۰,۰۰۰"), kLocal});
    out.append({"bill without number", RestoreSelection::bills,
                [](DB &db) {
                    Bill b;
                    b.billId = QStringLiteral("b2");
                    b.billNumber.reset();
                    b.modifiedDate = kUtc;
                    db.bills.append(b);
                },
                QStringLiteral("فاکتور ۰"),
                QStringLiteral("تاریخ: ") + JalaliTools::formatWords(DateTimes::toQDateTime(kUtc).toLocalTime().date()),
                QStringLiteral("مبلغ: ۰"), kUtc});
    out.append({"order", RestoreSelection::orders,
                [](DB &db) {
                    Order o;
                    o.orderId = QStringLiteral("o1");
                    o.billNumber = 57;
                    o.modifiedDate = kUtc;
                    Item line;
                    line.sale = 45000;
                    line.quantity = 3;
                    o.items = {line, line};
                    db.orders.append(o);
                },
                QStringLiteral("شماره سفارش ۵۷"), QStringLiteral("تاریخ: ") + shown(kUtc), QStringLiteral("مبلغ : ۲۷۰,۰۰۰"),
                kUtc});
    out.append({"expense with cheque date", RestoreSelection::expenses,
                [](DB &db) {
                    Payment p;
                    p.paymentId = QStringLiteral("e1");
                    p.method = QStringLiteral("چک");
                    p.amount = 1500000;
                    p.deliveryDate = kLocal;
                    p.chequeDate = kUtc;
                    db.expenses = QList<Payment>{p};
                },
                QStringLiteral("نحوه پرداخت:چک"), QStringLiteral("تاریخ: ") + shown(kLocal),
                QStringLiteral("مبلغ: ۱,۵۰۰,۰۰۰"), kUtc});
    out.append({"expense without method or cheque date", RestoreSelection::expenses,
                [](DB &db) {
                    Payment p;
                    p.paymentId = QStringLiteral("e2");
                    p.method.reset();
                    p.deliveryDate = kUtc;
                    p.chequeDate.reset();
                    db.expenses = QList<Payment>{p};
                },
                QStringLiteral("نحوه پرداخت:"), QStringLiteral("تاریخ: ") + shown(kUtc), QStringLiteral("مبلغ: ۰"),
                std::nullopt});
    out.append({"note", RestoreSelection::notes,
                [](DB &db) {
                    Note n;
                    n.noteId = QStringLiteral("n1");
                    n.title = QStringLiteral("سفارش شیر");
                    n.subTitle = QStringLiteral("دوشنبه ۲ کارتن");
                    n.registrationDate = kLocal;
                    db.notes = QList<Note>{n};
                },
                QStringLiteral("سفارش شیر"), QStringLiteral("دوشنبه ۲ کارتن"),
                QStringLiteral("تاریخ ثبت: ") + shown(kLocal), kLocal});
    return out;
}

} // namespace

TEST_F(RestoreRowsTest, EachKindShowsItsTitleLinesAndDate)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        DB db;
        c.add(db);
        RestoreSelection streamed;
        preview(db, streamed);
        RestoreSelection held;
        held.setBackup(db, DateTimes::micros(kBackedUp) / 1000, LoadBackupTools::markOf(anotherStoresArchive(db)));
        for (const RestoreSelection *selection : {&streamed, &held}) {
            ASSERT_EQ(selection->rows(c.kind).size(), 1);
            const RestoreSelection::Row row = selection->rows(c.kind).at(0);
            EXPECT_EQ(row.title, c.title);
            EXPECT_EQ(row.line1, c.line1);
            EXPECT_EQ(row.line2, c.line2);
            // Compared as the box keeps dates: whole milliseconds.
            const std::optional<QDateTime> date =
                c.date ? std::optional<QDateTime>(DateTimes::toQDateTime(*c.date)) : std::nullopt;
            EXPECT_EQ(row.date, date);
            EXPECT_FALSE(row.exists);
        }
    }
}

// The preview's cards fit the list's width from the first showing on, in an 800 x 600
// window as in a wide or a 400 px one: no sideways scroll bar, no card cut at its start.
TEST_F(RestoreRowsTest, ThePreviewsCardsFitTheListsWidth)
{
    DB db;
    for (int i = 0; i < 30; ++i) {
        RawWare w;
        w.wareId = QStringLiteral("w%1").arg(i);
        w.wareName = QStringLiteral("شیر کم‌چرب پاستوریزه یک لیتری شماره %1").arg(i);
        w.cost = 125000;
        db.wares.append(w);
    }
    const QString file = dir.filePath(QStringLiteral("cards.json"));
    writeFile(file, db.toJson().toUtf8());
    // Each size from the first showing on, and a window narrowed from 1280 to 800 with the
    // preview shown.
    for (const auto &[first, size] : QList<std::pair<QSize, QSize>>{{QSize(800, 600), QSize(800, 600)},
                                                                    {QSize(1280, 800), QSize(1280, 800)},
                                                                    {QSize(400, 800), QSize(400, 800)},
                                                                    {QSize(1280, 800), QSize(800, 600)}}) {
        SCOPED_TRACE(std::to_string(first.width()) + " then " + std::to_string(size.width()));
        // The screen opened empty, the file chosen with its button, as a person does: the
        // list is filled while its card first shows.
        auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), {}, first);
        ASSERT_NE(screen, nullptr);
        LoadBackupScreen::setFilePicker([file](QWidget *, auto answer) { answer(file); });
        walk::click(walk::find(QStringLiteral("انتخاب فایل"), screen));
        LoadBackupScreen::setFilePicker({});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy() && screen->model()->rowCount() == 30; }, 20000));
        testing_store::drainEvents();
        navigator(size);
        testing_store::drainEvents();
        QListView *list = screen->preview();
        ASSERT_TRUE(list->isVisible());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << "the cards scroll sideways";
        const int width = list->viewport()->width();
        for (int row = 0; row < 3; ++row) {
            const QRect card = list->visualRect(screen->model()->index(row));
            EXPECT_GE(card.left(), 0) << "card " << row << " cut at its start";
            EXPECT_LE(card.right(), width - 1) << "card " << row << " runs past the list";
            EXPECT_GE(card.width(), width - 2) << "card " << row << " does not take the list's width";
        }
        navigator().pop();
        testing_store::drainEvents();
    }
}

TEST_F(RestoreRowsTest, AnIdGivenTwiceHasOneChoiceAndStoredRowsAreMarked)
{
    DB db;
    for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}) {
        RawWare w;
        w.wareId = id;
        w.wareName = id;
        db.wares.append(w);
    }
    auto stored = std::make_shared<RawWare>(db.wares[1]);
    YurnBoxes::getRawWare().put("b", stored);

    RestoreSelection selection;
    preview(db, selection);
    const auto &rows = selection.rows(RestoreSelection::wares);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ((QList<bool>{rows.exists(0), rows.exists(1), rows.exists(2), rows.exists(3)}),
              (QList<bool>{false, true, false, false}));
    EXPECT_EQ(selection.chosenCount(RestoreSelection::wares), 4);

    // Unticking the second "a" unticks the first: one record, one choice.
    selection.setChosenAt(RestoreSelection::wares, 2, false);
    EXPECT_FALSE(selection.isChosenAt(RestoreSelection::wares, 0));
    EXPECT_FALSE(selection.isChosen(RestoreSelection::wares, QStringLiteral("a")));
    EXPECT_EQ(selection.chosenCount(RestoreSelection::wares), 2);
    const DB chosen = selection.chosenContainer();
    ASSERT_EQ(chosen.wares.size(), 2);
    EXPECT_EQ(chosen.wares[0].wareId, QStringLiteral("b"));
    EXPECT_EQ(chosen.wares[1].wareId, QStringLiteral("c"));

    // "only new" leaves out the stored one.
    selection.filterEnabled = true;
    selection.onlyNew = true;
    selection.applyFilter(RestoreSelection::wares);
    EXPECT_EQ(selection.chosenCount(RestoreSelection::wares), 3);
    EXPECT_FALSE(selection.isChosen(RestoreSelection::wares, QStringLiteral("b")));
}

namespace {

// A stored record changed after the backup was made, and one changed before, of each kind.

void setId(RawWare &r, const QString &id) { r.wareId = id; }
void setId(Item &r, const QString &id) { r.itemId = id; }
void setId(User &r, const QString &id) { r.userId = id; }
void setId(Bill &r, const QString &id) { r.billId = id; }
void setId(Order &r, const QString &id) { r.orderId = id; }
void setId(Payment &r, const QString &id) { r.paymentId = id; }
void setId(Note &r, const QString &id) { r.noteId = id; }
// The date each kind shows: its change date, or for the kinds without one their own date.
DateTime &dateOf(RawWare &r) { return r.modifiedDate; }
DateTime &dateOf(Item &r) { return r.modifiedDate; }
DateTime &dateOf(User &r) { return r.modifiedDate; }
DateTime &dateOf(Bill &r) { return r.modifiedDate ? *r.modifiedDate : r.modifiedDate.emplace(); }
DateTime &dateOf(Order &r) { return r.modifiedDate; }
DateTime &dateOf(Payment &r) { return r.deliveryDate; }
DateTime &dateOf(Note &r) { return r.registrationDate; }

struct NewerCase {
    const char *name;
    RestoreSelection::Kind kind;
    bool dated; // the kind carries a change date
    std::function<void(DB &, const QString &, const DateTime &)> add;
    std::function<void(const QString &, const DateTime &)> store;
    std::function<std::optional<qint64>(const QString &)> storedMicros;
};

template <class R>
NewerCase newerCase(const char *name, RestoreSelection::Kind kind, bool dated, yurn::Box<R> (*box)(),
                    std::function<QList<R> &(DB &)> list)
{
    return {name, kind, dated,
            [list](DB &db, const QString &id, const DateTime &when) {
                R r;
                setId(r, id);
                dateOf(r) = when;
                list(db).append(r);
            },
            [box](const QString &id, const DateTime &when) {
                auto r = std::make_shared<R>();
                setId(*r, id);
                dateOf(*r) = when;
                box().put(id.toStdString(), r);
            },
            [box](const QString &id) -> std::optional<qint64> {
                const auto r = box().get(id.toStdString());
                return r ? std::optional<qint64>(DateTimes::micros(dateOf(*r))) : std::nullopt;
            }};
}

QList<NewerCase> newerCases()
{
    using K = RestoreSelection;
    return {
        newerCase<RawWare>("ware", K::wares, true, &YurnBoxes::getRawWare, [](DB &db) -> QList<RawWare> & { return db.wares; }),
        newerCase<Item>("item", K::items, true, &YurnBoxes::getItem, [](DB &db) -> QList<Item> & { return db.items; }),
        newerCase<User>("customer", K::customers, true, &YurnBoxes::getCustomers,
                        [](DB &db) -> QList<User> & { return db.customers ? *db.customers : db.customers.emplace(); }),
        newerCase<Bill>("bill", K::bills, true, &YurnBoxes::getBills, [](DB &db) -> QList<Bill> & { return db.bills; }),
        newerCase<Order>("order", K::orders, true, &YurnBoxes::getOrders, [](DB &db) -> QList<Order> & { return db.orders; }),
        newerCase<Payment>("expense (no change date)", K::expenses, false, &YurnBoxes::getExpenses,
                           [](DB &db) -> QList<Payment> & { return db.expenses ? *db.expenses : db.expenses.emplace(); }),
        newerCase<Note>("note (no change date)", K::notes, false, &YurnBoxes::getNotes,
                        [](DB &db) -> QList<Note> & { return db.notes ? *db.notes : db.notes.emplace(); }),
    };
}

// A backup of each kind's records "newer", "older" and `third`, changed at kBackedUp; the
// store holds "newer" changed after it and "older" changed before.
DB newerAndOlder(const QList<NewerCase> &kinds, const QString &third)
{
    DB db;
    for (const NewerCase &c : kinds) {
        c.add(db, QStringLiteral("newer"), kBackedUp);
        c.add(db, QStringLiteral("older"), kBackedUp);
        c.add(db, third, kBackedUp);
        c.store(QStringLiteral("newer"), kChangedAfter);
        c.store(QStringLiteral("older"), kChangedBefore);
    }
    return db;
}

} // namespace

// Each kind with a change date marks and counts the stored records changed after the
// backup's copies, whether the store holds them decoded or in their stored bytes (as after
// a start); a restore that keeps them leaves them as stored and says how many, one that
// replaces them puts the backup's copies over them.
TEST_F(RestoreRowsTest, StoredRecordsNewerThanTheBackupsCopiesAreMarkedKeptOrReplaced)
{
    const QList<NewerCase> kinds = newerCases();
    const DB db = newerAndOlder(kinds, QStringLiteral("fresh"));
    const QString file = dir.filePath(QStringLiteral("newer.json"));
    writeFile(file, db.toJson().toUtf8());

    for (const bool inBytes : {false, true}) {
        SCOPED_TRACE(inBytes ? "stored in bytes" : "stored decoded");
        if (inBytes) {
            reopenBox(YurnBoxes::getRawWare(), YurnBoxes::wareDb);
            reopenBox(YurnBoxes::getItem(), YurnBoxes::itemDb);
            reopenBox(YurnBoxes::getCustomers(), YurnBoxes::customerDb);
            reopenBox(YurnBoxes::getBills(), YurnBoxes::billDb);
            reopenBox(YurnBoxes::getOrders(), YurnBoxes::orderDb);
            reopenBox(YurnBoxes::getExpenses(), YurnBoxes::expenseDb);
            reopenBox(YurnBoxes::getNotes(), YurnBoxes::noteDb);
        }
        RestoreSelection streamed;
        preview(db, streamed);
        RestoreSelection held;
        held.setBackup(db, DateTimes::micros(kBackedUp) / 1000, LoadBackupTools::markOf(anotherStoresArchive(db)));
        for (RestoreSelection *selection : {&streamed, &held}) {
            qint64 dated = 0;
            for (const NewerCase &c : kinds) {
                SCOPED_TRACE(c.name);
                const auto &rows = selection->rows(c.kind);
                ASSERT_EQ(rows.size(), 3);
                EXPECT_EQ((QList<bool>{rows.exists(0), rows.exists(1), rows.exists(2)}), (QList<bool>{true, true, false}));
                EXPECT_EQ((QList<bool>{rows.newer(0), rows.newer(1), rows.newer(2)}),
                          (QList<bool>{c.dated, false, false}));
                EXPECT_EQ(rows.at(0).newer, c.dated);
                EXPECT_EQ(selection->newerCount(c.kind), c.dated ? 1 : 0);
                dated += c.dated ? 1 : 0;
            }
            EXPECT_EQ(selection->newerChosenCount(), dated);
            // A record not chosen is not put over anything: not counted.
            selection->setChosen(RestoreSelection::orders, QStringLiteral("newer"), false);
            EXPECT_EQ(selection->newerChosenCount(), dated - 1);
            selection->setChosen(RestoreSelection::orders, QStringLiteral("newer"), true);
        }
    }

    // Kept: the newer stored copies stay, the rest is restored, and the count is told.
    RestoreSelection selection;
    preview(db, selection);
    QStringList told;
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType) {
        told << m << detail;
    });
    const auto kept = LoadBackupTools::finishRestore(nullptr, *selection.source(), selection.chooser(), {},
                                                     LoadBackupTools::Limits(), LoadBackupTools::NewerStored::keep);
    UserMessages::setDetailedSnackSink({});
    ASSERT_TRUE(kept.ok) << kept.error.toStdString();
    EXPECT_EQ(kept.keptNewer, 5);
    EXPECT_EQ(told, (QStringList{LoadBackupTools::restoreSuccess, LoadBackupTools::keptNewerText(5)}));
    for (const NewerCase &c : kinds) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.storedMicros(QStringLiteral("newer")), DateTimes::micros(c.dated ? kChangedAfter : kBackedUp));
        EXPECT_EQ(c.storedMicros(QStringLiteral("older")), DateTimes::micros(kBackedUp));
        EXPECT_EQ(c.storedMicros(QStringLiteral("fresh")), DateTimes::micros(kBackedUp));
    }

    // Replaced: the backup's copies go over them, nothing kept, nothing said of it.
    for (const NewerCase &c : kinds)
        c.store(QStringLiteral("newer"), kChangedAfter);
    told.clear();
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType) {
        told << m << detail;
    });
    const auto replaced = LoadBackupTools::finishRestore(nullptr, *selection.source(), selection.chooser(), {},
                                                         LoadBackupTools::Limits(), LoadBackupTools::NewerStored::replace);
    UserMessages::setDetailedSnackSink({});
    ASSERT_TRUE(replaced.ok) << replaced.error.toStdString();
    EXPECT_EQ(replaced.keptNewer, 0);
    EXPECT_EQ(told, (QStringList{LoadBackupTools::restoreSuccess, QString()}));
    for (const NewerCase &c : kinds)
        EXPECT_EQ(c.storedMicros(QStringLiteral("newer")), DateTimes::micros(kBackedUp)) << c.name;
}

// A plain container (or an archive without a mark) tells nothing of what changed since it
// was written, and its dates may come from a clock that ran ahead or behind: every stored
// record that differs from its copy is marked, whether its date is later or earlier.
TEST_F(RestoreRowsTest, APlainContainerMarksEveryStoredRecordThatDiffers)
{
    const QList<NewerCase> kinds = newerCases();
    const DB db = newerAndOlder(kinds, QStringLiteral("same"));
    for (const NewerCase &c : kinds)
        c.store(QStringLiteral("same"), kBackedUp);
    const QString file = dir.filePath(QStringLiteral("plain.json"));
    writeFile(file, db.toJson().toUtf8());
    RestoreSelection streamed;
    auto p = RestoreSelection::readPreview(file);
    ASSERT_TRUE(p->ok) << p->detail.toStdString();
    streamed.setPreview(std::move(*p));
    RestoreSelection held;
    held.setBackup(db);
    for (RestoreSelection *selection : {&streamed, &held}) {
        for (const NewerCase &c : kinds) {
            SCOPED_TRACE(c.name);
            const auto &rows = selection->rows(c.kind);
            ASSERT_EQ(rows.size(), 3);
            EXPECT_EQ((QList<bool>{rows.newer(0), rows.newer(1), rows.newer(2)}),
                      (QList<bool>{c.dated, c.dated, false}));
        }
    }
}

// A container held whole (a text read the thorough way) keeps them the same way.
TEST_F(RestoreRowsTest, AHeldContainerKeepsNewerStoredRecordsToo)
{
    const NewerCase order = newerCases()[4];
    DB db;
    order.add(db, QStringLiteral("newer"), kBackedUp);
    order.add(db, QStringLiteral("older"), kBackedUp);
    order.store(QStringLiteral("newer"), kChangedAfter);
    order.store(QStringLiteral("older"), kChangedBefore);
    const auto report =
        LoadBackupTools::finishRestore(nullptr, db, {}, anotherStoresArchive(db), LoadBackupTools::NewerStored::keep);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(report.keptNewer, 1);
    EXPECT_EQ(report.records, 1);
    EXPECT_EQ(order.storedMicros(QStringLiteral("newer")), DateTimes::micros(kChangedAfter));
    EXPECT_EQ(order.storedMicros(QStringLiteral("older")), DateTimes::micros(kBackedUp));
}

// A stock move (a bill, an order) changes a raw ware's quantity and leaves its change date
// as it was. A raw ware or an item stored with the backup's change date and another stock
// counts as changed since the backup: marked and counted, kept by a restore that keeps
// newer records and replaced by one that replaces them; one with the backup's stock is not.
// The same whether the store holds them decoded or in their stored bytes.
TEST_F(RestoreRowsTest, StockMovedSinceTheBackupCountsAsChangedSince)
{
    DB db;
    for (const QString &id : {QStringLiteral("moved"), QStringLiteral("still")}) {
        RawWare w;
        w.wareId = id;
        w.quantity = 3;
        w.modifiedDate = kBackedUp;
        db.wares.append(w);
        Item i;
        i.itemId = id;
        i.quantity = 3;
        i.modifiedDate = kBackedUp;
        db.items.append(i);
    }
    auto store = [&](double movedStock) {
        for (const RawWare &w : db.wares) {
            auto stored = std::make_shared<RawWare>(w);
            if (w.wareId == QStringLiteral("moved"))
                stored->quantity = movedStock;
            YurnBoxes::getRawWare().put(w.wareId.toStdString(), stored);
        }
        for (const Item &i : db.items) {
            auto stored = std::make_shared<Item>(i);
            if (i.itemId == QStringLiteral("moved"))
                stored->quantity = movedStock;
            YurnBoxes::getItem().put(i.itemId.toStdString(), stored);
        }
    };
    auto stocks = [] {
        return QList<double>{YurnBoxes::getRawWare().get("moved")->quantity, YurnBoxes::getRawWare().get("still")->quantity,
                             YurnBoxes::getItem().get("moved")->quantity, YurnBoxes::getItem().get("still")->quantity};
    };
    for (const bool inBytes : {false, true}) {
        SCOPED_TRACE(inBytes ? "stored in bytes" : "stored decoded");
        for (const auto answer : {LoadBackupTools::NewerStored::keep, LoadBackupTools::NewerStored::replace}) {
            const bool keep = answer == LoadBackupTools::NewerStored::keep;
            SCOPED_TRACE(keep ? "keep" : "replace");
            store(13.5);
            if (inBytes) {
                reopenBox(YurnBoxes::getRawWare(), YurnBoxes::wareDb);
                reopenBox(YurnBoxes::getItem(), YurnBoxes::itemDb);
            }
            RestoreSelection selection;
            preview(db, selection);
            for (const auto kind : {RestoreSelection::wares, RestoreSelection::items}) {
                const auto &rows = selection.rows(kind);
                ASSERT_EQ(rows.size(), 2);
                EXPECT_EQ((QList<bool>{rows.newer(0), rows.newer(1)}), (QList<bool>{true, false})) << int(kind);
            }
            EXPECT_EQ(selection.newerChosenCount(), 2);
            const auto report = LoadBackupTools::finishRestore(nullptr, *selection.source(), selection.chooser(), {},
                                                               LoadBackupTools::Limits(), answer);
            ASSERT_TRUE(report.ok) << report.error.toStdString();
            EXPECT_EQ(report.keptNewer, keep ? 2 : 0);
            EXPECT_EQ(stocks(), keep ? (QList<double>{13.5, 3, 13.5, 3}) : (QList<double>{3, 3, 3, 3}));
        }
    }
}

// A backup written after this copy of the store (two more orders since, restored over an
// earlier copy): the wares those orders moved differ in stock, and the backup's copies are
// the newer ones: not marked, not counted, replaced by a restore that keeps newer records.
// So is a ware whose latest move in the backup is a later version of an order the store
// holds (sugar: order o3 changed after this copy).
// A ware a stored bill moved after the backup was written is newer in the store; one whose
// stock differs by a move that no order or bill dates is asked about, as before. The same
// whether the backup was previewed as a stream or restored from a container held whole.
TEST_F(RestoreRowsTest, ALaterBackupOverAnEarlierCopyOfTheStoreHasTheNewerStock)
{
    const QStringList wares = {QStringLiteral("milk"), QStringLiteral("coffee"), QStringLiteral("tea"),
                               QStringLiteral("salt"), QStringLiteral("sugar")};
    auto ware = [](const QString &id, double stock) {
        RawWare w;
        w.wareId = id;
        w.wareName = id;
        w.quantity = stock;
        w.modifiedDate = kChangedBefore;
        w.createDate = kChangedBefore;
        return w;
    };
    auto order = [](const QString &id, const DateTime &when, const QStringList &moved) {
        Order o;
        o.orderId = id;
        o.orderDate = when;
        o.modifiedDate = when;
        Item line;
        line.itemId = QStringLiteral("latte");
        line.itemName = QStringLiteral("لاته");
        line.quantity = 1;
        for (const QString &wareId : moved) {
            RawWare ingredient;
            ingredient.wareId = wareId;
            ingredient.demand = 1;
            line.ingredients.append(ingredient);
        }
        o.items.append(line);
        return o;
    };
    auto bill = [](const QString &id, const DateTime &when, const QString &wareId) {
        Bill b;
        b.billId = id;
        b.modifiedDate = when;
        Purchase line;
        line.purchaseId = id + QStringLiteral("-line");
        line.wareId = wareId;
        line.quantity = 2;
        b.purchases.append(line);
        return b;
    };

    // The backup: order o2 after the copy the store holds moved milk, coffee and tea.
    DB db;
    const QList<double> backedUp = {7, 18, 10, 4, 2};
    for (int i = 0; i < wares.size(); ++i)
        db.wares.append(ware(wares[i], backedUp[i]));
    db.orders.append(order(QStringLiteral("o1"), kChangedBefore, {QStringLiteral("milk")}));
    db.orders.append(order(QStringLiteral("o2"), kBackedUp, {QStringLiteral("milk"), QStringLiteral("coffee"), QStringLiteral("tea")}));
    db.orders.append(order(QStringLiteral("o3"), kBackedUp, {QStringLiteral("sugar"), QStringLiteral("sugar")}));

    // The store: the earlier copy (o1 only), then a bill of tea after the backup; salt's
    // stock differs by a move nothing dates.
    const QList<double> inStore = {8, 19, 13, 6, 3};
    auto store = [&] {
        for (int i = 0; i < wares.size(); ++i)
            YurnBoxes::getRawWare().put(wares[i].toStdString(), std::make_shared<RawWare>(ware(wares[i], inStore[i])));
        YurnBoxes::getOrders().put("o1", std::make_shared<Order>(order(QStringLiteral("o1"), kChangedBefore, {QStringLiteral("milk")})));
        YurnBoxes::getOrders().put("o3", std::make_shared<Order>(order(QStringLiteral("o3"), kChangedBefore, {QStringLiteral("sugar")})));
        YurnBoxes::getOrders().deleteKey("o2");
        YurnBoxes::getBills().put("b9", std::make_shared<Bill>(bill(QStringLiteral("b9"), kChangedAfter, QStringLiteral("tea"))));
    };
    auto stocks = [&] {
        QList<double> out;
        for (const QString &id : wares)
            out << YurnBoxes::getRawWare().get(id.toStdString())->quantity;
        return out;
    };
    // Tea's stored stock is kept, and order 2, put back, takes its tea from it: the stock
    // agrees with the orders then stored.
    const QList<double> kept = {7, 18, 12, 6, 2};

    {
        SCOPED_TRACE("previewed");
        store();
        RestoreSelection selection;
        preview(db, selection);
        const auto &rows = selection.rows(RestoreSelection::wares);
        ASSERT_EQ(rows.size(), 5);
        QList<bool> marks;
        for (qsizetype i = 0; i < rows.size(); ++i)
            marks << rows.newer(i);
        EXPECT_EQ(marks, (QList<bool>{false, false, true, true, false}));
        EXPECT_EQ(selection.newerChosenCount(), 2);
        const auto report = LoadBackupTools::finishRestore(nullptr, *selection.source(), selection.chooser(), {},
                                                           LoadBackupTools::Limits(), LoadBackupTools::NewerStored::keep);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.keptNewer, 2);
        EXPECT_EQ(stocks(), kept);
        EXPECT_TRUE(YurnBoxes::getOrders().containsKey("o2"));
    }
    {
        SCOPED_TRACE("held whole");
        store();
        const auto report =
        LoadBackupTools::finishRestore(nullptr, db, {}, anotherStoresArchive(db), LoadBackupTools::NewerStored::keep);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.keptNewer, 2);
        EXPECT_EQ(stocks(), kept);
        EXPECT_TRUE(YurnBoxes::getOrders().containsKey("o2"));
    }
}

// The mark an archive carries in its data entry's comment reads back as written; any other
// text (damaged, hand-made, too long) tells no mark and leaves the moment as it reads.
TEST(ArchiveMarkText, AMarkReadsBackAndAnyOtherTextTellsNone)
{
    const QString a = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString b = QStringLiteral("fedcba9876543210fedcba9876543210");
    const StoreMarks::ArchiveMark mark{a, b, {b, a}, true};
    const QByteArray comment = BackupTools::takenAtComment(1748763000000, StoreMarks::text(mark));
    EXPECT_EQ(BackupTools::markOf(comment), mark);
    EXPECT_EQ(BackupTools::takenAtOf(comment), 1748763000000);
    const StoreMarks::ArchiveMark first{a, b, {}};
    EXPECT_EQ(BackupTools::markOf(BackupTools::takenAtComment(5, StoreMarks::text(first))), first);
    EXPECT_EQ(BackupTools::markOf(BackupTools::takenAtComment(5)), std::nullopt);
    EXPECT_EQ(BackupTools::takenAtOf(BackupTools::takenAtComment(5)), 5);

    QStringList many;
    for (int i = 0; i < 65; ++i)
        many << a;
    const struct {
        const char *name;
        QByteArray mark;
    } refused[] = {
        {"no store", "archive=" + b.toLatin1() + " before= whole=1"},
        {"no whole", "store=" + a.toLatin1() + " archive=" + b.toLatin1() + " before="},
        {"a short store", "store=0123 archive=" + b.toLatin1() + " before= whole=0"},
        {"capitals", "store=" + a.toUpper().toLatin1() + " archive=" + b.toLatin1() + " before= whole=0"},
        {"a damaged mark before",
         "store=" + a.toLatin1() + " archive=" + b.toLatin1() + " before=" + a.toLatin1() + ",x whole=0"},
        {"a field more", "store=" + a.toLatin1() + " archive=" + b.toLatin1() + " before= whole=1 more=1"},
        {"65 marks before",
         "store=" + a.toLatin1() + " archive=" + b.toLatin1() + " before=" + many.join(u',').toLatin1() + " whole=0"},
        {"nothing", ""},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        const QByteArray text = BackupTools::takenAtComment(7) + " " + r.mark;
        EXPECT_EQ(BackupTools::markOf(text), std::nullopt);
        EXPECT_EQ(BackupTools::takenAtOf(text), 7);
    }
}

// How a restore relates an archive's mark to the store's marks.
TEST(ArchiveMarkLineage, TheStoresMarksTellWhoWentOnFromWhom)
{
    const auto m = [](char c) { return QString(32, QLatin1Char(c)); };
    const StoreMarks::Ledger store{m('1'), {m('a'), m('b')}, {}};
    using K = StoreMarks::Lineage::Kind;
    const struct {
        const char *name;
        std::optional<StoreMarks::ArchiveMark> mark;
        std::optional<StoreMarks::Ledger> ledger;
        K kind;
    } cases[] = {
        {"the store wrote it", StoreMarks::ArchiveMark{m('1'), m('a'), {}}, store, K::storeWroteIt},
        {"written after the store's newest", StoreMarks::ArchiveMark{m('1'), m('c'), {m('a'), m('b')}}, store, K::storeIsOlder},
        {"apart", StoreMarks::ArchiveMark{m('1'), m('c'), {m('a')}}, store, K::apart},
        {"another store", StoreMarks::ArchiveMark{m('2'), m('a'), {}}, store, K::byDates},
        {"no mark", std::nullopt, store, K::unmarked},
        {"no mark, a store without marks", std::nullopt, std::nullopt, K::unmarked},
        {"a store without marks", StoreMarks::ArchiveMark{m('1'), m('a'), {}}, std::nullopt, K::byDates},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreMarks::Lineage(c.mark, c.ledger).kind(), c.kind);
    }
}
