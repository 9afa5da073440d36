/*
 * Builds the settings page from the stored shop record and writes the choices back when the page
 * is left. The constructor copies the record into members, and the currency and font rows update
 * those members as the user picks. The discount stays in its text field until storeInfoShop()
 * reads it there. Nothing reaches the record before that call, though a new font is shown at once.
 */
#include "waiter_app/waiter_app_setting_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "common/widgets/custom_text_field.h"
#include "constants/error_handler.h"
#include "constants/utils.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "waiter_app/services/waiter_settings.h"

namespace {
QLabel *section(const QString &text)
{
    auto *l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight:bold;color:#5D4037;padding-top:8px;"));
    return l;
}
} // namespace

WaiterAppSettingScreen::WaiterAppSettingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waiterAppSettingScreen"));
    setLayoutDirection(Qt::RightToLeft);
    auto *frame = new ScreenFrame(QStringLiteral("تنظیمات"), {}, this);
    QVBoxLayout *col = frame->setCardBody(450);

    QString discountText;
    // With no record the member defaults from the header stand and the discount field starts
    // blank.
    if (const std::optional<Shop> shop = ShopRecord::load()) {
        m_currency = shop->currency;
        m_font = shop->fontFamily.value_or(QStringLiteral("Shabnam"));
        discountText = QString::number(shop->preDiscount);
        // No row edits this value; it is only carried along to storeInfoShop().
        m_hidden = shop->reservedNumber;
    }
    auto *currency = new DropListItem(QStringLiteral("واحد پول"), m_currency, WaiterSettings::currencies(),
                                      [this](const QString &c) { m_currency = c; }, 120);
    currency->setObjectName(QStringLiteral("waiterCurrency"));
    col->addWidget(currency);
    m_discount = new InputItem(QStringLiteral("تخفیف پیش‌فرض :"), QStringLiteral("درصد"), discountText, 100, [this](const QString &typed) {
        // The text is replaced only when clamping altered it, so an accepted entry is left as
        // typed.
        const QString clamped = WaiterSettings::clampDiscount(typed);
        if (clamped != typed)
            m_discount->setText(clamped);
    }, nullptr, NumberRules::decimal(0, 100));
    m_discount->setObjectName(QStringLiteral("waiterDiscount"));
    col->addWidget(m_discount);
    auto *font = new DropListItem(QStringLiteral("نوع فونت نمایشی"), m_font, WaiterSettings::fonts(), [this](const QString &f) {
        m_font = f;
        // Applies the font to the running app now; the shop record gets it on leaving.
        AppProviders::user().setFontFamily(f);
    }, 120);
    font->setObjectName(QStringLiteral("waiterFont"));
    col->addWidget(font);
    col->addWidget(section(QStringLiteral("متفرقه")));
    col->addWidget(new ButtonTile(QStringLiteral("تغییر نوع کاربری برنامه"), QStringLiteral("تغییر"), [] {
        if (RouteNavigator *nav = RouteNavigator::instance())
            nav->openAndRemoveAll(QStringLiteral("/app-type-screen"));
    }));
    col->addWidget(section(QStringLiteral("توسعه‌دهنده")));
    col->addWidget(new ButtonTile(QStringLiteral("لیست خطاها"), QStringLiteral("مشاهده"),
                                  [this] { utils::goTo(this, QStringLiteral("/bug-screen")); }));
    RoutePage::whenLeft(this, [this] { storeInfoShop(); });
}

WaiterAppSettingScreen::~WaiterAppSettingScreen() = default;

void WaiterAppSettingScreen::storeInfoShop()
{
    // Only the first call writes; later ones return here.
    if (m_stored)
        return;
    m_stored = true;
    // Loads the record afresh, so fields this page doesn't set keep their present values.
    Shop shop = ShopRecord::loadOrDefault();
    shop.currency = m_currency;
    shop.fontFamily = m_font;
    // Text that yields no number is stored as 0.
    shop.preDiscount = utils::stringToDoubleOr(m_discount->text(), 0);
    shop.reservedNumber = m_hidden;
    // The lambda holds the local shop by reference, so it must run before this method returns.
    ErrorHandler::guardWrite(nullptr, QStringLiteral("ذخیره تنظیمات انجام نشد"), [&] { ShopRecord::store(shop); });
}
