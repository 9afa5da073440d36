// Every failure a user is shown says, in Persian, what happened and what to do; the
// internal text stays in the error list.
#include <gtest/gtest.h>

#include <cerrno>

#include "../services/test_store.h"
#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "constants/safe_box_open.h"
#include "constants/user_messages.h"
#include "models/bug.h"
#include "models/json_guard.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"

using ErrorReasons::Cause;

namespace {

// Gives the number of the cause, not a name, so a failed comparison prints two integers beside the
// label of the case.
int causeName(Cause c) { return int(c); }

} // namespace

// The cause is found from the engine's and the system's own errors and texts.
TEST(ErrorReasons, EachFailureHasItsOwnCause)
{
    // The cause is held as a function, not a value, so causeOf runs in the loop at the end and its
    // result is checked under the label of its own case. The functions capture the two helpers
    // below by reference, which is why those must live as long as the table.
    struct Case {
        const char *what;
        std::function<Cause()> cause;
        Cause expected;
    };
    // The message is the same for every errno, so only the number can tell these cases apart.
    const auto file = [](int e) { return yurn::FileError("write failed: /data/db/order_db.yurn: system text", e); };
    // Path and number are fixed here, so the reason text alone decides: too many levels gives
    // nestedTooDeep, an unknown typeId gives newerVersion, and the bad UTF-8 text gives damaged.
    const auto frame = [](const std::string &reason) {
        return yurn::UndecodableFrameError("/data/db/item_db.yurn", 120, reason);
    };
    // One cause can be reached by several roads: ENOSPC and the text "No space left on device"
    // both give diskFull. Similar words can also part: "nested more than 256 levels deep" in a
    // frame is nestedTooDeep, while "a JSON text nested more than 256 levels" is jsonTooDeep. A
    // change to the matching has to keep both kinds of case right.
    const std::vector<Case> cases = {
        {"disk full (errno)", [&] { return ErrorReasons::causeOf(file(ENOSPC)); }, Cause::diskFull},
        {"no permission (errno)", [&] { return ErrorReasons::causeOf(file(EACCES)); }, Cause::noPermission},
        {"read-only (errno)", [&] { return ErrorReasons::causeOf(file(EROFS)); }, Cause::readOnly},
        {"folder missing (errno)", [&] { return ErrorReasons::causeOf(file(ENOENT)); }, Cause::folderMissing},
        {"a file where a folder should be (errno)", [&] { return ErrorReasons::causeOf(file(ENOTDIR)); }, Cause::fileInTheWay},
        {"a file where a folder should be (text)",
         [] { return ErrorReasons::causeOf(QStringLiteral("Can't open file: Not a directory")); }, Cause::fileInTheWay},
        {"locked by a running copy (errno)", [&] { return ErrorReasons::causeOf(file(EWOULDBLOCK)); }, Cause::lockedByCopy},
        {"too deep", [&] { return ErrorReasons::causeOf(frame("Values are nested more than 256 levels deep. Frame might be corrupted.")); },
         Cause::nestedTooDeep},
        {"newer version",
         [&] { return ErrorReasons::causeOf(frame("YurnError: Cannot read, unknown typeId: 77. Did you forget to register an adapter?")); },
         Cause::newerVersion},
        {"damaged frame", [&] { return ErrorReasons::causeOf(frame("Bad UTF-8 encoding found while decoding string.")); }, Cause::damaged},
        {"record cut from outside",
         [] {
             // The error class does not settle the cause. This UnreadableRecordError says the box
             // file was cut short after opening and is changedOutside; the one further down, of
             // the same class but ending in "bad type", is damaged.
             return ErrorReasons::causeOf(yurn::UnreadableRecordError(
                 "The record under key k of box \"order_db\" cannot be read: the box file was cut short after the box was opened"));
         },
         Cause::changedOutside},
        {"record rewritten from outside (text)",
         [] {
             // A plain string carries no class, so the wording alone has to lead to
             // changedOutside, even though it shares "cannot be read" with the damaged record
             // below.
             return ErrorReasons::causeOf(QStringLiteral(
                 "The record under key k of box \"order_db\" cannot be read: its bytes in the box file changed after the box was opened"));
         },
         Cause::changedOutside},
        {"record that does not decode",
         [] { return ErrorReasons::causeOf(yurn::UnreadableRecordError("The record under key k cannot be read: bad type")); },
         Cause::damaged},
        {"closed box", [] { return ErrorReasons::causeOf(yurn::YurnError("Box has already been closed.")); }, Cause::boxClosed},
        {"zip into a missing folder", [] { return ErrorReasons::causeOf(QStringLiteral("Can't open file: No such file or directory")); },
         Cause::folderMissing},
        {"zip on a full disk", [] { return ErrorReasons::causeOf(QStringLiteral("Write error: No space left on device")); }, Cause::diskFull},
        {"zip refused", [] { return ErrorReasons::causeOf(QStringLiteral("Can't open file: Permission denied")); }, Cause::noPermission},
        {"printer not answering", [] { return ErrorReasons::causeOf(QStringLiteral("اتصال به پرینتر 127.0.0.1:9100 برقرار نشد")); },
         Cause::printerSilent},
        {"connection refused", [] { return ErrorReasons::causeOf(QStringLiteral("Connection refused")); }, Cause::printerSilent},
        {"host unknown", [] { return ErrorReasons::causeOf(QStringLiteral("Host not found")); }, Cause::hostNotFound},
        {"timed out", [] { return ErrorReasons::causeOf(QStringLiteral("Socket operation timed out")); }, Cause::timedOut},
        {"no network", [] { return ErrorReasons::causeOf(QStringLiteral("Network unreachable")); }, Cause::networkDown},
        {"lock text", [] { return ErrorReasons::causeOf(QStringLiteral("lock failed: /db/shop_db.lock: Resource temporarily unavailable")); },
         Cause::lockedByCopy},
        {"journal owed", [] { return ErrorReasons::causeOf(QStringLiteral("the saves of the last session are not complete yet")); },
         Cause::journalOwed},
        {"a file from outside too deep (text)",
         [] { return ErrorReasons::causeOf(QStringLiteral("محتوای فایل پشتیبان معتبر نیست: a JSON text nested more than 256 levels was refused")); },
         Cause::jsonTooDeep},
        {"a message too large (error)",
         [] { return ErrorReasons::causeOf(JsonGuard::LimitError(JsonGuard::LimitError::Kind::size, {})); }, Cause::jsonTooLarge},
        {"a list too long (text)",
         [] { return ErrorReasons::causeOf(QStringLiteral("a JSON list longer than 10000 elements was refused")); },
         Cause::jsonListTooLong},
        {"something else", [] { return ErrorReasons::causeOf(QStringLiteral("boom")); }, Cause::unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(causeName(c.cause()), causeName(c.expected)) << c.what;
}

// Each known cause has its own Persian sentence; none is shared, none is English.
TEST(ErrorReasons, EachCauseHasItsOwnPersianWayOut)
{
    QStringList seen;
    // The loop walks the enum by number, so it relies on diskFull and jsonListTooLong being the
    // two ends of the known causes with no gaps between them. A cause added outside these ends is
    // not covered until the bounds move, and unknown must stay outside, since its text is empty.
    for (int i = int(Cause::diskFull); i <= int(Cause::jsonListTooLong); ++i) {
        const QString t = ErrorReasons::text(Cause(i));
        EXPECT_FALSE(t.isEmpty()) << i;
        // Comparing with the sentences already seen catches a text copied to a second cause; the
        // number printed is that of the later one.
        EXPECT_FALSE(seen.contains(t)) << i;
        // One letter, alef, stands for the whole check: a sentence left in English has none and
        // fails.
        EXPECT_TRUE(t.contains(QChar(0x0627))) << i; // Persian letters
        seen.append(t);
    }
    // An unknown cause has no sentence of its own. The message() check below shows what fills the
    // gap: the title, a line break, then the pointer to the error list.
    EXPECT_TRUE(ErrorReasons::text(Cause::unknown).isEmpty());
    EXPECT_NE(ErrorReasons::text(Cause::newerVersion), ErrorReasons::text(Cause::nestedTooDeep));
    EXPECT_EQ(ErrorReasons::message(QStringLiteral("BackupTools - createZipFile error"), QString()),
              QStringLiteral("BackupTools - createZipFile error\n") + ErrorReasons::seeErrorList());
}

namespace {

// Fixture for the finished message as a user reads it. The sink receives title and detail apart
// and joins them with a line break, so a test can compare a whole message with one string.
class ErrorMessageTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The printed lines are not under test here, so this sink drops them.
        ErrorHandler::setLineSink([](const QString &) {});
        UserMessages::setDetailedSnackSink([this](QObject *, const QString &m, const QString &detail, SnackType) {
            snacks.append(m + QLatin1Char('\n') + detail);
        });
    }
    void TearDown() override
    {
        ErrorHandler::setLineSink({});
        UserMessages::setSnackSink({});
        StoreTest::TearDown();
    }
    QStringList snacks;
    // Serves as the context of each report; with a null context the failure would be stored but no
    // message shown.
    QObject screen;
};

} // namespace

// The title stays as it stands; the cause and the way out follow; the internal text goes
// to the error list only.
TEST_F(ErrorMessageTest, TheMessageCarriesTheTitleAndThePersianReason)
{
    // The text carries a file path on purpose: the message must leave it out, while the stored
    // record must keep what() whole, path included.
    const yurn::FileError full("write failed: /home/x/db/item_db.yurn: No space left on device", ENOSPC);
    ErrorHandler::errorManger(&screen, full, {.showSnackbar = true, .title = QStringLiteral("ذخیره آیتم انجام نشد")});
    ASSERT_EQ(snacks.size(), 1);
    // The caller gives only a title, so the second line has to be worked out from the error
    // itself, here from ENOSPC or its text.
    EXPECT_EQ(snacks[0], QStringLiteral("ذخیره آیتم انجام نشد\n") + ErrorReasons::text(Cause::diskFull));
    EXPECT_FALSE(snacks[0].contains(QLatin1String("item_db")));
    const auto bugs = YurnBoxes::getBugs().values();
    ASSERT_EQ(bugs.size(), 1u);
    EXPECT_EQ(bugs.front()->errorText, QString::fromUtf8(full.what()));

    // A reason the caller knows better wins; an unknown cause points at the error list.
    ErrorHandler::errorManger(&screen, QStringLiteral("boom"),
                              {.showSnackbar = true, .title = QStringLiteral("T"), .reason = QStringLiteral("R")});
    // The same "boom" and title as the call before, only without a reason. The first message
    // therefore ends in "R" and this one in the pointer to the error list.
    ErrorHandler::errorManger(&screen, QStringLiteral("boom"), {.showSnackbar = true, .title = QStringLiteral("T")});
    // mid(1) skips the disk-full message already checked above.
    EXPECT_EQ(snacks.mid(1), (QStringList{QStringLiteral("T\nR"), QStringLiteral("T\n") + ErrorReasons::seeErrorList()}));
}

// A start-up refusal names its own cause in Persian and carries no engine text; the
// English message keeps the detail.
TEST(ErrorReasons, StartUpRefusalsSayTheirOwnCauseInPersian)
{
    // Here the function throws instead of returning a cause, because it plays the part of the box
    // opening that fails.
    struct Case {
        const char *what;
        std::function<void()> fail;
        Cause cause;
    };
    // The first three cases differ only in the reason text of the frame, the last three also in
    // their errno, so both ways of finding a cause are tried at start-up.
    const std::vector<Case> cases = {
        {"too deep",
         [] { throw yurn::UndecodableFrameError("/d/item_db.yurn", 9, "Values are nested more than 256 levels deep. Frame might be corrupted."); },
         Cause::nestedTooDeep},
        {"newer version",
         [] { throw yurn::UndecodableFrameError("/d/item_db.yurn", 9, "YurnError: Cannot read, unknown typeId: 90. Did you forget to register an adapter?"); },
         Cause::newerVersion},
        {"damaged", [] { throw yurn::UndecodableFrameError("/d/item_db.yurn", 9, "Bad UTF-8 encoding found while decoding string."); },
         Cause::damaged},
        {"no permission", [] { throw yurn::FileError("open failed: /d/item_db.yurn: Permission denied", EACCES); }, Cause::noPermission},
        {"read-only", [] { throw yurn::FileError("open failed: /d/item_db.yurn: Read-only file system", EROFS); }, Cause::readOnly},
        {"disk full", [] { throw yurn::FileError("open failed: /d/item_db.yurn: No space left on device", ENOSPC); }, Cause::diskFull},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // Adds the label to any check that fails in this round; without it the six cases would
        // look alike in the output.
        SCOPED_TRACE(c.what);
        try {
            // The thrown engine error must come out of openWith as a StartUpError. Any other
            // exception type passes the catch below and ends the test at that case.
            SafeBoxOpen::openWith(QStringLiteral("item_db"), dir.path(), c.fail, nullptr);
            // Reached only when openWith returns normally. ADD_FAILURE records that without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "start-up went on";
        } catch (const StartUpError &e) {
            // The sentence is taken from ErrorReasons::text, so a refusal at start-up and a snack
            // message explain the same cause in the same words.
            EXPECT_TRUE(e.persian().contains(ErrorReasons::text(c.cause))) << e.persian().toStdString();
            // The box is named twice, by a Persian name for the user and by its id, which ties the
            // message to the box that was asked for.
            EXPECT_TRUE(e.persian().contains(QStringLiteral("داده‌های «آیتم‌ها» (item_db)")));
            // The probes come from the thrown errors: each one carries a path starting with "/d/",
            // and the too-deep text contains "Frame". Finding either would mean that engine text
            // had slipped into the Persian message.
            EXPECT_FALSE(e.persian().contains(QLatin1String("/d/"))) << e.persian().toStdString();
            EXPECT_FALSE(e.persian().contains(QLatin1String("Frame"))) << e.persian().toStdString();
            EXPECT_FALSE(e.english().isEmpty());
        }
    }
}
