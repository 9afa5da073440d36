// The engine's events on Qt's event loop: delivered after the write, never inside it.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "qt_executor.h"
#include "registry/yurn.h"

namespace {
// The event loop the glue posts to.
QCoreApplication &application()
{
    // QCoreApplication keeps a reference to argc and goes on using argv while it lives, so these
    // are static like the application itself. Both tests share the one instance, since Qt allows
    // only one at a time.
    static int argc = 1;
    static char name[] = "yurn_qt_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
} // namespace

TEST(QtGlue, EventsArriveOnTheEventLoopAfterTheWrite)
{
    application();
    QTemporaryDir dir;
    yurn::YurnImpl engine;
    engine.setExecutor(std::make_shared<QtExecutor>());
    auto box = engine.openBox("qt_box", dir.path().toStdString());
    BoxListenableObject watch(box);
    QSignalSpy changed(&watch, &BoxListenableObject::changed);
    QSignalSpy keys(&watch, &BoxListenableObject::keyChanged);

    box.put("a", yurn::Value(1));
    box.deleteKey("a");
    // Both writes are done, yet the count is still zero: the executor has to post the events, not
    // call the listener from inside put or deleteKey.
    EXPECT_EQ(changed.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 2);
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.at(0).at(0).toString(), "a");
    // The flag tells a removal from a write: false for the put, true for the deleteKey after it.
    EXPECT_FALSE(keys.at(0).at(1).toBool());
    EXPECT_TRUE(keys.at(1).at(1).toBool());
}

TEST(QtGlue, DestroyedListenableGetsNothing)
{
    application();
    QTemporaryDir dir;
    yurn::YurnImpl engine;
    engine.setExecutor(std::make_shared<QtExecutor>());
    auto box = engine.openBox("qt_box2", dir.path().toStdString());
    int calls = 0;
    {
        BoxListenableObject watch(box);
        QObject::connect(&watch, &BoxListenableObject::changed, [&] { ++calls; });
        box.put(1, yurn::Value(1));
    }
    // The put ran while the listener lived, but its event only gets its turn here, after the
    // listener is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}
