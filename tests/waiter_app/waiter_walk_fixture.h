#pragma once

// The waiter edition's screens on a real store and route stack: LanScreensTest with short
// link timings; WaiterWalkTest drives the order-taker through the window, against a main
// program's server in a process of its own (ServerProcess: staff "ali", password "1234").

#include <csignal>
#include <sys/types.h>

#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTcpServer>

#include "../screens/orders/order_fixture.h"
#include "../screens/shell_fixture.h"
#include "../services/lan/lan_fixture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_text_field.h"
#include "constants/error_handler.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/orders_screen/widgets/editor_fields.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/setting/server_screen/local_server_screen.h"
#include "providers/user_provider.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "services/lan/local_address.h"
#include "services/lan/pack_log_model.h"
#include "waiter_app/panels/waiter_order_info_panel.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "waiter_app/services/waiter_settings.h"
#include "waiter_app/waiter_add_order_screen.h"
#include "waiter_app/waiter_app_setting_screen.h"
#include "waiter_app/waiter_home_screen.h"
#include "waiter_app/waiter_network_screen.h"
#include "waiter_app/widgets/waiter_order_list_model.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "waiter_app/panels/waiter_login_panel.h"
#include "models/bug.h"
#include "providers/app_providers.h"
#include "window_input.h"

#include <QApplication>
#include <QListView>
#include <cmath>

using namespace order_fixture;
using lan_fixture::waitUntil;

namespace waiter_walk {

class LanScreensTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
        LanTimings &t = LanTimings::current();
        t.examineDelay = 20;
        t.pushPause = 60;
        t.stopWait = 40;
    }
    void TearDown() override
    {
        nav.reset();
        ClientProvider::reset();
        ServerProvider::reset();
        LanTimings::reset();
        ShellTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    Pack keep(const QString &id, std::int64_t number, std::int64_t table, int minutesAgo)
    {
        Order o;
        o.orderId = id;
        o.billNumber = number;
        o.tableNumber = table;
        o.modifiedDate = DateTimes::fromQDateTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        const Pack p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
        YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(p));
        return p;
    }
};

inline QStringList ids(const std::vector<Pack> &packs)
{
    QStringList out;
    for (const Pack &p : packs)
        out << p.packId;
    return out;
}


// A main program's server in a process of its own (staff "ali", password "1234"), on its
// own data folder or on `folder` (a restart keeps the orders it stored), with settings
// such as "examine=2000" or "guessDelay=300" (lan_server_peer reads them).
class ServerProcess {
public:
    explicit ServerProcess(const QStringList &settings = {}, const QString &folder = QString())
        : folder(folder.isEmpty() ? dir.path() : folder)
    {
        process.start(QStringLiteral(LAN_SERVER_PEER), QStringList{this->folder} + settings);
        if (process.waitForStarted(5000) && waitUntil([&] { return process.canReadLine(); }, 10000))
            port = quint16(QString::fromUtf8(process.readLine()).trimmed().mid(5).toInt());
    }
    ~ServerProcess() { end(); }
    // A line on the server's input: "stop" (the operator's stop) or "push".
    void command(const char *line)
    {
        process.write(line);
        process.write("\n");
    }
    // The server held still (its process stopped) and let go again: what reaches it
    // meanwhile waits in its socket, read once it goes on, however slow this machine is.
    void hold() { ::kill(pid_t(process.processId()), SIGSTOP); }
    void letGo() { ::kill(pid_t(process.processId()), SIGCONT); }
    void end()
    {
        letGo();
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    QTemporaryDir dir;
    QString folder;
    QProcess process;
    quint16 port = 0;
};

class WaiterWalkTest : public LanScreensTest {
protected:
    void SetUp() override
    {
        LanScreensTest::SetUp();
        AppProviders::user().appType = QStringLiteral("waiter");
        storeItem(QStringLiteral("چای"), 30000, {ingredient(QStringLiteral("W"), 2)});
    }
    void TearDown() override
    {
        UserMessages::setDetailedSnackSink({});
        LanScreensTest::TearDown();
    }
    // Messages kept as they are seen: the title and, under it, the cause and the way out.
    void keepDetailedSnacks()
    {
        UserMessages::setDetailedSnackSink([this](QObject *, const QString &m, const QString &detail, SnackType t) {
            snacks.append({detail.isEmpty() ? m : m + QLatin1Char('\n') + detail, t});
        });
    }
    // The till's own server in this process (staff "ali", password "1234"), and the
    // order-taker's home linked to it through the network page.
    void linkToTheTillInThisProcess()
    {
        lan_fixture::storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        quint16 port = 0;
        startTillAndLink(port);
    }
    // The till's own server started in this process (its port kept in `port`), and the
    // order-taker's home linked to it through the network page as "ali" ("1234"), stored
    // by the caller.
    void startTillAndLink(quint16 &port)
    {
        ServerProvider &server = ServerProvider::instance();
        server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
        server.initServer();
        server.startOrCloseServer();
        ASSERT_TRUE(server.isRunning());
        port = server.listeningPort();
        ASSERT_NE(open<WaiterHomeScreen>(QStringLiteral("/waiter-home-screen")), nullptr);
        ASSERT_NO_FATAL_FAILURE(connectThroughTheNetworkPage(port, QStringLiteral("ali"), QStringLiteral("1234")));
    }
    QWidget *current() { return nav->currentPage(); }
    template <class W>
    W *child(const char *name)
    {
        return current() ? current()->findChild<W *>(QLatin1String(name)) : nullptr;
    }
    void clickBack()
    {
        for (auto *b : current()->findChildren<QToolButton *>(QStringLiteral("screenBack")))
            if (b->isVisible()) {
                walk::click(b);
                return;
            }
        ADD_FAILURE() << "no back arrow";
    }
    // Clears the field through the keyboard and types the text.
    void replaceText(CustomTextField *field, const QString &text)
    {
        walk::click(field->lineEdit());
        walk::key(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        walk::key(field->lineEdit(), Qt::Key_Backspace);
        walk::typeText(field->lineEdit(), text);
    }
    // On the network page (opened from the home): address, port and waiter typed, then
    // "connect" pressed; the attempt's end is awaited.
    void typeLinkAndConnect(quint16 port, const QString &userName, const QString &password)
    {
        walk::click(child<QWidget>("waiterNetwork"));
        ASSERT_NE(qobject_cast<WaiterNetworkScreen *>(nav->currentPage()->screen()), nullptr);
        replaceText(child<CustomTextField>("addressField"), QStringLiteral("127.0.0.1"));
        replaceText(child<CustomTextField>("portField"), QString::number(port));
        replaceText(child<CustomTextField>("staffUserName"), userName);
        if (!password.isEmpty())
            replaceText(child<CustomTextField>("staffPassword"), password);
        walk::click(child<QWidget>("connectButton"));
        ASSERT_TRUE(waitUntil([] { return !ClientProvider::instance().isConnecting(); }, 8000));
    }
    void connectThroughTheNetworkPage(quint16 port, const QString &userName, const QString &password)
    {
        ASSERT_NO_FATAL_FAILURE(typeLinkAndConnect(port, userName, password));
        ASSERT_TRUE(waitUntil([] { return ClientProvider::instance().isConnected(); }, 5000));
        clickBack();
        ASSERT_NE(qobject_cast<WaiterHomeScreen *>(nav->currentPage()->screen()), nullptr);
    }
    // The card itself (not its action) clicked: the details dialog.
    WaiterOrderInfoPanel *openDetails(int row)
    {
        QListView *list = child<QListView>("waiterOrderList");
        const QModelIndex index = home()->model()->index(row);
        list->scrollTo(index);
        const QRect card = list->visualRect(index).adjusted(6, 3, -6, -3);
        const QRect action = CardRowDelegate::actionRect(card, 0, list->layoutDirection());
        const QPoint away(action.center().x() < card.center().x() ? card.right() - 30 : card.left() + 30, card.center().y());
        walk::click(list->viewport(), Qt::LeftButton, away);
        WaiterOrderInfoPanel *panel = nullptr;
        waitUntil([&] {
            for (auto *p : home()->window()->findChildren<WaiterOrderInfoPanel *>())
                if (p->isVisible())
                    panel = p;
            return panel != nullptr;
        });
        return panel;
    }
    // The card's action ("ویرایش") of the row, clicked where it is drawn.
    void clickCardAction(int row)
    {
        QListView *list = child<QListView>("waiterOrderList");
        ASSERT_NE(list, nullptr);
        list->scrollTo(home()->model()->index(row));
        walk::click(list->viewport(), Qt::LeftButton, walk::cardActionRect(list, row).center());
    }
    bool snackHas(const QString &part) const
    {
        for (const QString &s : snackTexts())
            if (s.contains(part))
                return true;
        return false;
    }
    // On the home: a new order of one tea, saved.
    void orderOneTea()
    {
        walk::click(child<QWidget>("waiterNewOrder"));
        auto *editor = qobject_cast<WaiterAddOrderScreen *>(nav->currentPage()->screen());
        ASSERT_NE(editor, nullptr);
        saveOneTeaIn(editor);
    }
    void saveOneTeaIn(WaiterAddOrderScreen *editor)
    {
        auto *grid = editor->findChild<ItemSelectionPart *>();
        ASSERT_NE(grid, nullptr);
        testing_store::drainEvents();
        ASSERT_GT(grid->model()->rowCount(), 0);
        walk::click(grid->view()->viewport(), Qt::LeftButton, grid->view()->visualRect(grid->model()->index(0, 0)).center());
        ASSERT_TRUE(waitUntil([&] { return editor->state()->lines().size() == 1; }));
        walk::click(editor->findChild<QWidget *>(QStringLiteral("waiterSave")));
    }
    WaiterLoginPanel *loginPanel()
    {
        for (auto *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<WaiterLoginPanel *>(w); p && p->isVisible())
                return p;
        return nullptr;
    }
    // What the editor's "شماره فاکتور:" shows.
    static QString numberShown(WaiterAddOrderScreen *editor)
    {
        for (auto *b : editor->findChildren<TitleButton *>())
            if (b->findChild<QLabel *>() && b->findChild<QLabel *>()->text().contains(QStringLiteral("شماره فاکتور")))
                return b->valueButton()->text();
        return QString();
    }
    WaiterHomeScreen *home() { return qobject_cast<WaiterHomeScreen *>(nav->currentPage()->screen()); }
    QString cardText(int row) { return home()->model()->data(home()->model()->index(row), Qt::DisplayRole).toString(); }
    // The home's row of the order `id`, -1 when it is not shown; its card's text.
    int rowOf(const QString &id)
    {
        const std::vector<Pack> &shown = home()->shownPacks();
        for (int row = 0; row < int(shown.size()); ++row)
            if (shown[size_t(row)].packId == id)
                return row;
        return -1;
    }
    QString cardOf(const QString &id) { return rowOf(id) < 0 ? QString() : cardText(rowOf(id)); }
    // The device's kept copy of the order `id`.
    std::optional<Pack> kept(const QString &id)
    {
        const auto p = YurnBoxes::getPack().get(id.toStdString());
        return p ? std::optional<Pack>(*p) : std::nullopt;
    }
};

// WCAG contrast ratio of two colours.
inline double contrast(const QColor &a, const QColor &b)
{
    auto lum = [](const QColor &c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double l1 = lum(a), l2 = lum(b);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}
} // namespace waiter_walk
