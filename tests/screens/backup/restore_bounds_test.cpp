// Archives edited or damaged by hand. A record holding what no editor takes (a stock of
// 1e308, a quantity of −3, a year 99999) is left out of the restore, named with its field
// and counted in what the restore tells, so no list shows "NaN" and every later backup
// still writes; a record the store holds already that has no JSON text is named by the
// backup that meets it. A damaged archive is refused for its damage, whatever its size.
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>

#include <cmath>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "constants/bidi_text.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/yurn_boxes.h"
#include "window_input.h"

using namespace backup_test;

namespace {

class RestoreBoundsTest : public shell_test::ShellTest {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // A data-only archive whose data entry is `text`.
    QString archiveOf(const QString &name, const QByteArray &text)
    {
        writeArchive(path(name), {{"data-file.qsv", text}});
        return path(name);
    }

    // The snacks with their details (the line under the title).
    QStringList details;
    void keepDetails()
    {
        UserMessages::setDetailedSnackSink([this](QObject *, const QString &m, const QString &detail, SnackType t) {
            snacks.append({m, t});
            details << detail;
        });
    }
    void TearDown() override
    {
        UserMessages::setDetailedSnackSink({});
        shell_test::ShellTest::TearDown();
    }

    // Whether a data-only backup of the store as it is now is written.
    QString backUp()
    {
        const QString folder = path(QStringLiteral("after"));
        QDir().mkpath(folder);
        const auto r = BackupTools(true, QStringLiteral("after"), false)
                           .writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder);
        return r.path ? QString() : r.error;
    }

    QObject context;
};

Item menuLine(const QString &name, double quantity, double sale)
{
    Item i;
    i.itemId = QStringLiteral("line-") + name;
    i.itemName = name;
    i.quantity = quantity;
    i.sale = sale;
    return i;
}

// A container of records each out of bounds in one field, beside one good record of each
// kind; the marked numbers and dates are put in by hand into its text, as a person editing
// the archive would.
struct HandEdited {
    QByteArray text;
    QStringList refusedIds;
    QStringList keptIds;
    QStringList named; // what the restore's message names: the record, then its field
};

HandEdited handEdited()
{
    DB db;
    HandEdited h;
    const auto ware = [&](const QString &id, double stock, bool kept) {
        RawWare w;
        w.wareId = id;
        w.wareName = id;
        w.quantity = stock;
        db.wares.append(w);
        (kept ? h.keptIds : h.refusedIds) << id;
    };
    ware(QStringLiteral("w-huge"), 1e308, false);
    ware(QStringLiteral("w-minus"), -1e308, false);
    ware(QStringLiteral("w-300"), 1e300, false);
    ware(QStringLiteral("w-ok"), 12, true);
    h.named << QStringLiteral("کالای «") + BidiText::isolate(QStringLiteral("w-huge")) + QStringLiteral("»: «موجودی»");

    Item cheap = menuLine(QStringLiteral("i-minus"), 1, -5);
    Item tea = menuLine(QStringLiteral("i-ok"), 1, 30000);
    db.items = {cheap, tea};
    h.refusedIds << cheap.itemId;
    h.keptIds << tea.itemId;

    const auto order = [&](std::int64_t number, const Item &line, bool kept) -> Order & {
        Order o;
        o.orderId = QStringLiteral("o-%1").arg(number);
        o.billNumber = number;
        o.items = {line};
        db.orders.append(o);
        (kept ? h.keptIds : h.refusedIds) << o.orderId;
        return db.orders.last();
    };
    order(101, menuLine(QStringLiteral("Tea"), -3, 30000), false);
    h.named << QStringLiteral("سفارش شماره ۱۰۱: «مقدار» سطر ۱");
    order(102, menuLine(QStringLiteral("Tea"), 1e308, 30000), false);
    order(103, menuLine(QStringLiteral("Tea"), 1, 1e300), false);
    order(104, menuLine(QStringLiteral("Tea"), 1, 30000), false).payments = {[] {
        Payment p;
        p.paymentId = QStringLiteral("pay-104");
        p.amount = 1e300;
        p.method = PayMethod::cash;
        return p;
    }()};
    order(105, menuLine(QStringLiteral("Tea"), 1, 30000), false).orderDate = DateTimes::local(2011, 1, 11, 11, 11, 11);
    h.named << QStringLiteral("سفارش شماره ۱۰۵: «تاریخ فاکتور»");
    order(106, menuLine(QStringLiteral("Tea"), 1, 30000), false).orderDate = DateTimes::local(2012, 2, 12, 12, 12, 12);
    order(107, menuLine(QStringLiteral("Tea"), 1, 30000), false).tableNumber = -5;
    h.named << QStringLiteral("سفارش شماره ۱۰۷: «شماره میز»");
    order(108, menuLine(QStringLiteral("Tea"), 2, 30000), true);

    QList<Payment> expenses;
    for (const auto &[id, amount] : {std::pair{QStringLiteral("e-huge"), 1e308}, std::pair{QStringLiteral("e-ok"), 5000.0}}) {
        Payment e;
        e.paymentId = id;
        e.description = id;
        e.amount = amount;
        expenses.append(e);
        (amount > 1e15 ? h.refusedIds : h.keptIds) << id;
    }
    db.expenses = expenses;

    for (const auto &[id, quantity] : {std::pair{QStringLiteral("b-huge"), 123456789.5}, std::pair{QStringLiteral("b-ok"), 3.0}}) {
        Bill b;
        b.billId = id;
        b.billNumber = id == QStringLiteral("b-huge") ? 7 : 8;
        Purchase p;
        p.purchaseId = id + QStringLiteral("-line");
        p.wareName = QStringLiteral("Milk");
        p.price = 1000;
        p.quantity = quantity;
        b.purchases = {p};
        db.bills.append(b);
        (quantity > 1e6 ? h.refusedIds : h.keptIds) << id;
    }
    h.named << QStringLiteral("فاکتور شماره ۷: «مقدار» سطر ۱");

    QString text = db.toJson();
    // What no editor writes, put in by hand.
    const auto edit = [&text](const QString &from, const QString &to) {
        EXPECT_EQ(text.count(from), 1) << from.toStdString();
        text.replace(from, to);
    };
    edit(QStringLiteral("2011-01-11T11:11:11.000"), QStringLiteral("99999-01-11T11:11:11.000"));
    edit(QStringLiteral("2012-02-12T12:12:12.000"), QStringLiteral("0001-02-12T12:12:12.000"));
    edit(QStringLiteral("\"quantity\":123456789.5"), QStringLiteral("\"quantity\":1e308"));
    h.text = text.toUtf8();
    return h;
}

} // namespace

// Restored with "replace" by both ways a restore merges (the screen's streamed merge, and
// a container read whole): every record out of bounds is left out and named by its field,
// the rest is restored, and a backup of the store still writes.
TEST_F(RestoreBoundsTest, RecordsOutOfBoundsAreLeftOutNamedAndCounted)
{
    keepDetails();
    const HandEdited h = handEdited();
    const QString archive = archiveOf(QStringLiteral("edited.vcqsv"), h.text);
    for (const bool streamed : {true, false}) {
        SCOPED_TRACE(streamed ? "streamed" : "read whole");
        YurnBoxes::getOrders().clear();
        YurnBoxes::getBills().clear();
        YurnBoxes::getRawWare().clear();
        YurnBoxes::getItem().clear();
        YurnBoxes::getExpenses().clear();
        snacks.clear();
        details.clear();
        LoadBackupTools::RestoreReport report;
        if (streamed) {
            const auto preview = RestoreSelection::readPreview(archive);
            ASSERT_TRUE(preview->ok) << preview->detail.toStdString();
            RestoreSelection selection;
            selection.setPreview(std::move(*preview));
            report = LoadBackupTools::finishRestore(&context, *selection.source(), selection.chooser(), {});
        } else {
            const auto read = LoadBackupTools::read(archive);
            ASSERT_TRUE(read.db.has_value()) << read.detail.toStdString();
            report = LoadBackupTools::restoreSelectedItems(&context, *read.db, archive);
        }
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.outOfBounds, h.refusedIds.size());
        EXPECT_EQ(report.records, h.keptIds.size());
        const auto stored = [](const QString &id) {
            const std::string key = id.toStdString();
            return YurnBoxes::getOrders().containsKey(key) || YurnBoxes::getBills().containsKey(key)
                   || YurnBoxes::getRawWare().containsKey(key) || YurnBoxes::getItem().containsKey(key)
                   || YurnBoxes::getExpenses().containsKey(key);
        };
        for (const QString &id : h.refusedIds)
            EXPECT_FALSE(stored(id)) << id.toStdString();
        for (const QString &id : h.keptIds)
            EXPECT_TRUE(stored(id)) << id.toStdString();
        // Told as a warning that counts them, with each named under it.
        ASSERT_EQ(snacks.size(), 1);
        EXPECT_EQ(snacks.last().type, SnackType::warning);
        EXPECT_EQ(snacks.last().message, LoadBackupTools::restoredWithOutOfBounds(int(h.refusedIds.size())));
        ASSERT_EQ(details.size(), 1);
        for (const QString &named : h.named)
            EXPECT_TRUE(details.last().contains(named)) << named.toStdString() << "\n" << details.last().toStdString();
        // What the history and the analytics add is a number again, and a backup writes.
        for (const auto &stored : YurnBoxes::getOrders().values())
            EXPECT_TRUE(std::isfinite(OrderTools::owed(stored->payable(), stored->paymentSum())));
        EXPECT_EQ(backUp(), QString());
    }
}

// A record the store holds already with a number that has no JSON text (a bill line of
// quantity 1e308 prices to infinity): the backup stops, and what it tells names the bill.
TEST_F(RestoreBoundsTest, ABackupThatMeetsARecordItCannotWriteNamesIt)
{
    keepDetails();
    auto bill = std::make_shared<Bill>();
    bill->billId = QStringLiteral("bill-of-1e308");
    bill->billNumber = 7;
    Purchase p;
    p.wareName = QStringLiteral("Milk");
    p.price = 1000;
    p.quantity = 1e308;
    bill->purchases = {p};
    YurnBoxes::getBills().put(bill->billId.toStdString(), bill);
    for (int i = 0; i < 300; ++i) { // more runs of records than one
        auto good = std::make_shared<Bill>();
        good->billId = QStringLiteral("good-%1").arg(i);
        good->billNumber = 100 + i;
        YurnBoxes::getBills().put(good->billId.toStdString(), good);
    }
    const QString folder = path(QStringLiteral("backups"));
    QDir().mkpath(folder);
    const auto result = BackupTools(true, QStringLiteral("named"), false)
                            .writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder);
    ASSERT_FALSE(result.path.has_value());
    EXPECT_TRUE(result.textFailed);
    EXPECT_TRUE(result.reason.startsWith(QStringLiteral("فاکتور شماره ۷ "))) << result.reason.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("not finite"))) << result.error.toStdString();
    // The person reads it under the backup's failure.
    EXPECT_FALSE(BackupTools::report(result, &context).has_value());
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details.last(), result.reason);
    EXPECT_EQ(snacks.last().type, SnackType::error);
}

namespace {

// The store of a cafe whose archive is large: its text far above what is read whole.
QByteArray storeText(int orders)
{
    DB db;
    for (int i = 0; i < orders; ++i) {
        Order o;
        o.orderId = QStringLiteral("order-%1").arg(i);
        o.billNumber = i + 1;
        o.description = i == orders / 2 ? QStringLiteral("MARK") : QStringLiteral("order %1").arg(i);
        o.items = {menuLine(QStringLiteral("Cake %1").arg(i % 50), 1 + i % 3, 45000)};
        db.orders.append(o);
    }
    return db.toJson().toUtf8();
}

// The offset of the central directory's first entry in a one-entry archive.
qsizetype centralEntry(const QByteArray &zip) { return zip.lastIndexOf(QByteArrayLiteral("PK\x01\x02")); }

} // namespace

// One byte flipped in the data, a damaged directory, a NaN or Infinity token, a text cut
// in half or with a junk tail: refused for that damage, in a large archive (its text over
// what is read whole) as in a small one, by the read, the preview and the restore screen.
TEST_F(RestoreBoundsTest, ADamagedArchiveIsRefusedForItsDamageWhateverItsSize)
{
    using Kind = JsonGuard::Damage::Kind;
    const QByteArray text = storeText(2000);
    const QString good = archiveOf(QStringLiteral("good.vcqsv"), text);
    const QByteArray zip = readFile(good);
    const QByteArray mark = QByteArrayLiteral("\"description\":\"MARK\"");
    ASSERT_EQ(text.count(mark), 1);
    const auto withMark = [&](const char *value) {
        QByteArray t = text;
        return t.replace(mark, QByteArray("\"description\":") + value);
    };
    struct Case {
        const char *name;
        QByteArray archive; // the file's bytes
        QString error;
        QString damage;
    };
    const auto damage = [](Kind kind) { return LoadBackupTools::damageText({.kind = kind}); };
    const auto zipOf = [&](const QByteArray &data) {
        writeArchive(path(QStringLiteral("made.vcqsv")), {{"data-file.qsv", data}});
        return readFile(path(QStringLiteral("made.vcqsv")));
    };
    QByteArray flipped = zip;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
    QByteArray directory = zip;
    const qsizetype entry = centralEntry(directory);
    ASSERT_GT(entry, 0);
    directory[entry + 16] = char(directory[entry + 16] ^ 0xff); // the entry's CRC-32
    // A stretch of a stored entry written over with brackets: its text reads as nested too
    // deep long before the entry's checksum is reached, and the checksum is what tells.
    QByteArray deep = [&] {
        writeArchive(path(QStringLiteral("stored.vcqsv")), {{"data-file.qsv", text, false, false, true}});
        return readFile(path(QStringLiteral("stored.vcqsv")));
    }();
    const qsizetype at = deep.indexOf(mark);
    [&] { ASSERT_GT(at, 0); }();
    deep.replace(at, 400, QByteArray(400, '['));
    const QList<Case> cases{
        {"a byte flipped in the data", flipped, LoadBackupTools::damagedArchive, LoadBackupTools::damagedData},
        {"a stretch of the data written over with brackets", deep, LoadBackupTools::damagedArchive, LoadBackupTools::damagedData},
        {"the directory's checksum", directory, LoadBackupTools::damagedArchive, LoadBackupTools::damagedData},
        {"NaN", zipOf(withMark("NaN")), LoadBackupTools::notAContainer, damage(Kind::notFinite)},
        {"Infinity", zipOf(withMark("Infinity")), LoadBackupTools::notAContainer, damage(Kind::notFinite)},
        {"-Infinity", zipOf(withMark("-Infinity")), LoadBackupTools::notAContainer, damage(Kind::notFinite)},
        {"cut in half", zipOf(text.left(text.size() / 2)), LoadBackupTools::notAContainer, damage(Kind::cut)},
        {"a junk tail", zipOf(text + "}junk"), LoadBackupTools::notAContainer, damage(Kind::tail)},
    };
    LoadBackupTools::Limits large;
    large.maxData = text.size() / 8; // the text is eight times what is read whole
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("damaged.vcqsv"));
        writeFile(file, c.archive);
        for (const LoadBackupTools::Limits &limits : {large, LoadBackupTools::Limits()}) {
            SCOPED_TRACE(limits.maxData == large.maxData ? "large" : "small");
            const auto read = LoadBackupTools::read(file, limits);
            EXPECT_FALSE(read.db.has_value());
            EXPECT_EQ(read.error, c.error) << read.detail.toStdString();
            EXPECT_EQ(read.damage, c.damage) << read.detail.toStdString();
            const auto preview = RestoreSelection::readPreview(file, limits);
            EXPECT_FALSE(preview->ok);
            EXPECT_EQ(preview->error, c.error);
            EXPECT_EQ(preview->damage, c.damage);
        }
        auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), file);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(walk::waitFor([&] { return !screen->isBusy(); }, 30000));
        EXPECT_EQ(screen->readError(), c.error + QStringLiteral("؛ ") + c.damage);
        auto *shown = screen->findChild<QLabel *>(QStringLiteral("readError"));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text().contains(c.damage));
        nav.reset();
    }
    // Well formed but over what is read whole, and not the form the streamed read takes:
    // too large, as before.
    writeFile(path(QStringLiteral("odd.vcqsv")), zipOf("{\"unknown\":[" + text + "]}"));
    EXPECT_EQ(LoadBackupTools::read(path(QStringLiteral("odd.vcqsv")), large).error, LoadBackupTools::tooLarge);
}

// The preview of an order reads what it owes, as the history's card reads it, not its
// lines before their discount; a bill's too. A kind the file holds none of shows its
// panel, which says so.
TEST_F(RestoreBoundsTest, ThePreviewReadsWhatIsOwedAndSaysWhenAKindIsEmpty)
{
    DB db;
    Order o;
    o.orderId = QStringLiteral("cake-order");
    o.billNumber = 12;
    Item cake = menuLine(QStringLiteral("Cake"), 1, 45000);
    cake.discount = 7.25;
    o.items = {cake};
    db.orders = {o};
    Bill b;
    b.billId = QStringLiteral("milk-bill");
    b.billNumber = 4;
    Purchase p;
    p.wareName = QStringLiteral("Milk");
    p.price = 1000;
    p.quantity = 3;
    p.discount = 7.25;
    b.purchases = {p};
    db.bills = {b};
    const QString archive = archiveOf(QStringLiteral("owed.vcqsv"), db.toJson().toUtf8());

    auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), archive);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return !screen->isBusy(); }, 30000));
    ASSERT_TRUE(screen->selection().hasBackup()) << screen->readError().toStdString();
    const auto rowOf = [&](RestoreSelection::Kind kind) {
        QTabBar *tabs = screen->tabs();
        walk::click(tabs, Qt::LeftButton, tabs->tabRect(kind).center());
        EXPECT_EQ(screen->currentKind(), kind);
        return screen->model()->rowCount() == 1 ? screen->model()->index(0) : QModelIndex();
    };
    const double orderOwed = OrderTools::owed(o.payable(), o.paymentSum());
    EXPECT_EQ(OrderTools::money(orderOwed), OrderTools::money(41738)); // 45,000 less 7.25%, in whole rials
    const QModelIndex orderRow = rowOf(RestoreSelection::orders);
    ASSERT_TRUE(orderRow.isValid());
    EXPECT_EQ(orderRow.data(RestorePreviewModel::line2Role).toString(), QStringLiteral("مبلغ : ") + utils::addSeparator(orderOwed));
    const QModelIndex billRow = rowOf(RestoreSelection::bills);
    ASSERT_TRUE(billRow.isValid());
    EXPECT_EQ(billRow.data(RestorePreviewModel::line2Role).toString(), QStringLiteral("مبلغ: ") + utils::addSeparator(b.owed()));

    // The notes' tab: none in the file.
    rowOf(RestoreSelection::notes);
    EXPECT_EQ(screen->model()->rowCount(), 0);
    EXPECT_TRUE(screen->previewCard()->isVisible());
    auto *empty = screen->findChild<QLabel *>(QStringLiteral("previewEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), LoadBackupScreen::emptyKindText(RestoreSelection::notes));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("previewCount"))->isVisible());
    // Back on a kind it holds, the list again.
    rowOf(RestoreSelection::orders);
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("previewList"))->isVisible());
}
