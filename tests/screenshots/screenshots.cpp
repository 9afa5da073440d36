// Renders the shell's screens offscreen, at a desktop and a narrow size, into PNG
// files, over a store in a temporary folder filled with a little sample data, so that
// their look can be judged without running the program by hand. Exits with 1 when a
// picture could not be written, shows one flat colour (a screen that drew nothing) or
// a screen would not narrow to the window's width, or when a scrolling area scrolls
// sideways in the narrow window; the test suite runs it so.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>

#include "app_setup.h"
#include "common/time/clock.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/notification_dialog.h"
#include "constants/start_up.h"
#include "main_window.h"
#include "models/bug.h"
#include "models/note.h"
#include "models/notice.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "models/register_adapters.h"
#include "models/shop.h"
#include "models/user.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "registry/yurn.h"
#include "screens/home_screen/home_screen.h"
#include "screens/note_list_screen/add_task_panel.h"
#include "screens/note_list_screen/note_list_screen.h"
#include "screens/side_bar/notification_screen/notice_screen.h"
#include "screens/splash_screen/splash_screen.h"
#include "services/address.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Handles events for the given time instead of sleeping, so that timers, layouts and painting go
// on. Deferred deletions are sent by hand because processEvents() does not deliver them outside a
// running event loop.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Needs the store opened by the start-up. The records are chosen so that the screens have
// different states to show, and some shots rely on the keys used here.
void fillSampleData()
{
    auto shop = std::make_shared<Shop>();
    shop->shopName = QStringLiteral("کافه رودو");
    shop->appType = QStringLiteral("main");
    // Key 0 is where loginDeniedCashier() later looks for the shop, and it dereferences the result
    // without a check, so this record must be there first.
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    AppProviders::user().getData(*shop);

    const QDateTime now = Clock::now();
    const QList<QPair<QString, QString>> notes = {
        {QStringLiteral("سفارش شیر از پخش"), QStringLiteral("دو کارتن شیر پرچرب برای فردا صبح")},
        {QStringLiteral("تمیز کردن دستگاه قهوه"), QStringLiteral("رسوب‌گیری هفتگی")},
    };
    for (int i = 0; i < notes.size(); ++i) {
        auto note = std::make_shared<Note>();
        note->title = notes[i].first;
        note->subTitle = notes[i].second;
        // The first note is due in ten minutes (600 s) and the second was due two days ago, so the
        // list holds one coming and one overdue note. Both were registered three days ago, before
        // either deadline.
        note->deadline = DateTimes::fromQDateTime(now.addSecs(i == 0 ? 600 : -86400 * 2));
        note->registrationDate = DateTimes::fromQDateTime(now.addSecs(-86400 * 3));
        note->noteId = newRecordId();
        YurnBoxes::getNotes().put(note->noteId->toStdString(), note);
    }
    auto ware = std::make_shared<RawWare>();
    ware->wareName = QStringLiteral("دانه قهوه اسپرسو");
    // The quantity of 2 is below the warning level of 5, so this ware is one that is running low.
    ware->quantity = 2;
    ware->warningQuantity = 5;
    ware->wareId = newRecordId();
    YurnBoxes::getRawWare().put(ware->wareId.toStdString(), ware);

    const QList<QPair<QString, QString>> notices = {
        {QStringLiteral("نسخه جدید برنامه"), QStringLiteral("در نسخه جدید چاپ فاکتور سریع‌تر شده است.")},
        {QStringLiteral("آموزش پشتیبان‌گیری"), QStringLiteral("با روشن کردن پشتیبان خودکار، هنگام خروج از برنامه نسخه‌ای از داده‌ها ذخیره می‌شود.")},
    };
    for (int i = 0; i < notices.size(); ++i) {
        auto notice = std::make_shared<Notice>();
        notice->title = notices[i].first;
        notice->content = notices[i].second;
        // The ids become "1" and "2"; the notice-detail shot opens its notice by the id "1".
        notice->noticeId = QString::number(i + 1);
        // Only the second notice is marked as seen, so the list has both an unread and a read one.
        notice->seen = i == 1;
        YurnBoxes::getNotice().put(notice->noticeId.toStdString(), notice);
    }
    auto bug = std::make_shared<Bug>();
    bug->title = QStringLiteral("OrderTools - saveOrder error");
    bug->errorText = QStringLiteral("YurnError: Box has already been closed.");
    bug->bugId = newRecordId();
    YurnBoxes::getBugs().put(bug->bugId.toStdString(), bug);
}


// A cashier whose role denies the analytics section, logged in.
void loginDeniedCashier()
{
    // Works on a copy of the stored shop, so the stored object changes only through the put()
    // below.
    auto shop = std::make_shared<Shop>(*YurnBoxes::getShopInfo().get(std::int64_t(0)));
    // The role's name has to equal the `userType` given to the user below, as that is what ties
    // the user to the routes listed here.
    shop->userTypes = QList<QVariantMap>{{{QStringLiteral("name"), QStringLiteral("cashier")},
                                          {QStringLiteral("routes"), QVariantList{QStringLiteral("/analytics-screen")}}}};
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    auto cashier = std::make_shared<User>();
    cashier->name = QStringLiteral("سارا");
    cashier->userType = QStringLiteral("cashier");
    cashier->userId = QStringLiteral("cashier");
    YurnBoxes::getUsers().put(cashier->userId.toStdString(), cashier);
    AppProviders::user().setUser(*cashier);
}

// Undoes the login for the shots that follow: no current user, and no user left in the box. The
// role list stays in the shop record, where the next login writes the same list again.
void logoutCashier()
{
    AppProviders::user().setUser(std::nullopt);
    YurnBoxes::getUsers().clear();
}

// A picture of one colour is a screen that drew nothing (or only its background).
bool isFlat(const QImage &image)
{
    // An empty picture counts as flat, so a grab that gave nothing is reported too.
    if (image.isNull())
        return true;
    // In this format each pixel is one 32-bit value, which lets the loop below read a whole line
    // as an array of QRgb.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

template <class Screen>
Screen *screenOf(MainWindow &w)
{
    // Gives null when no page is open or when the page holds a screen of another class, so the
    // shots check the result before using it.
    RoutePage *page = w.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

} // namespace

// Starts the program over a temporary store, builds the list of shots, narrows it by the
// environment variables and renders each remaining shot at each size. Returns 0 when all went
// well, 1 when the start-up or a picture failed, and 2 when a variable could not be understood.
int main(int argc, char **argv)
{
    // The platform is read when the QApplication is created, so it has to be set before that. One
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);

    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VR_SCREENSHOT_DIR);
    QDir().mkpath(outDir);

    QTemporaryDir store;
    // The folders are redirected before the start-up runs, so that the store is created in the
    // temporary folder and not among the user's documents.
    Address::setBaseFolders(Address::BaseFolders{store.filePath(QStringLiteral("documents")),
                                                 store.filePath(QStringLiteral("downloads"))});
    StartUp startUp;
    startUp.setAdapterRegistration([] {
        yurn::Yurn::instance().resetAdapters();
        RecordAdapters::registerAllAdapters();
    });
    if (!startUp.run()) {
        QTextStream(stderr) << "start-up failed: " << startUp.stopMessageEnglish() << '\n';
        return 1;
    }
    fillSampleData();
    SplashScreen::setDelayMs(60 * 60 * 1000); // stay on the splash while it is captured

    // Each shot gives a file name, a route and optionally two functions. The first runs once the
    // route is open and returns the widget to capture, or null for the whole window; the second
    // runs after the capture and undoes what the shot changed in shared state.
    QList<Shot> shots = {
        {QStringLiteral("splash"), QStringLiteral("/splash-screen"), {}},
        {QStringLiteral("home"), QStringLiteral("/home-screen"), {}},
        {QStringLiteral("home-side-bar"), QStringLiteral("/home-screen"),
         [](MainWindow &w) -> QWidget * {
             if (auto *home = screenOf<HomeScreen>(w))
                 home->openSideBar();
             return nullptr;
         }},
        {QStringLiteral("home-analytics"), QStringLiteral("/home-screen"),
         [](MainWindow &w) -> QWidget * {
             if (auto *home = screenOf<HomeScreen>(w))
                 home->onTapFunction(5);
             return nullptr;
         }},
        {QStringLiteral("home-denied"), QStringLiteral("/home-screen"),
         [](MainWindow &w) -> QWidget * {
             // The login comes before the tap, so that the tap on index 5, the same as in the
             // analytics shot, meets a user who is denied that section.
             loginDeniedCashier();
             if (auto *home = screenOf<HomeScreen>(w))
                 home->onTapFunction(5);
             return nullptr;
         },
         &logoutCashier},
        {QStringLiteral("active-user"), QStringLiteral("/home-screen"),
         [](MainWindow &w) -> QWidget * {
             if (auto *home = screenOf<HomeScreen>(w))
                 home->openActiveUserPanel();
             // The panel is given time to open before it is looked up by name. If it is not found,
             // the null result makes the whole window the picture.
             settle(200);
             return w.findChild<CustomDialog *>(QStringLiteral("activeUserPanel"));
         }},
        {QStringLiteral("active-user-logged-out"), QStringLiteral("/home-screen"),
         [](MainWindow &w) -> QWidget * {
             // Logging in and then clearing the current user leaves the cashier in the box with
             // nobody logged in, which differs from the shot above, where the box has no such
             // user.
             loginDeniedCashier();
             AppProviders::user().setUser(std::nullopt);
             if (auto *home = screenOf<HomeScreen>(w))
                 home->openActiveUserPanel();
             settle(200);
             return w.findChild<CustomDialog *>(QStringLiteral("activeUserPanel"));
         },
         &logoutCashier},
        {QStringLiteral("close-confirmation"), QStringLiteral("/home-screen"),
         [](MainWindow &w) -> QWidget * {
             // The window is asked to close while closing is still held back, which brings up the
             // home screen's question. The main loop lifts that hold before it destroys the
             // window.
             w.close();
             settle(200);
             auto *home = screenOf<HomeScreen>(w);
             return home ? static_cast<QWidget *>(home->closeAlert()) : nullptr;
         }},
        {QStringLiteral("settings"), QStringLiteral("/SettingScreen"), {}},
        {QStringLiteral("shop-info"), QStringLiteral("/ShopInfoScreen"), {}},
        {QStringLiteral("storage-manager"), QStringLiteral("/storage-manage-screen"), {}},
        {QStringLiteral("notices"), QStringLiteral("/notification-screen"), {}},
        {QStringLiteral("notice-detail"), QStringLiteral("/notification-screen"),
         [](MainWindow &w) -> QWidget * {
             auto *screen = screenOf<NoticeScreen>(w);
             if (!screen)
                 return nullptr;
             screen->openNotice(QStringLiteral("1"));
             settle(200);
             return screen->openPanel();
         }},
        {QStringLiteral("errors"), QStringLiteral("/bug-screen"), {}},
        {QStringLiteral("notes"), QStringLiteral("/NoteListScreen"), {}},
        {QStringLiteral("add-note"), QStringLiteral("/NoteListScreen"),
         [](MainWindow &w) -> QWidget * {
             auto *screen = screenOf<NoteListScreen>(w);
             if (!screen)
                 return nullptr;
             screen->openAddTask();
             settle(200);
             return screen->addTaskPanel();
         }},
        {QStringLiteral("app-type"), QStringLiteral("/app-type-screen"), {}},
        {QStringLiteral("unlisted"), QStringLiteral("/no-such-screen"), {}},
    };
    // Each area's file (shots_<area>.cpp) adds its sample records and its screens.
    for (const ShotArea *area : ShotArea::all()) {
        // An area's sample records are optional, its shots are not. They are filled in after the
        // common sample data, so they can build on it.
        if (area->fillSample)
            area->fillSample();
        area->addShots(shots);
    }
    // The narrow size also turns on the check for sideways scrolling below, which runs for widths
    // up to 400.
    QList<QSize> sizes = {QSize(1280, 800), QSize(400, 800)};
    // VR_SHOTS_SIZES="800x600,1024x768" renders at those window sizes instead.
    if (const QStringList asked = qEnvironmentVariable("VR_SHOTS_SIZES").split(u',', Qt::SkipEmptyParts); !asked.isEmpty()) {
        // The sizes asked for replace the default ones, they are not added to them.
        sizes.clear();
        for (const QString &text : asked) {
            const QStringList wh = text.split(u'x');
            // Text that is not a number turns into 0, so "800", "axb" and "0x600" all end in the
            // error below, while "800x600" gives 800 and 600.
            const int w = wh.size() == 2 ? wh[0].toInt() : 0, h = wh.size() == 2 ? wh[1].toInt() : 0;
            if (w < 1 || h < 1) {
                QTextStream(stderr) << "VR_SHOTS_SIZES wants sizes such as 800x600\n";
                return 2;
            }
            sizes << QSize(w, h);
        }
    }
    // VR_SHOTS_ONLY="items,wares" renders only the shots whose name holds one of the words
    // (to look again at the screens a change touched without waiting for all of them).
    const QStringList only = qEnvironmentVariable("VR_SHOTS_ONLY").split(u',', Qt::SkipEmptyParts);
    if (!only.isEmpty())
        shots.removeIf([&](const Shot &shot) {
            // A word may match any part of the file name, with upper and lower case kept apart:
            // "active" keeps both "active-user" and "active-user-logged-out".
            return std::none_of(only.begin(), only.end(), [&](const QString &w) { return shot.file.contains(w); });
        });

    // VR_SHOTS_PART="k/n" renders only the k-th of n runs of the list in its order (the
    // test suite renders the list in parts side by side, so no one part takes long).
    const QStringList part = qEnvironmentVariable("VR_SHOTS_PART").split(u'/');
    // An unset variable splits into fewer than two pieces, so the whole list is rendered. The
    // split into parts is made after the words above have been applied, so it divides only the
    // shots that are left.
    if (part.size() == 2) {
        const qsizetype k = part[0].toInt(), n = part[1].toInt();
        if (n < 1 || k < 1 || k > n) {
            QTextStream(stderr) << "VR_SHOTS_PART wants k/n with 1 <= k <= n\n";
            return 2;
        }
        const qsizetype total = shots.size();
        // Each part ends where the next begins, so no shot is lost or rendered twice. With 10
        // shots and n = 3 the parts are 0 to 3, 3 to 6 and 6 to 10, the end not included.
        // Multiplying before dividing is what spreads the remainder; with fewer shots than parts,
        // some parts are empty.
        const qsizetype first = total * (k - 1) / n, end = total * k / n;
        shots = shots.mid(first, end - first);
    }

    QTextStream out(stdout);
    int written = 0;
    int failed = 0;
    for (const QSize &size : sizes) {
        for (const Shot &shot : shots) {
            // Each shot gets a window of its own, so an open panel or side bar does not carry over
            // to the next picture. The store is shared, which is why some shots clean up after
            // themselves.
            auto *window = new MainWindow;
            // Removes the window's own minimum, so that only its content can keep it wider than
            // the size asked for. That is what the width check below looks for.
            window->setMinimumSize(0, 0);
            window->resize(size);
            window->show();
            window->navigator()->open(shot.route, shot.argument);
            // The page must be in place before `then` runs, because that function looks up the
            // current screen. The second wait lets what it opened finish drawing.
            settle(300);
            QWidget *target = shot.then ? shot.then(*window) : nullptr;
            settle(150);
            // The home shot at the desktop size becomes "home-1280x800.png", so the sizes do not
            // overwrite each other.
            const QString path = QDir(outDir).filePath(
                QStringLiteral("%1-%2x%3.png").arg(shot.file).arg(size.width()).arg(size.height()));
            // For a shot with a target only that widget is drawn, so the picture has the widget's
            // size and not the window's.
            const QPixmap picture = target ? target->grab() : window->grab();
            // Applies to whole-window shots only. A layout that needs more room keeps the window
            // wider than the resize asked for, so comparing the widths is enough to notice it.
            if (!target && window->width() > size.width()) {
                // A screen that cannot be made as narrow as the window asked: name the
                // widgets whose own minimum is wider, so the culprit is plain.
                ++failed;
                out << "wider than " << size.width() << " px (" << window->width() << "): " << shot.file << '\n';
                for (QWidget *w : window->findChildren<QWidget *>()) {
                    // What a widget demands is the larger of its layout's hint and its explicit
                    // minimum, so both are considered.
                    if (!w->isVisible() || std::max(w->minimumSizeHint().width(), w->minimumWidth()) <= size.width())
                        continue;
                    const QList<QWidget *> inner = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                    // A wide child makes its parents wide too, so a widget is named only when none
                    // of its visible direct children is too wide as well. If a row of 500 px sits
                    // in a page that asks 500 px, only the row is printed.
                    if (std::none_of(inner.begin(), inner.end(), [&](QWidget *c) {
                            return c->isVisible() && std::max(c->minimumSizeHint().width(), c->minimumWidth()) > size.width();
                        }))
                        out << "  " << w->metaObject()->className() << " \"" << w->objectName() << "\" asks "
                            << std::max(w->minimumSizeHint().width(), w->minimumWidth()) << " px\n";
                }
            }
            if (size.width() <= 400) {
                // A scrolling area that scrolls sideways at 400 px cuts its fields off: a
                // failure, naming its widest parts.
                for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
                    if (!area->isVisible() || !area->horizontalScrollBar()->isVisible() || !area->widget())
                        continue;
                    // This counts problems, not shots: one shot with two such areas adds two. The
                    // widgets printed below only explain the failure and add nothing to the count.
                    ++failed;
                    out << "SIDEWAYS " << shot.file << " " << area->objectName() << " viewport "
                        << area->viewport()->width() << " content " << area->widget()->minimumSizeHint().width() << '\n';
                    for (QWidget *w : area->widget()->findChildren<QWidget *>()) {
                        const int asks = std::max(w->minimumSizeHint().width(), w->minimumWidth());
                        // The list starts 40 px below the viewport's width, because a part that
                        // would fit alone can be too wide once margins are added. With a viewport
                        // of 380 px, everything asking more than 340 px is named.
                        if (w->isVisible() && asks > area->viewport()->width() - 40)
                            out << "    " << w->metaObject()->className() << " \"" << w->objectName() << "\" asks " << asks << '\n';
                    }
                }
            }
            // The failure is noted but the picture is still saved, so it can be looked at
            // afterwards.
            if (isFlat(picture.toImage())) {
                ++failed;
                out << "drew nothing (one flat colour): " << path << '\n';
            }
            // The file is read back and its size compared, so one that was cut short or cannot be
            // decoded counts as not written, even if save() reported success.
            if (picture.save(path) && QImage(path).size() == picture.size()) {
                ++written;
                out << path << '\n';
            } else {
                ++failed;
                out << "could not write " << path << '\n';
            }
            if (shot.after)
                shot.after();
            // Lifted first, so that closing is not held back as it is in the close-confirmation
            // shot. The short wait after the delete delivers the deferred deletions before the
            // next window is made.
            window->setPreventClose(false);
            window->destroyWindow();
            delete window;
            settle(50);
        }
    }
    out << written << " screenshots written\n";
    // The store is shut down while the application and the temporary folder still exist; that
    // folder is removed when `store` goes out of scope at the end of main.
    StartUp::shutdown();
    AppProviders::reset();
    Address::setBaseFolders(std::nullopt);
    return failed == 0 ? 0 : 1;
}
