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
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include "app_setup.h"
#include "monkey_walk.h"
#include "router.h"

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

} // namespace

TEST_P(MonkeyWalk, HoldsUnderRandomInput)
{
    monkey::WalkPlan plan;
    plan.route = GetParam().route;
    plan.size = GetParam().size;
    plan.seed = seedFor(GetParam());
    plan.actions = actionsPerWalk();
    const QStringList arguments = monkey::walkArguments(plan);
    const QString replay = QStringLiteral("QT_QPA_PLATFORM=offscreen %1 %2")
                               .arg(QCoreApplication::applicationFilePath(), arguments.join(QLatin1Char(' ')));
    std::cout << "walk: " << replay.toStdString() << std::endl;

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    const bool finished = child.waitForFinished(childTimeout() * 1000);
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QStringList lines = QString::fromUtf8(child.readAll()).split(QLatin1Char('\n'));
    QStringList actions, other;
    for (const QString &line : lines)
        (line.startsWith(QLatin1String("monkey #")) ? actions : other) << line;
    const bool held = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (held) {
        std::cout << other.filter(QStringLiteral("monkey: the program held")).join(QLatin1Char('\n')).toStdString() << std::endl;
        return;
    }
    const QString how = !finished ? QStringLiteral("did not finish within %1 s (hung)").arg(childTimeout())
                        : child.exitStatus() == QProcess::CrashExit
                            ? QStringLiteral("crashed")
                            : QStringLiteral("ended with code %1").arg(child.exitCode());
    ADD_FAILURE() << "the walk on " << plan.route.toStdString() << " at " << plan.size.width() << "x" << plan.size.height()
                  << " " << how.toStdString() << ", seed " << plan.seed << "\nits last actions:\n"
                  << actions.mid(std::max<qsizetype>(0, actions.size() - 30)).join(QLatin1Char('\n')).toStdString()
                  << "\nwhat it wrote at the end:\n"
                  << other.mid(std::max<qsizetype>(0, other.size() - 120)).join(QLatin1Char('\n')).toStdString()
                  << "\nreplay: " << replay.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Routes, MonkeyWalk, ::testing::ValuesIn(cases()), caseName);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
