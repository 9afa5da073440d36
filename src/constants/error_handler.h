#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QObject;

// The program's single error path. Each action catches its own failure and hands it
// here: the failure is printed to the console, kept as an error record in "bug_db"
// (when that box is open; the same failure again adds one to its record's count and
// dates it now instead of adding a record) and, when asked and a context is given, shown to the user
// as an error message: the title as it stands, and under it, in Persian, the cause and
// the way out (ErrorReasons), or where the details are kept when the cause is unknown.
//
//   catch (const std::exception &e) {
//       ErrorHandler::errorManger(this, e, {.title = QStringLiteral("OrderTools save error")});
//   }
// The named arguments of ErrorHandler::errorManger, in their order.
struct ErrorOptions {
    std::optional<QString> errorText;  // kept instead of the error's own text
    std::optional<QString> route;      // a place text, only printed
    bool showSnackbar = false;
    std::optional<QString> stacktrace;
    std::optional<QString> title;
    std::optional<QString> reason;     // the cause and way out shown under the title (found from the error when none)
};

class ErrorHandler {
public:
    using Options = ErrorOptions;

    // A handler for one export of the error list, named by the time it was made.
    explicit ErrorHandler(const QDateTime &now = QDateTime());

    // "yyyyMMdd-kkmmss" in local time; the hour runs from 01 to 24 (24 after midnight).
    QString timeStamp() const { return timeStamp_; }

    // The report's file name: "vemko-cafe-<time stamp>-errors.json".
    QString outPutName() const;

    // The report as JSON text: "appVersion", "device" and "bugList" (every record of
    // "bug_db" in key order), in this order, without indentation.
    static QString reportJson(const QString &appVersion);

    // Writes the report into the documents folder, replacing a file of the same name,
    // and returns its path. Throws std::runtime_error when it cannot be written.
    QString createErrorFile() const;

    // Writes the report, then copies it into the folder `chooseFolder` gives, replacing
    // a file of the same name. Returns the copy's path, or none when the user chose no
    // folder (the report stays in the documents folder). Throws when writing or copying
    // fails.
    std::optional<QString> shareErrors(const std::function<std::optional<QString>()> &chooseFolder) const;

    // `context` is the reporting view (or any object under it), or null.
    static void errorManger(QObject *context, const QString &error, const Options &options = {});
    static void errorManger(QObject *context, const std::exception &error, const Options &options = {});

    // While the boxes open on another thread at start, the error path reads no box: its
    // records are printed and kept in memory, and stored (where "bug_db" is open) once
    // released, in the order they were met.
    static void holdRecords();
    static void releaseRecords();

    // Runs a write a screen makes (a box put or delete, a file written) and reports its
    // failure here, shown to the user as `userMessage`; a large write that failed part way
    // (LargeWrite::PartlyDone) is shown as what it did and did not do instead. True when
    // the write went through.
    //   if (!ErrorHandler::guardWrite(this, QStringLiteral("ذخیره انجام نشد"), [&] { box.put(k, v); }))
    //       return;
    static bool guardWrite(QObject *context, const QString &userMessage, const std::function<void()> &write);

    // A record of a box that cannot be read (its data file was cut or changed from outside,
    // or is damaged): the engine has reported it already. Tells the person at the counter
    // what happened and the way out (from `errorText`'s cause), on a later turn of the event
    // loop (it may be met while a view paints), once however many reads of that turn meet
    // such records.
    static void tellUnreadable(const QString &errorText);

    // A failure that escaped an action into the event loop (the application's notify()):
    // a record that cannot be read is told (tellUnreadable), anything else goes the error
    // path with its message shown. Never throws.
    static void reportEscaped(QObject *receiver, const std::exception &error);

    // The name of the route that encloses `context`: the "routeName" property of the
    // object or its nearest parent that has one; none without a context.
    static std::optional<QString> routeNameOf(const QObject *context);

    // Where the lines are printed; stdout unless replaced (tests capture them).
    using LineSink = std::function<void(const QString &line)>;
    static void setLineSink(LineSink sink);

private:
    QString timeStamp_;
};
