#include "common/txt/invoice_text.h"

#include "common/pdf/font_service.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "common/pdf/pdf_api.h"
#include "common/pdf/pdf_invoice_api.h"
#include "common/time/clock.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_app_bar.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_icon_button.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"

namespace {
InvoiceTextShop shopNow()
{
    const ShopInfo s = ShopInfo::current();
    return {s.shopName, s.shopCode, s.description, s.address, s.phoneNumber, s.currencyCode};
}
} // namespace

InvoiceTextPage::InvoiceTextPage(const Bill &bill, QWidget *parent) : QWidget(parent), bill_(bill), shop_(shopNow())
{
    build();
}

InvoiceTextPage::InvoiceTextPage(const Order &order, QWidget *parent) : InvoiceTextPage(order.toBill(), parent) {}

QString InvoiceTextPage::generateInvoiceText() const
{
    return InvoiceTextBuilder::generate(bill_, shop_, options_, Clock::now());
}

QFont InvoiceTextPage::viewFont()
{
    // Monospace first; the receipt's marks and Persian letters the system's monospace
    // font may lack come from the fonts shipped with the program.
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(14);
    QStringList families{QStringLiteral("monospace")};
    if (const QString shipped = DocumentFonts::fallbackFamily(); !shipped.isEmpty()) // DejaVu Sans
        families << shipped;
    mono.setFamilies(families);
    return mono;
}

void InvoiceTextPage::build()
{
    setObjectName(QStringLiteral("InvoiceTextPage"));
    setLayoutDirection(Qt::RightToLeft);
    auto *filter = new ActionButton([this] { openFilter(); }, {.label = QStringLiteral("فیلتر نمایش"), .icon = QStringLiteral("filter")});
    filter->setToolTip(QStringLiteral("فیلتر نمایش"));
    auto *bar = new CustomAppBar(QStringLiteral("فاکتور متنی"), {filter});
    view_ = new QPlainTextEdit;
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFont(viewFont());
    QTextOption rtl(Qt::AlignRight);
    rtl.setTextDirection(Qt::RightToLeft);
    view_->document()->setDefaultTextOption(rtl);
    auto *share = new ActionButton([this] { shareText(); }, {.label = QStringLiteral("اشتراک‌گذاری"), .icon = QStringLiteral("share"), .height = 40});
    auto *copy = new ActionButton([this] { copyText(); }, {.label = QStringLiteral("کپی متن"), .icon = QStringLiteral("copy"), .height = 40});
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(share, 1);
    buttons->addWidget(copy, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    refresh();
}

void InvoiceTextPage::refresh()
{
    view_->setPlainText(generateInvoiceText());
}

void InvoiceTextPage::copyText()
{
    QGuiApplication::clipboard()->setText(generateInvoiceText());
    utils::showSnackBar(this, QStringLiteral("متن فاکتور کپی شد"));
    emit copied();
}

void InvoiceTextPage::shareText()
{
    const QString subject = QStringLiteral("فاکتور شماره ") + QString::number(bill_.billNumber.value_or(0));
    const QString body = generateInvoiceText();
    if (share_) {
        share_(subject, body);
        return;
    }
    QUrl mail(QStringLiteral("mailto:"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("subject"), subject);
    q.addQueryItem(QStringLiteral("body"), body);
    mail.setQuery(q);
    if (PdfApi::openAddress(mail))
        return;
    // No mail program: the text goes to the clipboard instead, and the person is told.
    QGuiApplication::clipboard()->setText(body);
    UserMessages::showSnack(this, shareFailureText(), SnackType::error);
}

QString InvoiceTextPage::shareFailureText()
{
    return QStringLiteral("برنامه‌ای برای فرستادن ایمیل پیدا نشد؛ متن فاکتور کپی شد تا در برنامهٔ دیگری بچسبانید.");
}

CustomDialog *InvoiceTextPage::openFilter()
{
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    struct Switch { bool *value; QString label; int level; };
    const std::vector<Switch> switches{{&options_.finalAmountOnly, QStringLiteral("فقط مبلغ نهایی"), 0},
                                       {&options_.withShopInfo, QStringLiteral("اطلاعات فروشگاه"), 1},
                                       {&options_.withCustomerInfo, QStringLiteral("اطلاعات مشتری"), 1},
                                       {&options_.withItems, QStringLiteral("جزئیات اقلام"), 1},
                                       {&options_.withUnitPrice, QStringLiteral("قیمت واحد"), 2},
                                       {&options_.withQuantity, QStringLiteral("تعداد"), 2},
                                       {&options_.withLineTotal, QStringLiteral("جمع جزء"), 2},
                                       {&options_.withPaymentInfo, QStringLiteral("اطلاعات پرداخت"), 1},
                                       {&options_.withAddress, QStringLiteral("آدرس"), 1}};
    std::vector<QCheckBox *> boxes;
    auto sync = std::make_shared<std::function<void()>>();
    for (const Switch &s : switches) {
        auto *box = new QCheckBox(s.label);
        box->setChecked(*s.value);
        box->setProperty("level", s.level);
        if (s.level == 2) box->setContentsMargins(24, 0, 0, 0);
        col->addWidget(box);
        if (s.level == 0) {
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            col->addWidget(line);
        }
        bool *target = s.value;
        connect(box, &QCheckBox::toggled, box, [target, sync](bool on) {
            *target = on;
            (*sync)();
        });
        boxes.push_back(box);
    }
    *sync = [this, boxes] {
        for (QCheckBox *b : boxes) {
            const int level = b->property("level").toInt();
            if (level == 1) b->setEnabled(!options_.finalAmountOnly);
            if (level == 2) {
                b->setVisible(!options_.finalAmountOnly);
                b->setEnabled(options_.withItems);
            }
        }
    };
    (*sync)();
    auto holder = std::make_shared<QPointer<CustomDialog>>();
    auto *apply = new ActionButton(
        [this, holder] {
            refresh();
            if (*holder) (*holder)->closeWith(true);
        },
        {.label = QStringLiteral("اعمال"), .height = 36});
    auto *dialog = new CustomDialog(QStringLiteral("فیلتر نمایش"), content, {.actions = {apply}}, window());
    *holder = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->showOver();
    return dialog;
}
