#include "screens/splash_screen/splash_screen.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>


#include "common/widgets/card_button.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/start_up.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/analytics/services/analytics_ledger.h"
#include "screens/bill_screen/services/bill_list_index.h"
#include "screens/other_expenses_screen/services/expense_list_index.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/items_screen/widgets/list_pictures.h"
#include "screens/splash_screen/splash_tools.h"
#include "services/freed_pages.h"

namespace {

int &delay()
{
    static int ms = SplashTools::splashDelayMs;
    return ms;
}

QLabel *picture(const QString &name, const QString &fallback, double scale)
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    const QPixmap pm = CardButton::assetPixmap(QStringLiteral("icons"), name);
    if (!pm.isNull()) {
        label->setPixmap(pm);
    } else {
        label->setText(fallback);
        QFont f = label->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * scale);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: white;"));
        label->setLayoutDirection(Qt::LeftToRight);
    }
    return label;
}

} // namespace

void SplashScreen::setDelayMs(int ms) { delay() = ms; }
int SplashScreen::delayMs() { return delay(); }

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    auto *column = new QVBoxLayout(this);
    auto *brand = new QVBoxLayout;
    brand->addStretch();
    brand->addWidget(picture(QStringLiteral("vemko-white.png"), QStringLiteral("VEMKO"), 4.0));
    brand->addWidget(picture(QStringLiteral("vemko-text.png"), QStringLiteral("RUDU"), 2.0));
    brand->addStretch();
    column->addLayout(brand, 5);
    auto *publisher = picture(QStringLiteral("publisher.png"), QStringLiteral("cafe & restaurant"), 1.0);
    column->addWidget(publisher, 1);
    m_version = new QLabel;
    m_version->setObjectName(QStringLiteral("splashVersion"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("color: white;"));
    m_version->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_version);
    // Loading starts in a later turn, once the boxes are open (at start they open while
    // the splash shows).
    StartUp::whenStarted(this, [this] { start(); });
}

void SplashScreen::start()
{
    try {
        SplashTools::loadStartData();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.title = QStringLiteral("SplashScreen - getInitData error")});
    }
    m_version->setText(QCoreApplication::applicationName() + QLatin1Char(' ') + AppProviders::user().appVersion);
    SplashTools::startOnlineWork(this);
    ListPictures::loadReaderAhead();
    emit startDataLoaded();
    // While the splash waits, the order lists' index is made, so that the history (the
    // home screen's first panel) and the board open without a pass over every order.
    QTimer::singleShot(0, this, [this] {
        try {
            OrderScreen::prepare();
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(this, e, {.title = QStringLiteral("SplashScreen - order lists error")});
        }
    });
    // So are the bill and expense lists' indexes and the analytics figures' ledger, each in
    // a turn of its own, so that the bills, the expenses and the report open without
    // reading every record.
    QTimer::singleShot(0, this, [this] {
        try {
            BillListIndex::shared().refresh();
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(this, e, {.title = QStringLiteral("SplashScreen - bill list error")});
        }
    });
    QTimer::singleShot(0, this, [this] {
        try {
            ExpenseListIndex::shared().refresh();
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(this, e, {.title = QStringLiteral("SplashScreen - expense list error")});
        }
    });
    QTimer::singleShot(0, this, [this] {
        try {
            AnalyticsLedger::shared().ensureFollowing();
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(this, e, {.title = QStringLiteral("SplashScreen - analytics error")});
        }
    });
    // Opening the boxes and making the indexes above free much room on the way, which the
    // allocator would keep for the whole run: its pages go back once they are made.
    QTimer::singleShot(0, this, [] { FreedPages::giveBack(); });
    QTimer::singleShot(delay(), this, [this] {
        const QString route = SplashTools::chooseFirstRoute();
        if (RouteNavigator *nav = RouteNavigator::instance())
            if (nav->currentPage() == RoutePage::pageOf(this))
                nav->openAndRemoveAll(route);
    });
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), KitStyle::brandGradient(QRectF(rect())));
    if (!m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &SplashScreen::painted);
    }
}
