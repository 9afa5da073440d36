/*
 * Shows two cards on a painted gradient and turns a click on either into a stored app type and a
 * change of route. Both cards go through the static choose(), which needs no screen instance and
 * uses the screen only as the place to show a failed write. The write comes before the navigation,
 * so the next route is opened only after the type has been stored.
 */
#include "waiter_app/app_type_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/widgets/card_button.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "navigator.h"
#include "screens/side_bar/services/shop_record.h"

AppTypeScreen::AppTypeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appTypeScreen"));
    auto *outer = new QHBoxLayout(this);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("appTypePage"));
    page->setMaximumWidth(500);
    outer->addStretch();
    // The page is the only item with a stretch factor, so it takes the width up to its 500 pixel
    // maximum; what remains is split between the two side stretches, which keeps it centred.
    outer->addWidget(page, 1);
    outer->addStretch();

    auto *column = new QVBoxLayout(page);
    column->addStretch();
    auto *title = new QLabel(QStringLiteral("انتخاب نوع کاربری"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: white;"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.6);
    title->setFont(tf);
    column->addWidget(title);
    column->addSpacing(20);

    auto *cards = new QHBoxLayout;
    CardButtonOptions o;
    o.width = 200;
    o.height = 150;
    m_waiter = new CardButton(QStringLiteral("سفارش‌گیر"), QStringLiteral("waiter.png"),
                              [this] { choose(QStringLiteral("waiter"), this); }, o);
    m_waiter->setObjectName(QStringLiteral("waiterCard"));
    m_main = new CardButton(QStringLiteral("برنامه اصلی"), QStringLiteral("accountancy.png"),
                            [this] { choose(QStringLiteral("main"), this); }, o);
    m_main->setObjectName(QStringLiteral("mainCard"));
    cards->addStretch();
    cards->addWidget(m_waiter);
    cards->addWidget(m_main);
    cards->addStretch();
    column->addLayout(cards);
    column->addSpacing(20);

    auto *text = new QLabel(
        QStringLiteral("در این بخش با توجه به نوع کاربری که از برنامه می‌خواهید یک گزینه را انتخاب کنید.\n"
                       " بخش سفارش‌گیر نیاز است به برنامه اصلی در دستگاه دیگر نصب شود."));
    text->setObjectName(QStringLiteral("appTypeHint"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(text);
    column->addStretch();
}

bool AppTypeScreen::choose(const QString &appType, QObject *context)
{
    // The whole record is loaded and written back with one field changed, so the other shop
    // details survive the choice.
    Shop shop = ShopRecord::loadOrDefault();
    shop.appType = appType;
    // A choice that cannot be kept is reported and the screen stays.
    if (!ErrorHandler::guardWrite(context, QStringLiteral("ذخیره نوع برنامه انجام نشد"), [&] { ShopRecord::store(shop); }))
        return false;
    // Only the exact text "waiter" leads to the order-taker home; any other value takes the splash
    // route.
    const QString next = appType == QLatin1String("waiter") ? QStringLiteral("/waiter-home-screen")
                                                            : QStringLiteral("/splash-screen");
    // Without a navigator the choice is still stored and the result is still true.
    if (RouteNavigator *nav = RouteNavigator::instance())
        nav->openAndRemoveAll(next);
    return true;
}

void AppTypeScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), KitStyle::brandGradient(QRectF(rect())));
}
