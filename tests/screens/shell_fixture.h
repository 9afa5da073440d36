/*
 * Base fixture for tests that drive whole screens: open() goes to a route, lets the events run and
 * returns the typed screen, while messages and permission denials are collected in snacks and
 * denials. The hooks that collect them are static and point at the fixture, so teardown has an
 * order: screens and pending events first, then the hooks, and the store last.
 */
#pragma once

// A real store in a temporary folder (opened the way the program starts) with a route
// stack in a window-sized host, and the user-facing messages captured.

#include <QStackedWidget>
#include <QtTest/QTest>

#include "../services/test_store.h"
#include "common/time/clock.h"
#include "constants/user_messages.h"
#include "models/record_id.h"
#include "models/shop.h"
#include "models/user.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "router.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"

namespace shell_test {

// One captured message; the object it was raised for is not kept.
struct Snack {
    QString message;
    SnackType type;
};

class ShellTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        testing_store::StoreTest::SetUp();
        UserMessages::setSnackSink([this](QObject *, const QString &m, SnackType t) { snacks.append({m, t}); });
        UserTools::setDenialPresenter([this](QObject *) { ++denials; });
        host.resize(1280, 800);
    }
    void TearDown() override
    {
        // Screens may still save or report while they are destroyed, so they go while the store
        // and the hooks are in place.
        nav.reset();
        testing_store::drainEvents();
        // Qt's processEvents does not run deferred deletes, so they are sent here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UserMessages::setSnackSink({});
        UserTools::setDenialPresenter({});
        Clock::reset();
        testing_store::StoreTest::TearDown();
    }

    // A navigator over the real route table in a host of the given size.
    RouteNavigator &navigator(QSize size = QSize(1280, 800))
    {
        host.resize(size);
        // Later calls resize the host and keep the same navigator, so the route stack survives a
        // change of size.
        if (!nav)
            nav = std::make_unique<RouteNavigator>(&host, &router::generateRoute);
        host.show();
        return *nav;
    }

    // Null if the route gave no page or its screen is of another class, so callers assert on the
    // result before using it.
    template <class Screen>
    Screen *open(const QString &route, const QVariant &arguments = {}, QSize size = QSize(1280, 800))
    {
        RoutePage *page = navigator(size).open(route, arguments);
        testing_store::drainEvents();
        return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
    }

    QStringList snackTexts() const
    {
        QStringList out;
        for (const Snack &s : snacks)
            out << s.message;
        return out;
    }

    // Declared before nav, which holds a pointer to it, so that nav is destroyed first.
    QStackedWidget host;
    std::unique_ptr<RouteNavigator> nav;
    QList<Snack> snacks;
    int denials = 0;
};

// A cashier whose role denies `route`, stored and logged in.
inline User logInACashierDenied(const QString &route)
{
    auto shop = std::make_shared<Shop>();
    shop->userTypes = QList<QVariantMap>{
        {{QStringLiteral("name"), QStringLiteral("cashier")}, {QStringLiteral("routes"), QVariantList{route}}}};
    // Replaces the whole record at key 0, so shop data stored earlier in the test is gone.
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    User cashier;
    cashier.name = QStringLiteral("سارا");
    cashier.userType = QStringLiteral("cashier");
    cashier.userId = newRecordId();
    YurnBoxes::getUsers().put(cashier.userId.toStdString(), std::make_shared<User>(cashier));
    AppProviders::user().setUser(cashier);
    return cashier;
}

} // namespace shell_test
