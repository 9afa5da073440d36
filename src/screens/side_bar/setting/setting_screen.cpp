/*
 * Builds the shop-wide settings page and keeps the user's choices in a working copy, m_values,
 * which is filled from the shop record before the rows are made. Each row's callback changes that
 * copy, and the font and IP printing rows also pass their value to the user provider at once. The
 * copy reaches the record through storeValues, either when the page is left or when the program
 * asks the page to store. Other rows only open further screens or panels. The printer tiles and
 * the application type row open a dialog and finish their work in its callback.
 */
#include "screens/side_bar/setting/setting_screen.h"

#include "services/user_permission.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QVBoxLayout>

#include "common/widgets/custom_alert.h"
#include "constants/error_handler.h"
#include "constants/global_task.h"
#include "constants/utils.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/services/shop_record.h"
#include "common/widgets/drop_list_model.h"
#include "screens/side_bar/setting/print_services/invoice_settings_editor.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/widgets/screen_frame.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"
#include "screens/user_screen/panels/sms_gateway_panel.h"

namespace {

// The label is made without a parent; the column layout it is added to hands it to the body
// widget, which then owns it.
QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: white;"));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    label->setFont(f);
    label->setContentsMargins(4, 12, 4, 2);
    return label;
}

// Pushes the route by name without going through utils::goTo, which the data management row uses
// because that screen is guarded. Does nothing when there is no navigator.
void openDirect(const QString &route)
{
    if (Navigator *nav = GlobalTask::navigator())
        nav->pushNamed(route, QVariant(), {});
}

// Flattens a printer into the map kept in the shop record. "url" holds the system's printer name,
// and "name" holds the description or, when that is empty, the printer name again.
// SettingValues::printerLabel reads "name" first and then "url", so these keys must stay in step
// with it.
QVariantMap printerMap(const QPrinterInfo &info)
{
    return {{QStringLiteral("url"), info.printerName()},
            {QStringLiteral("name"), info.description().isEmpty() ? info.printerName() : info.description()},
            {QStringLiteral("model"), info.makeAndModel()},
            {QStringLiteral("location"), info.location()},
            {QStringLiteral("comment"), QString()},
            {QStringLiteral("default"), info.isDefault()},
            {QStringLiteral("available"), !info.isNull()}};
}

} // namespace

SettingScreen::SettingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingScreen"));
    // This has to come before any row is built, since each settings row takes its starting value
    // from m_values. With no stored record, the struct's own defaults are shown.
    m_values = SettingValues::fromShop(ShopRecord::load());

    auto *frame = new ScreenFrame(QStringLiteral("تنظیمات"), {}, this);
    auto *body = new QWidget;
    body->setMinimumWidth(340);
    body->setMaximumWidth(620);
    auto *column = new QVBoxLayout(body);
    column->setSpacing(6);

    column->addWidget(new DropListItem(QStringLiteral("واحد پول"), m_values.currency, SettingValues::currencies(),
                                       [this](const QString &v) { m_values.currency = v; }, 120));
    // The typed text goes into the working copy first and is replaced only if it is over the
    // limit: "150" puts "99" into both the copy and the field, while "12" stays as typed. Should
    // setting the field report a change again, "99" is not clamped a second time, so the exchange
    // ends there.
    m_discount = new InputItem(QStringLiteral("تخفیف پیش‌فرض :"), QStringLiteral("درصد"), m_values.discountText, 100,
                               [this](const QString &text) {
                                   m_values.discountText = text;
                                   if (const auto clamped = SettingValues::clampedDiscount(text)) {
                                       m_values.discountText = *clamped;
                                       m_discount->setText(*clamped);
                                   }
                               }, nullptr, NumberRules::decimal(0, 100));
    m_discount->setObjectName(QStringLiteral("discountRow"));
    column->addWidget(m_discount);
    column->addWidget(new DropListItem(QStringLiteral("نوع فونت نمایشی"), m_values.fontFamily, SettingValues::fonts(),
                                       [this](const QString &v) {
                                           // Both assignments are needed. The provider changes the
                                           // running program, while the working copy is what
                                           // applyTo writes; without it, leaving the screen would
                                           // put the old font back into the record.
                                           m_values.fontFamily = v;
                                           AppProviders::user().setFontFamily(v);
                                       },
                                       120));

    column->addWidget(sectionTitle(QStringLiteral("تنظیمات پرینتر")));
    column->addWidget(new SwitchItem(QStringLiteral("چاپ با پرینتر IP"), m_values.useIpPrinting, [this](bool on) {
        // Kept in two places for the same reason as the font: the copy for the record, the
        // provider for printing from now on.
        m_values.useIpPrinting = on;
        AppProviders::user().setUseIpPrinting(on);
    }));
    auto *frames = new DropListItem(QStringLiteral("قاب پیش‌فرض چاپ"), m_values.printFrame, SettingValues::printFrames(),
                                    [this](const QString &v) { m_values.printFrame = v; }, 120);
    // Each frame by its Persian name ("رول ۸۰ میلی‌متر"), never by its stored key.
    QStringList frameNames;
    for (const QString &key : SettingValues::printFrames())
        frameNames << InvoiceSettingsEditor::optionLabel(InvoiceSettingsEditor::pageSizeOptions(), key);
    // Keys and names are matched by position, so both lists must have the same order and length.
    // The names were gathered by walking printFrames(), which gives that order. The callback above
    // stores what it receives as the frame, and the record expects a key such as "p80mm".
    frames->control()->setItems(SettingValues::printFrames(), frameNames);
    column->addWidget(frames);
    // The tile is kept in a member because pickPrinter changes its button text after a choice. The
    // number passed selects both the tile and the stored printer: 1 for the first, 2 for the
    // second.
    m_printer1 = new ButtonTile(QStringLiteral("انتخاب پرینتر"), SettingValues::printerLabel(m_values.printer),
                                [this] { pickPrinter(1); });
    column->addWidget(m_printer1);
    m_printer2 = new ButtonTile(QStringLiteral("انتخاب پرینتر2"), SettingValues::printerLabel(m_values.printer2),
                                [this] { pickPrinter(2); });
    column->addWidget(m_printer2);
    // No number rules are passed, so the address is plain text and goes into the copy as typed. An
    // emptied field is stored as no address, and the next opening then shows the default address
    // from fromShop.
    m_ip1 = new InputItem(QStringLiteral("ای پی پرینتر"), QStringLiteral("ip"), m_values.printerIp, 150,
                          [this](const QString &t) { m_values.printerIp = t; });
    column->addWidget(m_ip1);
    m_ip2 = new InputItem(QStringLiteral("ای پی پرینتر 2"), QStringLiteral("ip"), m_values.printerIp2, 150,
                          [this](const QString &t) { m_values.printerIp2 = t; });
    column->addWidget(m_ip2);

    column->addWidget(sectionTitle(QStringLiteral("تنظیمات شبکه")));
    column->addWidget(new ButtonTile(QStringLiteral("تنظیمات سرور"), QStringLiteral("تعیین سرور"),
                                     [] { openDirect(QStringLiteral("/local-server-screen")); }));
    // The gateway's account lives outside the store; only an administrator sets it.
    column->addWidget(new ButtonTile(QStringLiteral("ورود با پیامک"), QStringLiteral("تنظیم"),
                                     [this] { SmsGatewayPanel::openFrom(this); }));
    column->addWidget(sectionTitle(QStringLiteral("متفرقه")));
    // Bulk deletion is guarded like any other guarded screen.
    column->addWidget(new ButtonTile(QStringLiteral("مدیریت داده‌ها"), QStringLiteral("رفتن به صفحه مدیریت"),
                                     [this] { utils::goTo(this, QStringLiteral("/storage-manage-screen")); }));
    column->addWidget(new ButtonTile(QStringLiteral("تغییر نوع کاربری برنامه"), QStringLiteral("تغییر"),
                                     [this] { askChangeAppType(); }));
    column->addWidget(sectionTitle(QStringLiteral("توسعه‌دهنده")));
    column->addWidget(new ButtonTile(QStringLiteral("لیست خطاها"), QStringLiteral("مشاهده"),
                                     [] { openDirect(QStringLiteral("/bug-screen")); }));
    frame->setBody(body);
    // Leaving the screen writes what it holds, while the screen is whole.
    RoutePage::whenLeft(this, [this] { storeInfoShop(); });
    // Before the exit backup is written, what the screen holds goes into the store, and the
    // screen goes on: a change made after it is stored when the screen is left.
    RoutePage::whenStoring(this, [this] { storeValues(this); });
}

// Nothing is stored here; the hook for leaving the page has that task, while the rows and the
// context for errors still exist.
SettingScreen::~SettingScreen() = default;

void SettingScreen::storeInfoShop() { storeInfoShop(this); }

// Stores at most once in the life of the screen. The flag is set before the write, so a repeated
// call does nothing, even if the first write failed. The hook that runs before the exit backup
// calls storeValues directly and leaves the flag alone, so that later edits are still stored on
// leaving.
void SettingScreen::storeInfoShop(QObject *context)
{
    if (m_stored)
        return;
    m_stored = true;
    storeValues(context);
}

void SettingScreen::storeValues(QObject *context)
{
    // The store is gone when the program is ending: nothing to write into.
    if (!YurnBoxes::isOpen(YurnBoxes::shopDb))
        return;
    // The record is read afresh instead of reusing the one from opening. applyTo then replaces
    // just the fields this screen holds, and changes made elsewhere to the other fields in the
    // meantime are kept.
    const Shop stored = ShopRecord::loadOrDefault();
    // The untouched record is kept for the comparison below. If both are equal but no record
    // stands under key 0, the write still goes ahead, so a shop without a record gets one.
    Shop shop = stored;
    m_values.applyTo(shop);
    // A store that changes nothing writes nothing.
    if (shop == stored && YurnBoxes::getShopInfo().containsKey(std::int64_t(0)))
        return;
    // The lambda refers to the local record, so it has to run before this function returns.
    ErrorHandler::guardWrite(context, QStringLiteral("ذخیره تنظیمات انجام نشد"),
                             [&] { ShopRecord::store(shop); });
}

// Asks before leaving for the application type screen. A second press while the alert is open does
// nothing, and the user must pass managesProgram before the alert is made.
void SettingScreen::askChangeAppType()
{
    if (m_appTypeAlert)
        return;
    if (!UserTools::managesProgram(this))
        return;
    // The callback may run when the screen no longer exists, so it reaches the alert through a
    // guarded pointer. The alert is closed before the navigator removes the open pages.
    QPointer<SettingScreen> self(this);
    auto *alert = new CustomAlert(
        QStringLiteral("آیا از تغییر نوع برنامه (اصلی به سفارش‌گیر) مطمئن هستید؟"),
        [self] {
            if (self && self->m_appTypeAlert)
                self->m_appTypeAlert->closeWith(true);
            if (RouteNavigator *nav = RouteNavigator::instance())
                nav->openAndRemoveAll(QStringLiteral("/app-type-screen"));
        },
        {}, nullptr, window());
    // The alert deletes itself on closing, which clears the QPointer below and allows the question
    // to be asked again.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_appTypeAlert = alert;
    alert->open();
}

// Shows the system's printers and puts the chosen one into slot 1 or 2. Only the working copy and
// the tile's text change here; the record follows when the screen stores. Closing the dialog
// without a choice keeps the earlier printer.
void SettingScreen::pickPrinter(int slot)
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(slot == 1 ? QStringLiteral("پرینتر را انتخاب کنید") : QStringLiteral("پرینتر2 را انتخاب کنید"));
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(dialog->windowTitle()));
    auto *list = new QListWidget;
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // One row is added for each printer in the same order, so a row number is also an index into
    // the printers list.
    for (const QPrinterInfo &info : printers)
        list->addItem(info.description().isEmpty() ? info.printerName() : info.description());
    // This row is only a notice. Choosing it gives row 0 with a list size of 0, which fails the
    // range check below, so the dialog closes and nothing is changed.
    if (printers.isEmpty())
        list->addItem(QStringLiteral("پرینتری یافت نشد"));
    column->addWidget(list);
    // A click chooses the printer, as Enter or a double click do.
    auto choose = [this, dialog, list, printers, slot] {
        const int row = list->currentRow();
        if (row >= 0 && row < printers.size()) {
            const QVariantMap chosen = printerMap(printers.at(row));
            (slot == 1 ? m_values.printer : m_values.printer2) = chosen;
            (slot == 1 ? m_printer1 : m_printer2)->setButtonText(SettingValues::printerLabel(chosen));
        }
        dialog->accept();
    };
    // The dialog is the context of both connections, so they end with it. The lambda holds its own
    // copy of the printer list because open() returns at once and the local list is gone by the
    // time of a click.
    connect(list, &QListWidget::itemClicked, dialog, choose);
    connect(list, &QListWidget::itemActivated, dialog, choose);
    dialog->open();
}
