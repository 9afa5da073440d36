#include "constants/start_up.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <utility>
#include <vector>

#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "constants/safe_box_open.h"
#include "constants/unwritten_boxes.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "models/bill.h"
#include "models/bug.h"
#include "models/category.h"
#include "models/invoice_print_model.h"
#include "models/item.h"
#include "models/note.h"
#include "models/notice.h"
#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/payment.h"
#include "models/print_settings.h"
#include "models/raw_ware.h"
#include "models/register_adapters.h"
#include "models/shop.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "providers/ware_provider.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/items_screen/sort_item/sort_item_state.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "services/address.h"
#include "services/large_write/large_write.h"
#include "services/start_notices.h"
#include "services/stocked_save/stocked_save.h"
#include "services/box_names.h"
#include "services/deleted_orders.h"
#include "services/yurn_boxes.h"
#include "qt_executor.h"
#include "util/executor.h"

namespace {

void print(const QString &line) { QTextStream(stdout) << line << Qt::endl; }

// The cause and the way out in Persian; the engine's own text is in the English message
// shown below the Persian one.
// Said in place of a cause the program cannot name: the English details follow it.
QString detailsBelow() { return QStringLiteral("جزئیات به انگلیسی در زیر آمده است."); }

QString reasonOrDetailsBelow(const std::exception &e)
{
    const QString reason = ErrorReasons::of(e);
    return reason.isEmpty() ? detailsBelow() : reason;
}

QPointer<StartUp> &activeStartUp()
{
    static QPointer<StartUp> s;
    return s;
}

// A box wrote its file back after it was changed from outside (or could not). Kept in the
// error list and told to the person on a later turn of the event loop, once for all the
// boxes of that turn: the report comes from inside a box's write, which the error list's
// own write must not run into.
void tellFileChange(const yurn::FileChangeReport &report)
{
    UnwrittenBoxes::note(report); // the exit flow asks before the window goes
    static QList<yurn::FileChangeReport> pending;
    pending.append(report);
    if (pending.size() > 1)
        return;
    const auto show = [] {
        const QList<yurn::FileChangeReport> reports = std::exchange(pending, {});
        QStringList lines;
        QStringList ways;
        bool failed = false;
        for (const yurn::FileChangeReport &r : reports) {
            ErrorHandler::errorManger(nullptr, QString::fromStdString(r.message()),
                                      {.title = QString::fromStdString(r.title())});
            lines << StartUp::fileChangeMessage(r);
            if (!r.error.empty()) {
                failed = true;
                const QString reason = ErrorReasons::of(QString::fromStdString(r.error));
                if (!reason.isEmpty() && !ways.contains(reason))
                    ways << reason;
            }
            if (!r.lockError.empty() && !ways.contains(ErrorReasons::text(ErrorReasons::Cause::lockedByCopy)))
                ways << ErrorReasons::text(ErrorReasons::Cause::lockedByCopy);
        }
        ways << ErrorReasons::text(ErrorReasons::Cause::replacedOutside);
        UserMessages::showSnack(nullptr, lines.join(QLatin1Char('\n')), failed ? SnackType::error : SnackType::warning,
                                ways.join(QLatin1Char(' ')));
    };
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, show);
    else
        show();
}

// The eighteen boxes in the order they are opened, each with its record type.
struct BoxOpening {
    const char *name;
    void (*open)(const std::string &name, const std::string &folder);
    void (*openSafe)(const QString &name, const QString &folder, SafeBoxOpen::Report &report,
                     std::exception_ptr failure);
};

template <class E>
BoxOpening boxOf(const char *name)
{
    return {name, [](const std::string &n, const std::string &folder) { yurn::Yurn::openBox<E>(n, folder); },
            [](const QString &n, const QString &folder, SafeBoxOpen::Report &report, std::exception_ptr failure) {
                SafeBoxOpen::openBoxSafe<E>(n, folder, &report, std::move(failure));
            }};
}

const std::vector<BoxOpening> &boxOpenings()
{
    using B = YurnBoxes;
    static const std::vector<BoxOpening> boxes = {
        boxOf<RawWare>(B::wareDb),
        boxOf<Item>(B::itemDb),
        boxOf<Category>(B::itemCategoriesDb),
        boxOf<Category>(B::rawCategoriesDb),
        boxOf<yurn::Value>(B::categorySettingsDb),
        boxOf<PrintSettings>(B::printSettingsDb),
        boxOf<InvoicePrintModel>(B::invoicePrintSettingsDb),
        boxOf<Order>(B::orderDb),
        boxOf<Bill>(B::billDb),
        boxOf<Shop>(B::shopDb),
        boxOf<Bug>(B::bugDb),
        boxOf<User>(B::userDb),
        boxOf<User>(B::customerDb),
        boxOf<Pack>(B::packDb),
        boxOf<Notice>(B::noticeDb),
        boxOf<Note>(B::noteDb),
        boxOf<Payment>(B::expenseDb),
        boxOf<yurn::Value>(DeletedOrders::boxName),
    };
    return boxes;
}

// Who waits for the start begun with begin().
struct StartGate {
    bool starting = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

StartGate &startGate()
{
    static StartGate gate;
    return gate;
}

} // namespace

StartUp::StartUp(QObject *parent) : QObject(parent), registration_([] { RecordAdapters::registerAllAdapters(); }) {}

StartUp::~StartUp()
{
    if (opener_.joinable()) {
        // The program ends while its boxes are still opening (the window was closed):
        // they are opened to the end and closed again, releasing their locks.
        opener_.join();
        yurn::Yurn::instance().closeAll();
    }
    if (begun_) {
        ErrorHandler::releaseRecords();
        startGate() = StartGate();
    }
}

void StartUp::setExecutor(std::shared_ptr<yurn::Executor> executor) { executor_ = std::move(executor); }

QString StartUp::stopNotice() const
{
    if (stopPersian_.endsWith(detailsBelow()) && !stopEnglish_.isEmpty())
        return stopPersian_ + QStringLiteral("\n\n") + stopEnglish_;
    return stopPersian_;
}

void StartUp::fail(const QString &persian, const QString &english)
{
    stopPersian_ = persian;
    stopEnglish_ = english;
    print(QStringLiteral("Start-up stopped: ") + english);
}

void StartUp::onDamage(const yurn::DamageReport &report)
{
    RecoveredBox box;
    box.boxName = QString::fromStdString(report.boxName);
    box.backupPath = QString::fromStdString(report.backupPath);
    box.error = QString::fromStdString(report.message());
    box.recordsKept = static_cast<qint64>(report.recordsKept);
    box.recordsCut = static_cast<qint64>(report.recordsCut);
    recovered_.append(box);
}

void StartUp::onFoundFile(const yurn::FoundFileNotice &notice)
{
    onEngineError(QString::fromStdString(notice.title()), QString::fromStdString(notice.message()));
    foundFiles_.append(foundFileMessage(notice));
}

QString StartUp::foundFileMessage(const yurn::FoundFileNotice &notice)
{
    QString text = QStringLiteral("فایلی که جای فایل ") + BoxNames::shownName(QString::fromStdString(notice.boxName))
                   + QStringLiteral(" گذاشته شده بود، کنار آن با این نام نگه داشته شده است: ")
                   + utils::verbatim(QString::fromStdString(notice.foundPath)) + QStringLiteral(". این فایل ");
    if (notice.recordsNotHeld > 0)
        text += utils::showCount(qint64(notice.recordsNotHeld)) + QStringLiteral(" رکورد دارد که در داده‌های برنامه نیست");
    if (notice.recordsNotHeld > 0 && notice.recordsDiffering > 0)
        text += QStringLiteral(" و ");
    if (notice.recordsDiffering > 0)
        text += utils::showCount(qint64(notice.recordsDiffering))
                + QStringLiteral(" رکورد با مقداری جز آنچه در داده‌های برنامه است");
    return text + QStringLiteral(". برای بازگرداندن آن‌ها فایل را نگه دارید و از پشتیبانی برنامه کمک بگیرید؛ اگر به آن‌ها "
                                 "نیازی نیست، فایل را پاک کنید. تا آن زمان این پیام در هر بار آغاز برنامه می‌آید.");
}

void StartUp::onEngineError(const QString &title, const QString &message)
{
    if (starting_ && !YurnBoxes::isOpen(YurnBoxes::bugDb)) {
        // Printed now, stored once "bug_db" is open.
        print(QStringLiteral("title: ") + title);
        print(QStringLiteral("error content :") + message);
        deferredErrors_.append({title, message});
    } else if (title.endsWith(QLatin1String("a record cannot be read"))) {
        // Its box file was cut or changed from outside: the first such record of a box is
        // kept in the error list, later ones (a walk can meet thousands) are printed only,
        // and the person at the counter is told.
        if (unreadableBoxes_.contains(title)) {
            print(QStringLiteral("title: ") + title);
            print(QStringLiteral("error content :") + message);
        } else {
            unreadableBoxes_.append(title);
            ErrorHandler::errorManger(nullptr, message, {.title = title});
        }
        ErrorHandler::tellUnreadable(message);
    } else {
        ErrorHandler::errorManger(nullptr, message, {.title = title});
        if (title.endsWith(QLatin1String("another program holds its lock"))) {
            // Its lock file went from outside and another copy of the program took it.
            UserMessages::showSnack(nullptr,
                                    QStringLiteral("قفل یکی از فایل‌های داده از بیرون پاک شد و برنامه دیگری آن را در دست گرفته است."),
                                    SnackType::error, ErrorReasons::text(ErrorReasons::Cause::lockedByCopy));
        }
    }
    if (!starting_)
        emit engineProblem(title, message);
}

void StartUp::onApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        yurn::Yurn::checkBoxFiles();
}

QString StartUp::fileChangeMessage(const yurn::FileChangeReport &report)
{
    using Change = yurn::FileChangeReport::Change;
    QString what;
    switch (report.change) {
    case Change::replaced: what = QStringLiteral("با فایل دیگری جایگزین شد"); break;
    case Change::deleted: what = QStringLiteral("پاک شد"); break;
    case Change::cut: what = QStringLiteral("کوتاه شد"); break;
    }
    QString text = QStringLiteral("فایل ") + BoxNames::shownName(QString::fromStdString(report.boxName))
                   + QStringLiteral(" هنگام کار برنامه از بیرون ") + what;
    if (!report.error.empty())
        return text + QStringLiteral(" و برنامه نتوانست داده‌های آن را دوباره در جای خود بنویسد؛ تا این کار انجام نشود، "
                                     "ذخیره در این بخش انجام نمی‌شود.");
    if (report.recordsLost > 0)
        text += QStringLiteral(". داده‌هایی که برنامه در دست داشت دوباره در جای خود نوشته شد، اما ")
                + utils::showCount(qint64(report.recordsLost))
                + QStringLiteral(" رکورد که فقط در بخش بریده‌شدهٔ فایل بود از دست رفت؛ آن‌ها را از فایل پشتیبان بازگردانید.");
    else
        text += QStringLiteral(". همهٔ داده‌های آن دوباره در جای خود نوشته شد و چیزی از دست نرفت.");
    if (!report.foundPath.empty())
        text += QStringLiteral(" فایلی که جای آن گذاشته شده بود با این نام کنار آن نگه داشته شد: ")
                + utils::verbatim(QString::fromStdString(report.foundPath));
    if (report.foundRecordsNotHeld + report.foundRecordsDiffering > 0)
        text += QStringLiteral(". در آن فایل ")
                + utils::showCount(qint64(report.foundRecordsNotHeld + report.foundRecordsDiffering))
                + QStringLiteral(" رکورد هست که در داده‌های برنامه نیست؛ تا آن فایل پاک نشود، در هر بار آغاز برنامه از آن گفته می‌شود.");
    if (!report.lockError.empty())
        text += QStringLiteral(" برنامه دیگری اکنون قفل این فایل را در دست دارد.");
    return text;
}

bool StartUp::prepare()
{
    recovered_.clear();
    unreadableBoxes_.clear();
    deferredErrors_.clear();
    stopPersian_.clear();
    stopEnglish_.clear();
    journalMessage_.clear();
    told_.clear();
    foundFiles_.clear();
    UnwrittenBoxes::clear();
    starting_ = true;
    activeStartUp() = this;

    utils::reSizeImage();

    folder_ = storeFolder_;
    if (folder_.isEmpty()) {
        const std::optional<QString> db = Address::yurnDirectory();
        if (!db) {
            starting_ = false;
            fail(QStringLiteral("پوشه داده‌های برنامه ساخته نشد."),
                 QStringLiteral("The program's data folder could not be created."));
            return false;
        }
        folder_ = *db;
    }

    yurn::Yurn::setExecutor(executor_ ? executor_ : std::make_shared<QtExecutor>());
    // A damaged box the engine repaired while opening it: which box, where the copy lies.
    yurn::Yurn::setDamageHook([](const yurn::DamageReport &report) {
        if (StartUp *s = activeStartUp())
            s->onDamage(report);
    });
    // A file kept beside a box by an earlier write-back, holding records the box does not.
    yurn::Yurn::setFoundFileHook([](const yurn::FoundFileNotice &notice) {
        if (StartUp *s = activeStartUp()) {
            s->onFoundFile(notice);
        } else {
            ErrorHandler::errorManger(nullptr, QString::fromStdString(notice.message()),
                                      {.title = QString::fromStdString(notice.title())});
            UserMessages::showSnack(nullptr, foundFileMessage(notice), SnackType::warning);
        }
    });
    // A box whose file was replaced, deleted or cut from outside, and what it did.
    yurn::Yurn::setFileChangeHook([](const yurn::FileChangeReport &report) { tellFileChange(report); });
    yurn::Yurn::setErrorHook([](const std::string &title, const std::string &message) {
        const QString t = QString::fromStdString(title);
        const QString m = QString::fromStdString(message);
        if (StartUp *s = activeStartUp())
            s->onEngineError(t, m);
        else
            ErrorHandler::errorManger(nullptr, m, {.title = t});
    });
    return true;
}

bool StartUp::registerRecords(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
        if (registration_)
            registration_();
    } catch (const std::exception &e) {
        starting_ = false;
        fail(QStringLiteral("راه‌اندازی پایگاه داده ناموفق بود. ") + reasonOrDetailsBelow(e),
             QStringLiteral("The record types could not be registered: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool StartUp::openBoxesFrom(std::size_t first, std::exception_ptr failure)
{
    // Failures met before "bug_db" was open are kept once it is.
    auto keepDeferred = [this] {
        if (!YurnBoxes::isOpen(YurnBoxes::bugDb))
            return;
        for (const auto &[title, text] : deferredErrors_)
            ErrorHandler::errorManger(nullptr, text, {.title = title});
        deferredErrors_.clear();
    };
    try {
        keepDeferred();
        const auto &boxes = boxOpenings();
        for (std::size_t i = first; i < boxes.size(); ++i) {
            const QString name = QString::fromLatin1(boxes[i].name);
            SafeBoxOpen::Report report;
            boxes[i].openSafe(name, folder_, report, i == first ? failure : nullptr);
            if (report.recovered)
                recovered_.append({name, report.backupPath.value_or(QString()), report.error});
            if (!report.recorded && report.recovered)
                deferredErrors_.append({QStringLiteral("Error opening Yurn box '") + name + QLatin1Char('\''), report.error});
            keepDeferred();
        }
    } catch (const StartUpError &e) {
        starting_ = false;
        fail(e.persian(), e.english());
        return false;
    } catch (const std::exception &e) {
        starting_ = false;
        fail(QStringLiteral("باز کردن داده‌های برنامه ناموفق بود. ") + reasonOrDetailsBelow(e),
             QStringLiteral("The program's data could not be opened: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool StartUp::finishStart()
{
    // Finishes a save of an order and its stock cut short by a crash.
    // A save refused while its stock could not go back is named, whatever the replay does.
    const StockedSave::Owed owed = StockedSave::owedNow();
    journalMessage_ = StockedSave::replayMessage(StockedSave::replayAtStart(), owed);
    // Finishes, or tells of, a large write (a rename in every record, a range deletion,
    // a custom order, a restore) cut part way by a crash or a full disk.
    std::map<std::string, LargeWrite::Kind> kinds = WareProvider::largeWriteKinds();
    kinds.merge(StorageTools::largeWriteKinds());
    kinds.merge(SortItemState::largeWriteKinds());
    kinds.merge(LoadBackupTools::largeWriteKinds());
    // What is told of them is kept as a notice first, shown until the person closes it.
    QStringList told = LargeWrite::finishLeftBehind(
        kinds, [](const std::string &name, const QString &text) { StartNotices::keep(name, text); });
    // What an earlier start told and the person never closed (it ended first): again.
    QStringList earlier;
    for (const Notice &notice : StartNotices::unseen()) {
        const QString text = notice.content.value_or(QString());
        if (!text.isEmpty() && !told.contains(text) && !earlier.contains(text))
            earlier << text;
    }
    told = earlier + told;
    if (!journalMessage_.isEmpty())
        told.prepend(journalMessage_);
    told.append(foundFiles_);
    told_ = told;
    journalMessage_ = told.join(QLatin1Char('\n'));
    AppProviders::createAll();
    AppProviders::user().setFontFromYurn();
    // Every box is closed at quit, so the locks are released and the lock files go.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &StartUp::shutdown);
    // Back at the front after another program had the person's attention (a sync tool
    // may have replaced a box file meanwhile).
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, &StartUp::onApplicationState, Qt::UniqueConnection);
    starting_ = false;
    return true;
}

bool StartUp::run()
{
    return prepare() && registerRecords(nullptr) && openBoxesFrom(0, nullptr) && finishStart();
}

void StartUp::begin(bool deferOpening)
{
    startGate().starting = true;
    if (!prepare()) {
        QMetaObject::invokeMethod(this, [this] { endBegin(false); }, Qt::QueuedConnection);
        return;
    }
    // Until the boxes are open, nothing on this thread reads one: the error path keeps
    // its records in memory meanwhile.
    ErrorHandler::holdRecords();
    begun_ = true;
    opening_ = false;
    openedApart_ = 0;
    failedApart_ = nullptr;
    registeredApart_ = false;
    if (!deferOpening)
        openBoxes();
}

void StartUp::openBoxes()
{
    if (!begun_ || opening_)
        return;
    opening_ = true;
    opener_ = std::thread([this, folder = folder_.toStdString()] {
        try {
            if (registration_)
                registration_();
            registeredApart_ = true;
            const auto &boxes = boxOpenings();
            for (const BoxOpening &box : boxes) {
                if (!yurn::Yurn::isBoxOpen(box.name))
                    box.open(box.name, folder);
                ++openedApart_;
            }
        } catch (...) {
            // The safe-open routine takes it from here, on the window's thread.
            failedApart_ = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this] { completeBegin(); }, Qt::QueuedConnection);
    });
}

void StartUp::completeBegin()
{
    if (opener_.joinable())
        opener_.join();
    begun_ = false;
    bool ok = false;
    if (!registeredApart_) {
        // The registration failed: told as run() tells it.
        ok = registerRecords(failedApart_);
    } else {
        ok = openBoxesFrom(openedApart_, failedApart_);
    }
    ErrorHandler::releaseRecords();
    ok = ok && finishStart();
    endBegin(ok);
}

void StartUp::endBegin(bool ok)
{
    StartGate &gate = startGate();
    gate.starting = false;
    auto waiting = std::move(gate.waiting);
    gate.waiting.clear();
    if (ok)
        for (auto &[context, then] : waiting)
            if (context)
                QTimer::singleShot(0, context.data(), std::move(then));
    emit finished(ok);
}

bool StartUp::isStarting() { return startGate().starting; }

void StartUp::whenStarted(QObject *context, std::function<void()> then)
{
    if (!context || !then)
        return;
    if (startGate().starting) {
        startGate().waiting.emplace_back(QPointer<QObject>(context), std::move(then));
        return;
    }
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context, [guard, then = std::move(then)]() mutable {
        // A start begun in the meantime is waited for as well.
        if (startGate().starting)
            startGate().waiting.emplace_back(guard, std::move(then));
        else
            then();
    });
}

QString StartUp::recoveryMessage(const RecoveredBox &box)
{
    QString text = QStringLiteral("فایل ") + BoxNames::shownName(box.boxName) + QStringLiteral(" آسیب دیده بود و بازیابی شد.");
    if (box.recordsKept >= 0 && box.recordsCut >= 0)
        text += QStringLiteral(" ") + utils::toPersianDigits(utils::groupThousands(QString::number(box.recordsKept))) + QStringLiteral(" رکورد سالم ماند و ")
              + utils::toPersianDigits(utils::groupThousands(QString::number(box.recordsCut))) + QStringLiteral(" رکورد خوانده نشد.");
    // A record skipped may have been the newest version of one: the one before it shows.
    if (box.recordsCut > 0)
        text += QStringLiteral(" اگر رکوردی که خوانده نشد تازه‌ترین نسخهٔ یک رکورد بوده باشد، نسخهٔ پیشین آن دیده می‌شود"
                               " (و رکوردی که حذف شده بود ممکن است دوباره دیده شود).");
    if (!box.backupPath.isEmpty())
        text += QStringLiteral(" نسخه‌ای از فایل آسیب‌دیده در این مسیر نگه داشته شد: ") + box.backupPath;
    return text;
}

void StartUp::shutdown()
{
    // The saves the journal holds are made durable and the journal emptied first, so the
    // next start has nothing to redo.
    try {
        StockedSave::checkpointNow();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("StockedSave checkpoint error")});
    }
    // A box file replaced or deleted since the last write gets what its box holds first.
    yurn::Yurn::checkBoxFiles();
    yurn::Yurn::instance().closeAll();
}
