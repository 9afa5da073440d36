// The crash hunt: for every route of the program (the main edition's and the
// order-taker's), at a desktop and a phone width, a seeded random walk of a person's input
// through the window (monkey_walk.h). Each walk runs in a child process, this program run
// again with the walk's arguments, so a crash fails only its route and names the seed and
// the last actions that led to it.
//
//   VR_MONKEY_SEED=fresh   new seeds on every run (printed; the default is a fixed seed per route)
//   VR_MONKEY_SEED=<n>     seeds drawn from n
//   VR_MONKEY_ACTIONS=<n>  actions per walk
//   VR_MONKEY_CHILD_TIMEOUT=<s>  seconds a walk may take before it counts as hung (240)
//
// A walk is replayed with the command the failure prints:
//   QT_QPA_PLATFORM=offscreen monkey_test --walk --route=/AddOrderScreen --seed=... --size=1280x800 --actions=60
#include <QApplication>
#include <QHashSeed>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include "app_setup.h"
#include "monkey_walk.h"
#include "router.h"
#include "walk_clock.h"

namespace {

struct Case {
    QString route;
    QSize size;
};

// How a case is named in the test's listing.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.route.toStdString() << " " << c.size.width() << "x" << c.size.height();
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const QString &route : router::routeNames())
        for (const QSize size : {QSize(1280, 800), QSize(400, 800)})
            out.push_back({route, size});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    QString name;
    for (const QChar c : info.param.route)
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            name += c;
    return QStringLiteral("%1_%2").arg(name).arg(info.param.size.width()).toStdString();
}

// The seed of a route's walk: fixed per route and size unless VR_MONKEY_SEED asks otherwise.
quint64 seedFor(const Case &c)
{
    const QString asked = qEnvironmentVariable("VR_MONKEY_SEED");
    if (asked == QLatin1String("fresh"))
        return QRandomGenerator::system()->generate64() >> 1;
    quint64 seed = asked.isEmpty() ? 1 : asked.toULongLong();
    // FNV-1a over the route and the width: each walk its own path.
    quint64 hash = 1469598103934665603ULL;
    for (const char b : (c.route + QString::number(c.size.width())).toUtf8()) {
        hash ^= quint8(b);
        hash *= 1099511628211ULL;
    }
    return (seed ^ hash) >> 1;
}

// How long a walk may take before it counts as hung, in seconds.
int childTimeout()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("VR_MONKEY_CHILD_TIMEOUT", &ok);
    return ok && s > 0 ? s : 240;
}

int actionsPerWalk()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VR_MONKEY_ACTIONS", &ok);
    return ok && n > 0 ? n : 60;
}

class MonkeyWalk : public ::testing::TestWithParam<Case> {};

// One walk run in a child process, and what it wrote.
struct ChildWalk {
    QString replay;      // the command that runs it again
    bool finished = false;
    bool crashed = false;
    int exitCode = 0;
    QStringList actions; // the lines "monkey #..."
    QStringList other;
    // The actions the walk says it ran to the end; -1 when it does not say.
    int held = -1;

    bool ok() const { return finished && !crashed && exitCode == 0; }
    QString how() const
    {
        return !finished ? QStringLiteral("did not finish within %1 s (hung)").arg(childTimeout())
               : crashed ? QStringLiteral("crashed")
                         : QStringLiteral("ended with code %1").arg(exitCode);
    }
};

QString replayCommand(const monkey::WalkPlan &plan)
{
    return QStringLiteral("QT_QPA_PLATFORM=offscreen %1 %2")
        .arg(QCoreApplication::applicationFilePath(), monkey::walkArguments(plan).join(QLatin1Char(' ')));
}

ChildWalk runChild(const monkey::WalkPlan &plan)
{
    ChildWalk out;
    const QStringList arguments = monkey::walkArguments(plan);
    out.replay = replayCommand(plan);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted(10000)) {
        out.other << child.errorString();
        return out;
    }
    out.finished = child.waitForFinished(childTimeout() * 1000);
    if (!out.finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    out.crashed = child.exitStatus() == QProcess::CrashExit;
    out.exitCode = child.exitCode();
    static const QRegularExpression heldLine(QStringLiteral("^monkey: the program held through (\\d+) actions"));
    for (const QString &line : QString::fromUtf8(child.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("monkey #"))) {
            out.actions << line;
            continue;
        }
        out.other << line;
        if (const auto m = heldLine.match(line); m.hasMatch())
            out.held = m.captured(1).toInt();
    }
    return out;
}

QString tail(const QStringList &lines, qsizetype n)
{
    return lines.mid(std::max<qsizetype>(0, lines.size() - n)).join(QLatin1Char('\n'));
}

} // namespace

TEST_P(MonkeyWalk, HoldsUnderRandomInput)
{
    monkey::WalkPlan plan;
    plan.route = GetParam().route;
    plan.size = GetParam().size;
    plan.seed = seedFor(GetParam());
    plan.actions = actionsPerWalk();
    std::cout << "walk: " << replayCommand(plan).toStdString() << std::endl;
    const ChildWalk walk = runChild(plan);
    if (walk.ok() && walk.held == plan.actions) {
        std::cout << "monkey: the program held through " << walk.held << " actions" << std::endl;
        return;
    }
    const QString how = walk.ok() ? QStringLiteral("ended after %1 of its %2 actions").arg(walk.held).arg(plan.actions)
                                  : walk.how();
    ADD_FAILURE() << "the walk on " << plan.route.toStdString() << " at " << plan.size.width() << "x" << plan.size.height()
                  << " " << how.toStdString() << ", seed " << plan.seed << "\nits last actions:\n"
                  << tail(walk.actions, 30).toStdString() << "\nwhat it wrote at the end:\n"
                  << tail(walk.other, 120).toStdString() << "\nreplay: " << walk.replay.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, MonkeyWalk, ::testing::ValuesIn(cases()), caseName);

// A seed replays its walk: the same seed run twice walks the same actions, on routes
// whose walks once parted (the log-in screen's at its 24th or 78th action, the order
// editor's at its 143rd), and one of the order-taker's edition.
struct ReplayCase {
    Case route;
    quint64 seed; // 0: the route's own fixed seed
};

void PrintTo(const ReplayCase &c, std::ostream *out)
{
    PrintTo(c.route, out);
}

class MonkeyReplay : public ::testing::TestWithParam<ReplayCase> {};

// What keeps two runs of one plan from being a replay of a whole walk; empty when they
// are one: both ran every action of the plan to its end, step for step the same. Two
// walks that end early at the same step are no replay: the length is the plan's.
QString replayFault(const monkey::WalkPlan &plan, const ChildWalk &first, const ChildWalk &second)
{
    QStringList faults;
    const qsizetype common = std::min(first.actions.size(), second.actions.size());
    qsizetype parted = -1;
    for (qsizetype i = 0; i < common && parted < 0; ++i)
        if (first.actions.at(i) != second.actions.at(i))
            parted = i;
    if (parted < 0 && first.actions.size() != second.actions.size())
        parted = common;
    if (parted >= 0)
        faults << QStringLiteral("the two walks of seed %1 part at their step %2:\nfirst:  %3\nsecond: %4\nthe steps before:\n%5")
                      .arg(plan.seed)
                      .arg(parted)
                      .arg(first.actions.value(parted), second.actions.value(parted),
                           first.actions.mid(std::max<qsizetype>(0, parted - 10), std::min<qsizetype>(parted, 10)).join(QLatin1Char('\n')));
    const std::pair<const char *, const ChildWalk *> runs[] = {{"first", &first}, {"second", &second}};
    for (const auto &[name, run] : runs) {
        if (!run->ok())
            faults << QStringLiteral("the %1 walk %2:\n%3").arg(QLatin1String(name), run->how(), tail(run->other, 20));
        else if (run->held != plan.actions)
            faults << QStringLiteral("the %1 walk held through %2 of its %3 actions").arg(QLatin1String(name)).arg(run->held).arg(plan.actions);
    }
    if (!faults.isEmpty())
        faults << QStringLiteral("replay: ") + first.replay;
    return faults.join(QLatin1Char('\n'));
}

TEST_P(MonkeyReplay, SameSeedSameWalk)
{
    monkey::WalkPlan plan;
    plan.route = GetParam().route.route;
    plan.size = GetParam().route.size;
    // VR_MONKEY_SEED (fresh, or a number) asks for other seeds here too.
    plan.seed = GetParam().seed && qEnvironmentVariableIsEmpty("VR_MONKEY_SEED") ? GetParam().seed : seedFor(GetParam().route);
    plan.actions = 150;
    std::cout << "walk: " << replayCommand(plan).toStdString() << std::endl;
    const ChildWalk first = runChild(plan);
    const ChildWalk second = runChild(plan);
    std::cout << "the walks ran " << first.actions.size() << " and " << second.actions.size() << " logged steps, "
              << first.held << " and " << second.held << " actions" << std::endl;
    ASSERT_TRUE(first.finished && second.finished) << "a walk hung: " << tail(first.other, 40).toStdString();
    const QString fault = replayFault(plan, first, second);
    EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
}

// The replay check itself: two walks that both end at the same early step, with the same
// steps up to there, are refused as a replay, whether the early end is told as a failure
// (an exit code) or comes quietly (the program's loop left, the walk exiting as if all
// went well, short of its length).
TEST(MonkeyReplayCheck, TwoWalksEndingAtTheSameEarlyStepAreNoReplay)
{
    monkey::WalkPlan plan;
    plan.route = QStringLiteral("/choose-user-screen");
    plan.size = QSize(1280, 800);
    plan.seed = 4787640907217563029ULL;
    plan.actions = 150;
    plan.failAt = 24;
    const ChildWalk first = runChild(plan);
    const ChildWalk second = runChild(plan);
    ASSERT_TRUE(first.finished && second.finished);
    EXPECT_EQ(first.actions, second.actions) << "the planted failure ends both at the same step";
    EXPECT_EQ(first.held, -1);
    const QString fault = replayFault(plan, first, second);
    EXPECT_TRUE(fault.contains(QStringLiteral("a failure planted at action 24"))) << fault.toStdString();

    // A quiet early end (early, to keep the check short): both walks exit 0 and say how far
    // they held.
    plan.failAt = 0;
    plan.quitAt = 8;
    const ChildWalk quietFirst = runChild(plan);
    const ChildWalk quietSecond = runChild(plan);
    ASSERT_TRUE(quietFirst.finished && quietSecond.finished);
    EXPECT_TRUE(quietFirst.ok() && quietSecond.ok()) << quietFirst.how().toStdString() << "\n"
                                                     << tail(quietFirst.other, 20).toStdString();
    EXPECT_EQ(quietFirst.actions, quietSecond.actions) << "the planted quit ends both at the same step";
    EXPECT_EQ(quietFirst.held, 7);
    const QString quietFault = replayFault(plan, quietFirst, quietSecond);
    EXPECT_TRUE(quietFault.contains(QStringLiteral("the first walk held through 7 of its 150 actions")))
        << quietFault.toStdString();
    plan.quitAt = 0;

    // The same plan without the planted end is a replay.
    plan.actions = 30;
    EXPECT_EQ(replayFault(plan, runChild(plan), runChild(plan)), QString());
}

std::string replayName(const ::testing::TestParamInfo<ReplayCase> &info)
{
    return caseName(::testing::TestParamInfo<Case>(info.param.route, info.index));
}

INSTANTIATE_TEST_SUITE_P(Seeds, MonkeyReplay,
                         ::testing::Values(ReplayCase{{QStringLiteral("/choose-user-screen"), QSize(1280, 800)}, 4787640907217563029ULL},
                                           ReplayCase{{QStringLiteral("/AddOrderScreen"), QSize(1280, 800)}, 0},
                                           ReplayCase{{QStringLiteral("/items-screen"), QSize(400, 800)}, 0},
                                           ReplayCase{{QStringLiteral("/waiter-home-screen"), QSize(400, 800)}, 0}),
                         replayName);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStringList given;
    for (int i = 0; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    if (given.contains(QLatin1String("--walk"))) {
        // A walk replays from its seed: hashes iterate in the same order on every run,
        // and the main thread runs on the walk's own time.
        QHashSeed::setDeterministicGlobalSeed();
        WalkClock::install();
    }
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);
    monkey::WalkPlan plan;
    if (monkey::planFromArguments(QCoreApplication::arguments(), plan))
        return monkey::runWalk(plan);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
