// The backup and restore screens: the backup screen closed and with its filter drawer
// open, the restore screen on a sample backup (the load filter on, the stored records
// tinted), and a long restore part way through its merge.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QStandardPaths>

#include "main_window.h"
#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/server_models/db.h"
#include "navigator.h"
#include "screens/backup_screen/backup_screen.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "services/address.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Serves both screens of this area. The result is null when the current page holds a different
// screen, which lets each shot skip its steps instead of acting on the wrong type.
template <class Screen>
Screen *currentScreen(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

// Used by fill() to write the file and by the "restore" shot as its argument, so both agree on the
// place.
QString samplePath()
{
    return QDir(*Address::documentsDirectory()).filePath(QStringLiteral("vemko-cafe-sample-database.json"));
}

// A backup of many small orders, whose merge lasts long enough to be seen part way.
QString longSamplePath()
{
    return QDir(*Address::documentsDirectory()).filePath(QStringLiteral("vemko-cafe-two-years.json"));
}

// Writes the JSON by hand, piece by piece, so the whole text is never built in memory. WriteOnly
// truncates a file left by an earlier run; if the file can't be opened, nothing is written.
void writeLongSample()
{
    QFile f(longSamplePath());
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write("{\"orders\":[");
    for (int i = 0; i < 150000; ++i) {
        // The comma goes before each element except the first, because JSON allows none after the
        // last.
        if (i > 0)
            f.write(",");
        // arg() replaces both %1 marks with the same number: i = 7 gives orderId "long-7" and
        // billNumber 7, so the ids stay unique.
        f.write(QStringLiteral("{\"orderId\":\"long-%1\",\"billNumber\":%1}").arg(i).toUtf8());
    }
    f.write("]}");
}

// Tests the condition before the deadline, so a condition that already holds returns without
// processing events. It is tested once more at the end, so `done` must be cheap and free of side
// effects.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The restore of the long sample, with no record chosen (the store stays as it is),
// caught while its merge runs; the dialog is the picture.
QWidget *mergeUnderWay(MainWindow &w)
{
    auto *s = currentScreen<LoadBackupScreen>(w);
    // The screen must have finished its own work before the selection is touched; after a minute
    // of waiting the shot falls back to the window.
    if (!s || !waitUntil([s] { return !s->isBusy(); }, 60000))
        return nullptr;
    s->setFilterEnabled(true);
    s->showKind(RestoreSelection::orders);
    s->toggleSelectAll(false);
    if (!s->loadBackup())
        return nullptr;
    // Searched for only after loadBackup() has returned true, and only among the descendants of
    // the main window.
    auto *dialog = w.findChild<QProgressDialog *>(QStringLiteral("restoreProgress"));
    if (!dialog)
        return nullptr;
    // Kept for the picture should the merge end before it is taken.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Integer division: with a maximum of 100 the wait ends at 34. The result is ignored, so after
    // a minute the dialog is captured at whatever value it has. The wait processes events, during
    // which the dialog may close, and the lambda reads it throughout; deletion on close therefore
    // has to be off beforehand.
    waitUntil([dialog] { return dialog->value() > dialog->maximum() / 3; }, 60000);
    return dialog;
}

RawWare ware(const QString &id, const QString &name, double cost, const QString &category)
{
    RawWare w;
    w.wareId = id;
    w.wareName = name;
    w.cost = cost;
    w.category = category;
    return w;
}

void fill()
{
    const QList<RawWare> stored = {ware(QStringLiteral("w1"), QStringLiteral("شیر"), 45000, QStringLiteral("لبنیات")),
                                   ware(QStringLiteral("w2"), QStringLiteral("قهوه اسپرسو"), 820000, QStringLiteral("قهوه"))};
    // Each stored record is its own copy, so changing the backup's list below can't reach the
    // store.
    for (const RawWare &w : stored)
        YurnBoxes::getRawWare().put(w.wareId.toStdString(), std::make_shared<RawWare>(w));
    for (const auto &[id, name, category] : QList<std::tuple<QString, QString, QString>>{
             {QStringLiteral("s1"), QStringLiteral("لاته"), QStringLiteral("نوشیدنی گرم")},
             {QStringLiteral("s2"), QStringLiteral("کیک شکلاتی"), QStringLiteral("کیک")}}) {
        auto item = std::make_shared<Item>();
        item->itemId = id;
        item->itemName = name;
        item->category = category;
        YurnBoxes::getItem().put(id.toStdString(), item);
    }

    DB db;
    // Starts as a copy of the stored wares and then departs from it: w1 costs 48000 here against
    // 45000 in the store, w2 is the same in both, and w3 and w4 are only in the backup. Writing
    // through db.wares[0] detaches the shared list, so `stored` keeps its own price.
    db.wares = stored;
    db.wares[0].cost = 48000;
    db.wares << ware(QStringLiteral("w3"), QStringLiteral("شکر"), 30000, QStringLiteral("خشکبار"))
             << ware(QStringLiteral("w4"), QStringLiteral("پودر کاکائو"), 260000, QStringLiteral("خشکبار"));
    Order order;
    order.orderId = QStringLiteral("o1");
    order.billNumber = 12;
    db.orders = {order};
    QFile f(samplePath());
    if (f.open(QIODevice::WriteOnly))
        f.write(db.toJson().toUtf8());
    writeLongSample();
}

// Building the list only computes the file paths; the files themselves are written by fill().
ShotArea backupShots{[](QList<Shot> &shots) {
                         shots << Shot{QStringLiteral("backup"), QStringLiteral("backup-screen"), {}};
                         shots << Shot{QStringLiteral("backup-filters"), QStringLiteral("backup-screen"),
                                       [](MainWindow &w) -> QWidget * {
                                           if (auto *s = currentScreen<BackupScreen>(w)) {
                                               s->setFiltersOpen(true);
                                               // click() acts as a user's press and emits
                                               // clicked(), which setChecked() would not do.
                                               if (auto *c = s->findChild<QCheckBox *>(QStringLiteral("categoryFilter")))
                                                   c->click();
                                           }
                                           return nullptr;
                                       }};
                         shots << Shot{QStringLiteral("restore-empty"), QStringLiteral("load-backup-screen"), {}};
                         Shot restore{QStringLiteral("restore"), QStringLiteral("load-backup-screen"),
                                      [](MainWindow &w) -> QWidget * {
                                          if (auto *s = currentScreen<LoadBackupScreen>(w))
                                              s->setFilterEnabled(true);
                                          return nullptr;
                                      }};
                         // Set by name because argument is the last field of Shot, behind the
                         // optional `after`, which this shot leaves empty.
                         restore.argument = samplePath();
                         shots << restore;
                         Shot merging{QStringLiteral("restore-progress"), QStringLiteral("load-backup-screen"), &mergeUnderWay};
                         merging.argument = longSamplePath();
                         shots << merging;
                     },
                     &fill};

} // namespace
