/*
 * Leads failures from exceptions, plain texts, guarded writes and the event loop into one
 * errorManger overload, which prints the failure, then stores or holds a record of it, then shows
 * a message if asked. The line sink, the held records and the storing flag are static state that
 * outlives each call. Records held after holdRecords reach the box only through releaseRecords.
 * Unreadable records met by reportEscaped skip this path and are only told to the user. The
 * instance methods export the stored records as a JSON file.
 */
#include "constants/error_handler.h"

#include <QCoreApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <QVariant>

#include <stdexcept>

#include "common/time/clock.h"
#include "constants/device_info.h"
#include "constants/error_reasons.h"
#include "services/large_write/large_write.h"
#include "constants/user_messages.h"
#include "models/bug.h"
#include "models/device.h"
#include "models/record_id.h"
#include "providers/app_providers.h"
#include "util/errors.h"
#include "providers/user_provider.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

// Built on first use, so it is ready even for a line printed during static initialisation. An
// empty sink means stdout.
ErrorHandler::LineSink &lineSink()
{
    static ErrorHandler::LineSink sink;
    return sink;
}

void printLine(const QString &line)
{
    if (lineSink())
        lineSink()(line);
    else
        QTextStream(stdout) << line << Qt::endl;
}

QString orNull(const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); }

// Error records met while the records are held (the boxes are opening on another thread).
struct HeldRecord {
    ErrorOptions options;
    QString text;
    std::optional<QString> route;
};
struct HeldRecords {
    bool holding = false;
    std::vector<HeldRecord> records;
};
HeldRecords &heldRecords()
{
    static HeldRecords held;
    return held;
}

// Adds a record or counts a repeat, and does nothing while the box is closed. Every kept record
// may be compared, so the cost grows with the list.
void storeBug(const ErrorOptions &options, const QString &text, const std::optional<QString> &route)
{
    if (!YurnBoxes::isOpen(YurnBoxes::bugDb))
        return;
    // The same failure again (title, text, route and stack alike) counts on the record it
    // repeats, dated now, instead of adding one: a failure met at every write does not
    // fill the list, nor the disk.
    auto bugs = YurnBoxes::getBugs();
    for (const auto &kept : bugs.values()) {
        if (!kept || kept->title != options.title || kept->errorText != text || kept->directory != route ||
            kept->stacktrace != options.stacktrace)
            continue;
        // The new object takes over the old bugId, which is also the key, so the put replaces the
        // kept record: a count of 3 becomes 4 and the list does not grow.
        auto again = std::make_shared<Bug>();
        again->title = kept->title;
        again->errorText = kept->errorText;
        again->count = kept->count + 1;
        again->directory = kept->directory;
        again->bugDate = DateTimes::fromQDateTime(Clock::now());
        again->stacktrace = kept->stacktrace;
        again->bugId = kept->bugId;
        bugs.put(again->bugId.toStdString(), again);
        return;
    }
    auto bug = std::make_shared<Bug>();
    bug->title = options.title;
    bug->errorText = text;
    bug->count = 1;
    bug->directory = route;
    bug->bugDate = DateTimes::fromQDateTime(Clock::now());
    bug->stacktrace = options.stacktrace;
    bug->bugId = newRecordId();
    YurnBoxes::getBugs().put(bug->bugId.toStdString(), bug);
}

} // namespace

void ErrorHandler::setLineSink(LineSink sink) { lineSink() = std::move(sink); }

std::optional<QString> ErrorHandler::routeNameOf(const QObject *context)
{
    for (const QObject *o = context; o; o = o->parent()) {
        const QVariant name = o->property("routeName");
        // An empty name does not end the search; the walk goes on to the parent.
        if (name.isValid() && !name.toString().isEmpty())
            return name.toString();
    }
    return std::nullopt;
}

// Takes the text and the cause out of the exception while it is alive, since the overload it calls
// may run later on another thread. A reason the caller gave is kept.
void ErrorHandler::errorManger(QObject *context, const std::exception &error, const Options &options)
{
    // The exception knows more of its cause (a system error number) than its text.
    Options withReason = options;
    if (!withReason.reason)
        withReason.reason = ErrorReasons::of(error);
    errorManger(context, QString::fromUtf8(error.what()), withReason);
}

void ErrorHandler::errorManger(QObject *context, const QString &error, const Options &options)
{
    // A failure met off the window's thread is handled on it: the boxes and the views
    // belong to that thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The view may be destroyed before the queued call runs. The pointer is then null, and the
        // failure is still printed and recorded, but without a route name and without a message.
        QPointer<QObject> guarded(context);
        QMetaObject::invokeMethod(app, [guarded, error, options] { errorManger(guarded.data(), error, options); },
                                  Qt::QueuedConnection);
        return;
    }
    try {
        const std::optional<QString> currentRoute = routeNameOf(context);
        const QString text = options.errorText.value_or(error);
        printLine(QStringLiteral("title: ") + orNull(options.title));
        // A route from the options is only printed; the record below gets currentRoute, the name
        // found from the context.
        printLine(QStringLiteral("error route :") + orNull(options.route ? options.route : currentRoute));
        printLine(QStringLiteral("error content :") + text);
        printLine(QStringLiteral("stacktrace :") + orNull(options.stacktrace));
        // A failure met while a record is being stored (the engine reports through this
        // path too) is printed only, so the error path never feeds itself.
        static bool storing = false;
        if (!storing) {
            storing = true;
            try {
                if (heldRecords().holding)
                    heldRecords().records.push_back({options, text, currentRoute});
                else
                    storeBug(options, text, currentRoute);
            } catch (const std::exception &e) {
                // The failed store ends here, so the message to the user below is still shown.
                printLine(QStringLiteral("error record not stored: ") + QString::fromUtf8(e.what()));
            }
            storing = false;
        }
        if (options.showSnackbar && context) {
            // A reason in the options wins over one found from the text. If the result is empty,
            // the user is pointed to the error list instead.
            const QString reason = options.reason ? *options.reason : ErrorReasons::of(text);
            UserMessages::showSnack(context, options.title.value_or(text), SnackType::error,
                                    reason.isEmpty() ? ErrorReasons::seeErrorList() : reason);
        }
    } catch (...) {
        // The error path never fails on its own account.
    }
}

void ErrorHandler::holdRecords() { heldRecords().holding = true; }

void ErrorHandler::releaseRecords()
{
    HeldRecords &held = heldRecords();
    // Holding ends and the list is emptied before anything is stored, so a failure reported during
    // a store does not add to the vector being walked.
    held.holding = false;
    std::vector<HeldRecord> records;
    records.swap(held.records);
    for (const HeldRecord &r : records) {
        // Each record has its own try, so one that cannot be stored does not lose those after it.
        try {
            storeBug(r.options, r.text, r.route);
        } catch (const std::exception &e) {
            printLine(QStringLiteral("error record not stored: ") + QString::fromUtf8(e.what()));
        }
    }
}

bool ErrorHandler::guardWrite(QObject *context, const QString &userMessage, const std::function<void()> &write)
{
    // The handler for PartlyDone has to stay ahead of the one for std::exception, which would
    // catch it too and show userMessage, as if nothing had been written.
    try {
        write();
        return true;
    } catch (const LargeWrite::PartlyDone &e) {
        // Part of it was written: said as it is, with how the rest is done, never "not done".
        errorManger(context, e, {.showSnackbar = true, .title = e.title(), .reason = e.told()});
    } catch (const std::exception &e) {
        errorManger(context, e, {.showSnackbar = true, .title = userMessage});
    } catch (...) {
        // Such a thrown object carries no text to read, so a fixed one is recorded.
        errorManger(context, QStringLiteral("unknown failure"), {.showSnackbar = true, .title = userMessage});
    }
    // Also false after a partly done write, so a caller must not take false to mean that nothing
    // was written.
    return false;
}

void ErrorHandler::tellUnreadable(const QString &errorText)
{
    // One message for all the reads of one turn (a walk over a box, a click and the
    // error it escapes with).
    static bool pending = false;
    // The first failure of the turn decides the cause shown; texts of later ones are dropped.
    if (pending)
        return;
    pending = true;
    QString reason = ErrorReasons::of(errorText);
    if (reason.isEmpty())
        reason = ErrorReasons::text(ErrorReasons::Cause::damaged);
    const auto show = [reason] {
        // Lowered as the message goes out, so unreadable records met after this turn are told
        // again.
        pending = false;
        UserMessages::showSnack(nullptr, QStringLiteral("بخشی از داده‌ها خوانده نشد"), SnackType::error, reason);
    };
    // Without an application object there is no event loop to wait for, so the message is shown at
    // once.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, show);
    else
        show();
}

void ErrorHandler::reportEscaped(QObject *receiver, const std::exception &error)
{
    try {
        if (dynamic_cast<const yurn::UnreadableRecordError *>(&error)) {
            tellUnreadable(QString::fromUtf8(error.what()));
            return;
        }
        // Shown on the next turn of the loop: the failure may have been met in a paint.
        const QString text = QString::fromUtf8(error.what());
        // Text and cause are copied now because the exception is gone by the time the timer fires;
        // the receiver may be gone too, hence the QPointer.
        const QString reason = ErrorReasons::of(error);
        QPointer<QObject> context(receiver);
        QTimer::singleShot(0, QCoreApplication::instance(), [context, text, reason] {
            errorManger(context.data(), text,
                        {.showSnackbar = true, .title = QStringLiteral("این کار انجام نشد"), .reason = reason});
        });
    } catch (...) {
        // The error path never fails on its own account.
    }
}

ErrorHandler::ErrorHandler(const QDateTime &now)
{
    const QDateTime t = (now.isValid() ? now : Clock::now()).toLocalTime();
    // Midnight's hour is written as 24 while the date is already the new day's: 00:05:09 ends the
    // stamp with "240509", and 13:05:09 with "130509".
    const int hour = t.time().hour() == 0 ? 24 : t.time().hour();
    timeStamp_ = t.toString(QStringLiteral("yyyyMMdd-")) + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
        + t.toString(QStringLiteral("mmss"));
}

QString ErrorHandler::outPutName() const
{
    return QLatin1String(Address::appFolderName) + QLatin1Char('-') + timeStamp_ + QStringLiteral("-errors.json");
}

QString ErrorHandler::reportJson(const QString &appVersion)
{
    const Device device = utils::getDeviceInfo();
    JsonMap bugs = JsonMap::array();
    // With the box closed a report is still made, its "bugList" an empty array.
    if (YurnBoxes::isOpen(YurnBoxes::bugDb)) {
        for (const auto &bug : YurnBoxes::getBugs().values()) {
            if (bug)
                bugs.push_back(bug->toMap());
        }
    }
    JsonMap report = JsonMap::object();
    report["appVersion"] = appVersion.toStdString();
    report["device"] = device.toMap();
    report["bugList"] = std::move(bugs);
    return JsonFields::dump(report);
}

QString ErrorHandler::createErrorFile() const
{
    const std::optional<QString> documents = Address::documentsDirectory();
    if (!documents || !QDir().mkpath(*documents))
        throw std::runtime_error("the documents folder is not available");
    const QString path = QDir(*documents).filePath(outPutName());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed export
    // leaves an earlier report of the same name whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false.
    file.write(reportJson(AppProviders::user().appVersion).toUtf8());
    if (!file.commit())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    return QDir::toNativeSeparators(path);
}

std::optional<QString> ErrorHandler::shareErrors(const std::function<std::optional<QString>()> &chooseFolder) const
{
    const QString report = createErrorFile();
    // An empty chooseFolder counts as no folder chosen.
    const std::optional<QString> folder = chooseFolder ? chooseFolder() : std::nullopt;
    if (!folder)
        return std::nullopt;
    const QString target = QDir(*folder).filePath(outPutName());
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw std::runtime_error(("cannot replace " + target).toStdString());
    if (!QFile::copy(report, target))
        throw std::runtime_error(("cannot copy the report to " + target).toStdString());
    return QDir::toNativeSeparators(target);
}
