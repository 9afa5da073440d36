#include "common/img/invoice_img.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "common/img/invoice_image_builder.h"
#include "common/pdf/pdf_api.h"
#include "common/time/clock.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_app_bar.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/utils_ui.h"
#include "services/yurn_boxes.h"

InvoicePage::InvoicePage(const Bill &bill, QWidget *parent) : QWidget(parent), bill_(bill) { build(); }

InvoicePage::InvoicePage(const Order &order, QWidget *parent) : InvoicePage(order.toBill(), parent) {}

void InvoicePage::build()
{
    setObjectName(QStringLiteral("InvoicePage"));
    setLayoutDirection(Qt::RightToLeft);
    auto *bar = new CustomAppBar(QStringLiteral("پیش‌نمایش فاکتور"));
    picture_ = new QLabel;
    picture_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    try {
        yurn::Box<InvoicePrintModel> box = YurnBoxes::getInvoicePrintSettings();
        const InvoicePrintModel settings = *InvoicePrintSettings::load(box);
        InvoiceImageBuilder builder(bill_, settings, ShopInfo::current());
        image_ = builder.render();
        picture_->setPixmap(QPixmap::fromImage(image_));
    } catch (const std::exception &e) {
        picture_->setText(QStringLiteral("تنظیمات چاپ فاکتور خوانده نشد"));
        ErrorHandler::errorManger(this, e, {.title = QStringLiteral("invoicePage load settings error")});
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(picture_);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter);
    auto *share = new ActionButton([this] { shareInvoice(); }, {.label = QStringLiteral("اشتراک‌گذاری"), .icon = QStringLiteral("share"), .height = 40});
    auto *show = new ActionButton([this] { openInvoice(); }, {.label = QStringLiteral("نمایش تصویر"), .icon = QStringLiteral("image"), .height = 40});
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(share, 1);
    buttons->addWidget(show, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
}

std::optional<QString> InvoicePage::generateInvoiceImage()
{
    if (image_.isNull())
        return std::nullopt;
    try {
        lastPath_ = InvoiceImageBuilder::writeImage(image_, Clock::now().toMSecsSinceEpoch());
        return lastPath_;
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("تصویر فاکتور ذخیره نشد")});
        return std::nullopt;
    }
}

void InvoicePage::shareInvoice()
{
    const std::optional<QString> path = generateInvoiceImage();
    if (!path)
        return;
    // Desktops have no share sheet: the picture's folder is opened and its path shown.
    utils::showSnackBar(this, QStringLiteral("فاکتور شما آماده است.") + QLatin1Char(' ') + BidiText::path(QDir::toNativeSeparators(*path)));
    PdfApi::openFolderOf(*path, this);
}

void InvoicePage::openInvoice()
{
    const std::optional<QString> path = lastPath_ ? lastPath_ : generateInvoiceImage();
    if (path)
        PdfApi::openFile(*path, this);
}
