#include "screens/bill_screen/panels/bill_panels.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

#include "common/img/invoice_img.h"
#include "common/pdf/invoice_figures.h"
#include "common/time/jalali_tools.h"
#include "common/txt/invoice_text.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/translators.h"
#include "constants/user_messages.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "constants/save_dialog.h"
#include "constants/utils_ui.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/side_bar/setting/print_services/invoice_print_actions.h"
#include "screens/side_bar/setting/print_services/invoice_print_settings_page.h"
#include "screens/side_bar/setting/print_services/panel_printing.h"
#include "services/address.h"
#include "services/user_permission.h"

namespace {

QLabel *label(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

} // namespace

// ---------------------------------------------------------------- texts

QString BillTexts::date(const std::optional<DateTime> &d)
{
    if (!d)
        return QStringLiteral("نامشخص");
    return JalaliTools::formatDigits(DateTimes::toQDateTime(*d).date());
}

QString BillTexts::date(const QDateTime &d)
{
    if (!d.isValid())
        return QStringLiteral("نامشخص");
    return JalaliTools::formatDigits(d.date());
}

QString BillTexts::money(double amount)
{
    return MoneyRule::text(amount) + QLatin1Char(' ') + AppProviders::user().currency();
}

QColor BillTexts::accent(const Bill &bill, const QColor &otherwise)
{
    return accent(BillTools::isReturn(bill), BillTools::isPreBill(bill), otherwise);
}

QColor BillTexts::accent(bool returned, bool preBill, const QColor &otherwise)
{
    if (returned)
        return QColor(0xE5, 0x39, 0x35);
    if (preBill)
        return QColor(0xFF, 0xB3, 0x00);
    return otherwise;
}

QColor BillTexts::balanceColour(double balance)
{
    if (balance > 0)
        return QColor(0xE5, 0x39, 0x35);
    return balance == 0 ? QColor(0x00, 0x89, 0x7B) : QColor(0x39, 0x49, 0xAB);
}

QString BillTexts::typeLine(const Bill &bill)
{
    QString t = BillTools::isCostBill(bill) ? QStringLiteral("خرید") : QStringLiteral("فروش");
    if (BillTools::isReturn(bill))
        t += QStringLiteral(" برگشتی");
    if (BillTools::isPreBill(bill))
        t += utils::listSeparator() + QStringLiteral("پیش\u200cفاکتور");
    t += utils::listSeparator() + QStringLiteral("شماره ") + utils::showCount(bill.billNumber.value_or(0));
    return utils::toPersianDigits(t);
}

// ---------------------------------------------------------------- print panel

BillPrintPanel::BillPrintPanel(const Bill &bill, QWidget *parent, PrintRoads *roads) : QWidget(parent), m_bill(bill)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    auto *top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("اندازه صفحه و قالب ظاهری از بخش تنظیمات چاپ انتخاب می‌شود."),
                         QStringLiteral("color:#616161"), body),
                   1);
    auto *settings = new QPushButton(KitStyle::icon(QStringLiteral("settings"), QColor(0x42, 0x42, 0x42), 18),
                                     QStringLiteral("تنظیمات"), body);
    settings->setObjectName(QStringLiteral("printSettings"));
    settings->setAutoDefault(false);
    connect(settings, &QPushButton::clicked, this, [this] { openSettings(); });
    top->addWidget(settings, 0, Qt::AlignTop);
    col->addLayout(top);
    col->addWidget(label(QStringLiteral("چاپ و نمایش نهایی:"), QStringLiteral("font-weight:bold"), body));
    auto *row = new QWidget(body);
    auto *flow = new FlowLayout(8, 8, row);
    const QList<std::pair<QString, std::function<void()>>> actions = {
        {QStringLiteral("چاپ نهایی"), [this] { printPdf(false); }},
        {QStringLiteral("نمایش"), [this] { printPdf(true); }},
        {QStringLiteral("اشتراک‌گذاری / ذخیره"), [this] { sharePdf(); }},
        {QStringLiteral("نمایش تصویر"), [this] { openImagePage(); }},
        {QStringLiteral("نمایش متنی"), [this] { openTextPage(); }},
    };
    for (const auto &[text, action] : actions) {
        auto *b = new QPushButton(text, row);
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
        connect(b, &QPushButton::clicked, this, action);
        flow->addWidget(b);
        m_buttons << b;
    }
    col->addWidget(row);
    m_dialog = new CustomDialog(QStringLiteral("نمایش و چاپ"), body, {}, parent);
    setParent(m_dialog);
    hide();
    InvoicePrintActions::Titles titles{QStringLiteral("printPanel-printPdf function error"),
                                       QStringLiteral("printPanel-printPdf function error"),
                                       QStringLiteral("printPanel-sharePdf function error")};
    m_actions = std::make_unique<InvoicePrintActions>(m_dialog, m_bill, false, titles, roads);
    m_chooser = [this](const QString &title, const QString &suggested) -> std::optional<QString> {
        return utils::askSavePath(m_dialog, title, Address::documentsDirectory().value_or(QString()), suggested,
                                  QStringLiteral("PDF (*.pdf)"));
    };
}

BillPrintPanel::~BillPrintPanel() = default;

void BillPrintPanel::showOver() { m_dialog->showOver(); }

void BillPrintPanel::printPdf(bool isView)
{
    if (isView)
        m_actions->previewInvoice();
    else
        PanelPrinting::print(m_buttons.value(0), *m_actions, false, m_dialog);
}

void BillPrintPanel::sharePdf() { m_actions->exportInvoice(m_chooser); }

QWidget *BillPrintPanel::openImagePage()
{
    return utils::showAsWindow(new InvoicePage(m_bill), m_dialog, QStringLiteral("نمایش تصویر"));
}

QWidget *BillPrintPanel::openTextPage()
{
    return utils::showAsWindow(new InvoiceTextPage(m_bill), m_dialog, QStringLiteral("نمایش متنی"));
}

QWidget *BillPrintPanel::openSettings()
{
    auto *page = new InvoicePrintSettingsPage(InvoicePrintSettingsPage::Source(m_bill));
    connect(page, &InvoicePrintSettingsPage::closed, page, &QWidget::close);
    return utils::showAsWindow(page, m_dialog, QStringLiteral("تنظیمات چاپ فاکتور"));
}

// ---------------------------------------------------------------- delete dialog

namespace {

// What deleting the bill does to the stock, asked as the box's title: the bill's own
// move undone. A purchase brought its wares in and a sale took them out; a return moved
// them the other way.
QString restoreQuestion(const Bill &bill)
{
    const bool cost = BillTools::isCostBill(bill);
    if (BillTools::isReturn(bill))
        return cost ? QStringLiteral("کالاهای برگشتی به انبار برگردد") : QStringLiteral("کالاهای برگشتی از انبار کم شود");
    return cost ? QStringLiteral("کالاهای فاکتور از انبار کم شود") : QStringLiteral("کالاهای فروخته شده به انبار برگردد");
}

} // namespace

DeleteBillDialog::DeleteBillDialog(const Bill &bill, std::function<void(std::optional<bool>)> done, QWidget *parent)
    : QWidget(parent), m_done(std::move(done)), m_restoreInventory(!BillTools::isPreBill(bill))
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->addWidget(label(QStringLiteral("آیا از حذف فاکتور شماره ") +
                             utils::toPersianDigits(QString::number(bill.billNumber.value_or(0))) +
                             QStringLiteral(" مطمئن هستید؟"),
                         QStringLiteral("font-weight:bold"), body));
    if (BillTools::isPreBill(bill)) {
        col->addWidget(label(QStringLiteral("این پیش‌فاکتور اثری روی موجودی نداشته است."),
                             QStringLiteral("color:#FF8F00"), body));
    } else {
        m_restore = new QCheckBox(restoreQuestion(bill), body);
        m_restore->setObjectName(QStringLiteral("restoreInventory"));
        m_restore->setChecked(true);
        connect(m_restore, &QCheckBox::toggled, this, [this](bool on) { m_restoreInventory = on; });
        col->addWidget(m_restore);
        col->addWidget(label(QStringLiteral("در صورت فعال بودن، تغییر موجودی هنگام حذف اعمال می‌شود."),
                             QStringLiteral("color:#757575"), body));
    }
    auto *cancel = new QPushButton(QStringLiteral("انصراف"), body);
    cancel->setObjectName(QStringLiteral("cancelDelete"));
    cancel->setAutoDefault(false);
    m_delete = new QPushButton(KitStyle::icon(QStringLiteral("delete"), Qt::white, 16), QStringLiteral("حذف فاکتور"),
                               body);
    m_delete->setObjectName(QStringLiteral("confirmDelete"));
    m_delete->setStyleSheet(QStringLiteral("QPushButton{background:#E53935;color:white;border-radius:8px;padding:6px 14px}"
                                           "QPushButton:focus{border:2px solid #1A237E}"));
    m_dialog = new CustomDialog(QStringLiteral("حذف فاکتور"), body, CustomDialog::Options{{cancel, m_delete}}, parent);
    setParent(m_dialog);
    hide();
    connect(cancel, &QPushButton::clicked, this, [this] { m_dialog->closeWith(QVariant()); });
    connect(m_delete, &QPushButton::clicked, this, [this] { m_dialog->closeWith(QVariant(m_restoreInventory)); });
    connect(m_dialog, &CustomDialog::closedWith, this, [this](const QVariant &v) {
        if (m_answered)
            return;
        m_answered = true;
        if (m_done)
            m_done(v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt);
    });
}

void DeleteBillDialog::showOver()
{
    m_dialog->showOver();
    m_delete->setFocus();
}

DeleteBillDialog *BillDeletion::run(QWidget *context, const Bill &bill, std::function<void()> deleted)
{
    if (!UserTools::userPermission(context, QStringLiteral("deleteBill")))
        return nullptr;
    QPointer<QWidget> ctx(context);
    const QString id = bill.billId;
    auto *dialog = new DeleteBillDialog(bill, [ctx, id, deleted](std::optional<bool> answer) {
        if (!answer)
            return;
        try {
            BillTools::deleteBill(id, *answer);
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(ctx, e, {.showSnackbar = true, .title = QStringLiteral("حذف فاکتور انجام نشد")});
            return;
        }
        if (ctx)
            UserMessages::showSnack(ctx, QStringLiteral("فاکتور حذف شد!"), SnackType::success);
        if (deleted)
            deleted();
    }, context ? context->window() : nullptr);
    dialog->showOver();
    return dialog;
}

// ---------------------------------------------------------------- details panel

BillInfoPanelDesktop::BillInfoPanelDesktop(const Bill &bill, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_bill(bill), m_onClose(std::move(onClose)), m_typeLine(BillTexts::typeLine(bill))
{
    setObjectName(QStringLiteral("billInfoPanel"));
    const QColor accent = BillTexts::accent(bill, QColor(0xFB, 0x8C, 0x00));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("billInfoInner"));
    inner->setStyleSheet(QStringLiteral("QWidget#billInfoInner{background:white;border-radius:12px}"));
    scroll->setWidget(inner);
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(10);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(inner);
    icon->setPixmap(KitStyle::icon(BillTools::isPreBill(bill) ? QStringLiteral("request_quote")
                                                              : QStringLiteral("receipt"),
                                   accent, 28)
                        .pixmap(28, 28));
    head->addWidget(icon);
    auto *names = new QVBoxLayout;
    auto *who = label(bill.customer().fullName().trimmed(), QStringLiteral("font-weight:bold;font-size:13pt"), inner);
    who->setObjectName(QStringLiteral("billInfoName"));
    names->addWidget(who);
    auto *type = label(m_typeLine, QStringLiteral("color:%1").arg(accent.name()), inner);
    type->setObjectName(QStringLiteral("billInfoType"));
    names->addWidget(type);
    head->addLayout(names, 1);
    col->addLayout(head);

    if (BillTools::isPreBill(bill))
        col->addWidget(label(QStringLiteral("پیش‌فاکتور است؛ مبلغ و کالا در حساب‌ها و موجودی اثر ندارد."),
                             QStringLiteral("background:#FFF8E1;color:#FF6F00;border-radius:8px;padding:6px"), inner));

    auto *amount = new QFrame(inner);
    amount->setStyleSheet(QStringLiteral("QFrame{background:%1;border-radius:10px}").arg(QColor(accent.red(), accent.green(), accent.blue(), 30).name(QColor::HexArgb)));
    auto *amountCol = new QVBoxLayout(amount);
    amountCol->addWidget(label(BillTools::isPreBill(bill) ? QStringLiteral("مبلغ پیش‌فاکتور") : QStringLiteral("مانده فاکتور"),
                               QStringLiteral("color:#616161;background:transparent"), amount));
    const double balance = InvoiceFigures::balanceOf(bill.owed(), BillTools::isReturn(bill));
    const QColor balanceColour = BillTools::isPreBill(bill) ? accent : BillTexts::balanceColour(balance);
    auto *payable = label(BillTexts::money(balance),
                          QStringLiteral("font-weight:bold;font-size:15pt;background:transparent;color:%1").arg(balanceColour.name()),
                          amount);
    payable->setObjectName(QStringLiteral("billInfoPayable"));
    amountCol->addWidget(payable);
    col->addWidget(amount);

    auto *cards = new QWidget(inner);
    auto *flow = new FlowLayout(6, 6, cards);
    auto card = [&](const QString &title, const QString &value) {
        auto *c = new QFrame(cards);
        c->setStyleSheet(QStringLiteral("QFrame{background:#F5F5F5;border-radius:8px}"));
        auto *cc = new QVBoxLayout(c);
        cc->setContentsMargins(8, 6, 8, 6);
        cc->addWidget(label(title, QStringLiteral("color:#757575;font-size:9pt;background:transparent"), c));
        cc->addWidget(label(value, QStringLiteral("font-weight:bold;background:transparent"), c));
        flow->addWidget(c);
    };
    card(QStringLiteral("تاریخ ثبت"), BillTexts::date(std::optional<DateTime>(bill.billDate)));
    card(QStringLiteral("تاریخ اصلاح"), BillTexts::date(bill.modifiedDate));
    card(QStringLiteral("تعداد کالا"), utils::showCount(bill.purchases.size()));
    const InvoiceFigures figures(bill, InvoiceFigures::Listing::asStored, QString());
    card(QStringLiteral("پرداختی"), MoneyRule::text(figures.paid));
    card(QStringLiteral("جمع خرید"), MoneyRule::text(figures.purchases));
    if (figures.rounding != 0)
        card(QStringLiteral("گرد کردن"), MoneyRule::text(figures.rounding));
    if (bill.dueDate)
        card(QStringLiteral("تسویه"), BillTexts::date(bill.dueDate));
    col->addWidget(cards);
    if (!bill.description.trimmed().isEmpty())
        col->addWidget(label(bill.description, QStringLiteral("color:#424242"), inner));

    auto *buttons = new QHBoxLayout;
    auto *edit = new QPushButton(QStringLiteral("ویرایش"), inner);
    edit->setObjectName(QStringLiteral("billInfoEdit"));
    edit->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:8px;padding:6px 16px}"
                                       "QPushButton:focus{border:2px solid #1A237E}")
                            .arg(accent.name()));
    connect(edit, &QPushButton::clicked, this, &BillInfoPanelDesktop::edit);
    auto *printButton = new QPushButton(KitStyle::icon(QStringLiteral("share"), QColor(0x42, 0x42, 0x42), 18), QString(), inner);
    printButton->setObjectName(QStringLiteral("billInfoPrint"));
    printButton->setToolTip(QStringLiteral("چاپ"));
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    auto *del = new QPushButton(KitStyle::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), 18), QString(), inner);
    del->setObjectName(QStringLiteral("billInfoDelete"));
    del->setToolTip(QStringLiteral("حذف"));
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    buttons->addWidget(edit, 1);
    buttons->addWidget(printButton);
    buttons->addWidget(del);
    col->addLayout(buttons);
    col->addStretch();
}

void BillInfoPanelDesktop::edit()
{
    QVariantMap args;
    args.insert(QStringLiteral("oldBill"), QVariant::fromValue(m_bill));
    utils::goTo(this, QStringLiteral("/AddBill"), args);
}

BillPrintPanel *BillInfoPanelDesktop::print()
{
    auto *panel = new BillPrintPanel(m_bill, window());
    panel->showOver();
    return panel;
}

DeleteBillDialog *BillInfoPanelDesktop::remove()
{
    auto onClose = m_onClose;
    return BillDeletion::run(this, m_bill, [onClose] {
        if (onClose)
            onClose();
    });
}
