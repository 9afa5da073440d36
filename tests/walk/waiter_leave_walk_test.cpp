// The order-taker's network page left with a port that is none: the field emptied (Ctrl+A,
// Backspace) or "0", then the back arrow, Escape or the window's close through its
// question. The page tells which port it kept while it is still whole, as it goes; the
// program stays (or ends only through the question) and the stored port is the one kept.
// Driven through the program's real window with real keys and clicks only.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_text_field.h"
#include "constants/snack_bar.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/shop.h"
#include "navigator.h"
#include "screens/side_bar/services/shop_record.h"
#include "services/yurn_boxes.h"
#include "waiter_app/waiter_network_screen.h"
#include "program_walk.h"
#include "window_input.h"

namespace {

const QString kKept = QStringLiteral("پورت نوشته‌شده پذیرفته نشد؛ پورت ۴۱۲۳ ماند");

class WaiterLeaveWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        // Messages go to the window's own bar, as in the program; each is noted with
        // whether the page that said it was still whole then.
        UserMessages::setSnackSink([this](QObject *context, const QString &message, SnackType type) {
            // Whole: still in its page (a page being destroyed is no page any more).
            told.append({message, page && RoutePage::pageOf(page) != nullptr});
            utils::showSnackBar(context, message, type);
        });
        ASSERT_TRUE(startProgram());
        // The first start: the order-taker is chosen, as a new user does.
        ASSERT_TRUE(chooseEdition(QStringLiteral("waiterCard"), QStringLiteral("/waiter-home-screen")));
        // A server on this machine's loopback, on a port set before.
        Shop shop = ShopRecord::loadOrDefault();
        shop.serverIp = QStringLiteral("127.0.0.1");
        shop.subnet = QStringLiteral("127.0.0");
        shop.serverPort = 4123;
        ShopRecord::store(shop);
    }

    // The network page, opened from the home's button.
    WaiterNetworkScreen *openNetworkPage()
    {
        walk::clickText(QStringLiteral("waiterNetwork"));
        if (!walk::waitFor([this] { return route() == QStringLiteral("/waiter-setting-screen"); }))
            return nullptr;
        page = qobject_cast<WaiterNetworkScreen *>(window->navigator()->currentPage()->screen());
        QTest::qWait(50);
        return qobject_cast<WaiterNetworkScreen *>(page.data());
    }

    // The bar's message as the person reads it, while it shows.
    QString shownMessage() const
    {
        auto *bar = window ? window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (!bar || !bar->isVisible())
            return {};
        QLabel *label = bar->findChild<QLabel *>();
        return label ? walk::seenText(label->text()) : QString();
    }

    struct Told {
        QString message;
        bool pageWhole;
    };
    QPointer<QWidget> page;
    QList<Told> told;
};

TEST_F(WaiterLeaveWalk, APortThatIsNoneIsToldAsThePageIsLeftAndTheProgramStays)
{
    enum class Leave { backArrow, escape, closeWindow };
    struct Case {
        const char *name;
        QString typed; // over the port, after Ctrl+A; empty: Backspace
        Leave leave;
    };
    const QList<Case> cases = {
        {"emptied, back arrow", QString(), Leave::backArrow},
        {"emptied, Escape", QString(), Leave::escape},
        {"0, back arrow", QStringLiteral("0"), Leave::backArrow},
        {"0, Escape", QStringLiteral("0"), Leave::escape},
        {"emptied, the window closed through its question", QString(), Leave::closeWindow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        WaiterNetworkScreen *net = openNetworkPage();
        ASSERT_NE(net, nullptr) << route().toStdString();
        QLineEdit *port = net->portField()->lineEdit();
        walk::click(port);
        walk::key(port, Qt::Key_A, Qt::ControlModifier);
        if (c.typed.isEmpty())
            walk::key(port, Qt::Key_Backspace);
        else
            walk::typeKeys(port, c.typed);
        EXPECT_EQ(net->portValue(), std::nullopt) << net->portField()->text().toStdString();

        switch (c.leave) {
        case Leave::backArrow: {
            QToolButton *back = nullptr;
            for (auto *b : net->findChildren<QToolButton *>(QStringLiteral("screenBack")))
                if (b->isVisible())
                    back = b;
            ASSERT_NE(back, nullptr);
            walk::click(back);
            break;
        }
        case Leave::escape:
            walk::key(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
            break;
        case Leave::closeWindow: {
            window->close();
            CustomAlert *question = nullptr;
            ASSERT_TRUE(walk::waitFor([&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *alert = qobject_cast<CustomAlert *>(top); alert && alert->isVisible())
                        question = alert;
                return question != nullptr;
            }));
            walk::click(question->yesButton());
            ASSERT_TRUE(walk::waitFor([this] { return !window->isVisible(); }, 20000));
            break;
        }
        }
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(50);

        // The page said which port it kept, while it was still whole.
        ASSERT_EQ(told.size(), 1) << (told.isEmpty() ? std::string() : told.first().message.toStdString());
        EXPECT_EQ(told.first().message, kKept);
        EXPECT_TRUE(told.first().pageWhole) << "the message came as the page was destroyed";
        EXPECT_EQ(ShopRecord::load()->serverPort, 4123);
        EXPECT_EQ(ShopRecord::load()->serverIp, QStringLiteral("127.0.0.1"));
        if (c.leave == Leave::closeWindow)
            break;
        // The program is still there, on the home, and the person reads what was kept.
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(route(), QStringLiteral("/waiter-home-screen"));
        EXPECT_TRUE(page.isNull()) << "the page is gone";
        EXPECT_EQ(shownMessage(), kKept);
    }
}

} // namespace
