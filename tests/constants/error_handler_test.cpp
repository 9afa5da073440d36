/*
 * These tests hand failures to ErrorHandler::errorManger and look at the places where they come
 * out: four printed lines, a Bug record in the box behind YurnBoxes::getBugs(), and a snack
 * message when one is asked for. The fixture puts collecting sinks in place of the printer and the
 * snack bar, so a test compares its lists with what the store holds. The later tests follow the
 * stored records onward, into the JSON report, its shared copy and the list that ErrorList::rows()
 * builds and trims.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include "../services/test_store.h"
#include "common/time/clock.h"
#include "constants/error_handler.h"
#include "constants/error_list.h"
#include "constants/user_messages.h"
#include "models/bug.h"
#include "models/record_id.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/yurn_boxes.h"

namespace {

class ErrorHandlerTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // Both sinks capture this fixture and are set through static calls, so they outlive a test
        // unless TearDown clears them; a failure reported later would then write into a destroyed
        // object.
        ErrorHandler::setLineSink([this](const QString &line) { lines.append(line); });
        UserMessages::setSnackSink([this](QObject *, const QString &message, SnackType type) {
            snacks.append({message, type});
        });
    }
    void TearDown() override
    {
        // The sinks go first and the store last, the reverse of SetUp, so nothing reported while
        // the store closes reaches the lists.
        ErrorHandler::setLineSink({});
        UserMessages::setSnackSink({});
        Clock::reset();
        StoreTest::TearDown();
    }

    // Gives null for an empty box as well as for two or more records, so ASSERT_TRUE on the result
    // also proves that exactly one record was stored.
    std::shared_ptr<Bug> onlyBug() const
    {
        auto bugs = YurnBoxes::getBugs().values();
        return bugs.size() == 1 ? bugs.front() : nullptr;
    }

    QStringList lines;
    QList<std::pair<QString, SnackType>> snacks;
};

TEST_F(ErrorHandlerTest, PrintsFourLinesAndStoresTheRecord)
{
    // The route name sits on the parent while the failure is reported from the child, so the
    // directory checked below can only come from a walk up the parents. The route option is
    // something else: "OrderTools.save" is printed, but the record's directory is "/home-screen".
    QObject screen;
    screen.setProperty("routeName", QStringLiteral("/home-screen"));
    QObject inner(&screen);

    ErrorHandler::errorManger(&inner, QStringLiteral("boom"),
                              {.route = QStringLiteral("OrderTools.save"), .stacktrace = QStringLiteral("#0 main"),
                               .title = QStringLiteral("OrderTools save error")});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("title: OrderTools save error"),
                                  QStringLiteral("error route :OrderTools.save"),
                                  QStringLiteral("error content :boom"), QStringLiteral("stacktrace :#0 main")}));
    const auto bug = onlyBug();
    ASSERT_TRUE(bug);
    EXPECT_EQ(bug->title, QStringLiteral("OrderTools save error"));
    EXPECT_EQ(bug->errorText, QStringLiteral("boom"));
    EXPECT_EQ(bug->directory, QStringLiteral("/home-screen"));
    EXPECT_EQ(bug->count, 1);
    EXPECT_EQ(bug->stacktrace, QStringLiteral("#0 main"));
    EXPECT_EQ(bug->bugId.size(), 36);
    EXPECT_TRUE(YurnBoxes::getBugs().containsKey(bug->bugId.toStdString()));
    // A context alone shows nothing; showSnackbar has to be set too.
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(ErrorHandlerTest, MissingValuesPrintAsNullAndErrorTextWins)
{
    // "raw" must appear neither in the lines nor in the record, because errorText replaces it in
    // both. A missing value is printed as the word null but stored as nullopt, so the record keeps
    // "absent" apart from any text.
    ErrorHandler::errorManger(nullptr, QStringLiteral("raw"), {.errorText = QStringLiteral("خطا"), .showSnackbar = true});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("title: null"), QStringLiteral("error route :null"),
                                  QStringLiteral("error content :خطا"), QStringLiteral("stacktrace :null")}));
    const auto bug = onlyBug();
    ASSERT_TRUE(bug);
    EXPECT_EQ(bug->errorText, QStringLiteral("خطا"));
    EXPECT_EQ(bug->directory, std::nullopt);
    EXPECT_EQ(bug->title, std::nullopt);
    // No context: stored and printed, nothing shown.
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(ErrorHandlerTest, ShowsTheTitleAsAnErrorMessageWhenAsked)
{
    QObject screen;
    // An exception is accepted as well as a string, and its what() text becomes the stored
    // errorText. The user sees the title, so "disk full" stays out of the message itself.
    ErrorHandler::errorManger(&screen, std::runtime_error("disk full"),
                              {.showSnackbar = true, .title = QStringLiteral("ذخیره نشد")});
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks.first().first, QStringLiteral("ذخیره نشد"));
    EXPECT_EQ(snacks.first().second, SnackType::error);
    EXPECT_EQ(onlyBug()->errorText, QStringLiteral("disk full"));
}

TEST_F(ErrorHandlerTest, QuickFailuresAreAllKept)
{
    // The texts run from "e0" to "e4", so none of them counts as a repeat and each needs a record
    // and a key of its own, however close together they arrive.
    for (int i = 0; i < 5; ++i)
        ErrorHandler::errorManger(nullptr, QStringLiteral("e%1").arg(i));
    EXPECT_EQ(YurnBoxes::getBugs().length(), 5u);
}

// A failure met again and again (a compaction on a full disk, say) is one record whose
// count goes up, not a record per time; another failure still gets its own.
TEST_F(ErrorHandlerTest, AnIdenticalFailureCountsOnItsRecordInsteadOfAddingOne)
{
    const ErrorHandler::Options options{.route = QStringLiteral("Yurn"), .title = QStringLiteral("compaction failed")};
    for (int i = 0; i < 40; ++i)
        ErrorHandler::errorManger(nullptr, QStringLiteral("write failed: No space left on device"), options);
    const auto first = onlyBug();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->count, 40);
    // A repeat must match in both text and title: this call changes only the text, the next one
    // only the title, and each opens a new record with count 1.
    ErrorHandler::errorManger(nullptr, QStringLiteral("write failed: Input/output error"), options);
    ErrorHandler::errorManger(nullptr, QStringLiteral("write failed: No space left on device"),
                              {.route = QStringLiteral("Yurn"), .title = QStringLiteral("another title")});
    // The first failure comes back after two others were stored, so a comparison with the latest
    // record alone would miss it. Its count goes from 40 to 41 and the box stays at three records.
    ErrorHandler::errorManger(nullptr, QStringLiteral("write failed: No space left on device"), options);
    const auto bugs = YurnBoxes::getBugs().values();
    ASSERT_EQ(bugs.size(), 3u);
    for (const auto &bug : bugs)
        EXPECT_EQ(bug->count, bug->bugId == first->bugId ? 41 : 1) << bug->errorText->toStdString();
    // 40 + 1 + 1 + 1 = 43 calls at four lines each make 172 lines; counting on a record saves
    // storage, not printing.
    EXPECT_EQ(lines.size(), 43 * 4) << "every time is still printed";
}

TEST_F(ErrorHandlerTest, ReportFileNameUsesHoursOneToTwentyFour)
{
    // Only the hour 0 is rewritten: 00:15:09 on 7 March becomes 241509 and keeps the date
    // 20250307. 13:05:00 stays 130500, and 9 is padded to 09.
    const std::pair<QDateTime, const char *> cases[] = {
        {QDateTime(QDate(2025, 3, 7), QTime(0, 15, 9)), "vemko-cafe-20250307-241509-errors.json"},
        {QDateTime(QDate(2025, 3, 7), QTime(13, 5, 0)), "vemko-cafe-20250307-130500-errors.json"},
        {QDateTime(QDate(2025, 12, 31), QTime(9, 0, 1)), "vemko-cafe-20251231-090001-errors.json"},
    };
    for (const auto &[when, name] : cases)
        EXPECT_EQ(ErrorHandler(when).outPutName(), QString::fromLatin1(name));
}

TEST_F(ErrorHandlerTest, ReportHoldsVersionDeviceAndRecords)
{
    AppProviders::user().setAppVersion(QStringLiteral("1.2.3"));
    ErrorHandler::errorManger(nullptr, QStringLiteral("first"), {.title = QStringLiteral("A")});
    ErrorHandler::errorManger(nullptr, QStringLiteral("second"), {.title = QStringLiteral("B")});

    // The moment is fixed when the handler is made, so outPutName() gives the same name before and
    // after the file is written.
    const ErrorHandler handler(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    const QString path = handler.createErrorFile();
    EXPECT_EQ(QFileInfo(path).fileName(), handler.outPutName());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(*Address::documentsDirectory()).absoluteFilePath());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains('\n'));
    // ordered_json keeps the keys as they stand in the file. The plain json type sorts them, and
    // the order checks below would then compare alphabetical lists.
    const auto report = nlohmann::ordered_json::parse(text.toStdString());
    std::vector<std::string> keys;
    for (auto it = report.begin(); it != report.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "device", "bugList"}));
    EXPECT_EQ(report["appVersion"], "1.2.3");
    std::vector<std::string> deviceKeys;
    for (auto it = report["device"].begin(); it != report["device"].end(); ++it)
        deviceKeys.push_back(it.key());
    EXPECT_EQ(deviceKeys, (std::vector<std::string>{"platform", "name", "brand", "id"}));
#ifndef Q_OS_WIN
    EXPECT_NE(report["device"]["platform"], "Windows");
#endif
    ASSERT_EQ(report["bugList"].size(), 2u);
    std::vector<std::string> bugKeys;
    for (auto it = report["bugList"][0].begin(); it != report["bugList"][0].end(); ++it)
        bugKeys.push_back(it.key());
    EXPECT_EQ(bugKeys, (std::vector<std::string>{"title", "errorText", "count", "directory", "bugDate", "bugId",
                                                 "stacktrace"}));
}

TEST_F(ErrorHandlerTest, SharingCopiesIntoTheChosenFolderOnly)
{
    const ErrorHandler handler(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    // An empty answer from the chooser means no folder was picked: no copy is made and nullopt
    // comes back, yet the report itself has already been written to the documents folder, as the
    // next line checks.
    EXPECT_EQ(handler.shareErrors([] { return std::optional<QString>(); }), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(QDir(*Address::documentsDirectory()).filePath(handler.outPutName())));

    const QString target = dir.filePath(QStringLiteral("chosen"));
    QDir().mkpath(target);
    const auto copy = handler.shareErrors([&] { return std::optional<QString>(target); });
    ASSERT_TRUE(copy);
    EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath(handler.outPutName())));
    // A second share replaces the copy.
    EXPECT_EQ(handler.shareErrors([&] { return std::optional<QString>(target); }), copy);
}

TEST_F(ErrorHandlerTest, ErrorListKeepsTheNewestTwoHundred)
{
    auto box = YurnBoxes::getBugs();
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0));
    std::vector<std::pair<yurn::Key, std::shared_ptr<Bug>>> entries;
    // Records are a minute apart and titled by age, "0" the oldest and "202" the newest, so a
    // title tells which records survive. They go straight into the box, past errorManger, which
    // leaves the dates in the test's hands.
    for (int i = 0; i < 203; ++i) {
        auto bug = std::make_shared<Bug>();
        bug->bugId = newRecordId();
        bug->bugDate = DateTimes::fromQDateTime(base.addSecs(i * 60));
        bug->title = QString::number(i);
        entries.emplace_back(bug->bugId.toStdString(), bug);
    }
    box.putAll(entries);

    // The returned list still holds all 203 records although one is deleted during the call. Each
    // call removes at most one: the box goes 203, 202, 201, 200 and then stays.
    auto rows = ErrorList::rows();
    ASSERT_EQ(rows.size(), 203);
    EXPECT_EQ(rows.first()->title, QStringLiteral("202"));
    EXPECT_EQ(rows.last()->title, QStringLiteral("0"));
    EXPECT_EQ(box.length(), 202u); // the oldest went; the next rebuilds take the rest
    ErrorList::rows();
    ErrorList::rows();
    EXPECT_EQ(box.length(), 200u);
    EXPECT_EQ(ErrorList::rows().size(), 200);
    EXPECT_EQ(box.length(), 200u);
    // Three removals take the titles 0, 1 and 2, so 3 is the oldest one left.
    for (const auto &bug : box.values())
        EXPECT_GE(bug->title->toInt(), 3);

    EXPECT_EQ(ErrorList::trimToCap(), 0);
    ErrorList::clear();
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(ErrorList::rows().isEmpty());
}

} // namespace
