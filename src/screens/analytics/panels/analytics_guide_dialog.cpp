/*
 * Shows a scrollable column of six fixed cards that explain in Persian how the report's figures
 * are defined. cards() supplies the wording, icon name and accent colour of each card, and the
 * constructor turns them into widgets once, in list order. Nothing is calculated here and no
 * figures are read, so the text does not follow the calculation: when a formula changes there, its
 * card has to be edited by hand.
 */
#include "screens/analytics/panels/analytics_guide_dialog.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"

// The list is built anew on each call. The fields are filled by position as title, formula,
// description, icon name and accent; the first four are all strings, so swapping two of them still
// compiles. The numbers are typed into the titles, so inserting or moving a card means renumbering
// the others.
QList<AnalyticsGuideDialog::GuideCard> AnalyticsGuideDialog::cards()
{
    // The first two formulas in numbers: order sales of 70 plus sale invoices of 50, less returns
    // of 10 and discounts of 5, make net sales of 105. With other income of 10, net purchases of
    // 60 and other expenses of 20, the profit is 105 + 10 - (60 + 20) = 35.
    return {
        {QStringLiteral("۱. فرمول محاسبه سود یا زیان خالص"),
         QStringLiteral("سود یا زیان خالص = فروش خالص + درآمدهای متفرقه - (خرید خالص + هزینه‌های متفرقه)"),
         QStringLiteral("نشان‌دهنده درآمد واقعی کسب‌شده پس از کسر تمامی هزینه‌های خرید مواد/کالا و هزینه‌های جاری "
                        "(اجاره، قبوض، حقوق و...) در بازه زمانی انتخاب شده است."),
         QStringLiteral("check_circle"), QColor(0x66, 0xBB, 0x6A)},
        {QStringLiteral("۲. فروش خالص (Net Sales)"),
         QStringLiteral("فروش خالص = (فروش سفارشات + فاکتورهای فروش) - فاکتورهای برگشتی از فروش - تخفیفات اعطا شده"),
         QStringLiteral("شامل مجموع فروش سفارشات سالن و بیرون‌بر، به‌همراه فاکتورهای فروش قطعی می‌باشد. مبالغ فاکتورهای "
                        "برگشت از فروش و کلیه تخفیفات از آن کسر شده‌اند."),
         QStringLiteral("star"), QColor(0x26, 0xC6, 0xDA)},
        {QStringLiteral("۳. خرید خالص (Net Purchases)"),
         QStringLiteral("خرید خالص = فاکتورهای خرید قطعی - فاکتورهای برگشتی از خرید"),
         QStringLiteral("شامل خریدهای انبار و مواد اولیه است. اقلامی که به فروشنده مرجوع شده‌اند (فاکتورهای برگشتی خرید) "
                        "از این مبلغ کسر می‌گردند."),
         QStringLiteral("down"), QColor(0xFF, 0xA7, 0x26)},
        {QStringLiteral("۴. فاکتورهای برگشتی (Returned Invoices)"),
         QStringLiteral("محاسبه معکوس بر انبار و حساب‌های مالی"),
         QStringLiteral("فاکتورهای برگشتی از فروش، مقدار فروش و ورودی خزانه‌داری را کاهش می‌دهند. همچنین فاکتورهای "
                        "برگشتی از خرید، هزینه خرید را کاهش می‌دهند."),
         QStringLiteral("undo"), QColor(0xEF, 0x53, 0x50)},
        {QStringLiteral("۵. پیش‌فاکتورها (Proforma / Quotes)"),
         QStringLiteral("غیرقطعی - بدون اثر در صورت‌های مالی"),
         QStringLiteral("پیش‌فاکتورها تنها جنبه استعلام قیمت داشته و تا زمانی که به فاکتور قطعی تبدیل نشوند، در محاسبات "
                        "سود/زیان، فروش، خرید و موجودی انبار لحاظ نمی‌گردند."),
         QStringLiteral("info"), QColor(0xFF, 0xCA, 0x28)},
        {QStringLiteral("۶. خزانه‌داری و روش‌های تسویه (Payment Outlets)"),
         QStringLiteral("جمع دریافتی = نقد + کارتخوان (POS) + کارت به کارت + چک"),
         QStringLiteral("مبالغ دریافتی واقعی از مشتریان بر اساس متدهای تسویه تفکیک شده‌اند تا انطباق دقیق با "
                        "صورتحساب‌های بانکی و صندوق فراهم گردد."),
         QStringLiteral("done"), QColor(0x9C, 0xCC, 0x65)},
    };
}

AnalyticsGuideDialog::AnalyticsGuideDialog(QWidget *parent)
    : DarkDialog(QStringLiteral("info"), QStringLiteral("راهنمای جامع فرمول‌ها و محاسبات مالی"),
                 QStringLiteral("توضیحات کامل درباره نحوه محاسبه فروش، خرید، سود و زیان و فاکتورها"),
                 QStringLiteral("متوجه شدم"), 700, 0.82, parent)
{
    setObjectName(QStringLiteral("analyticsGuideDialog"));
    auto *scroll = new QScrollArea;
    // Makes the holder follow the width of the scroll area, so the wrapped labels reflow to fit
    // it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The child selectors reach the viewport and the holder but stop there; the cards lie one
    // level deeper and keep their own background.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (const GuideCard &card : cards()) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("guideCard"));
        // The rule is tied to the object name because QLabel is itself a QFrame: a bare QFrame
        // rule would also give the labels inside the card this background and rounding.
        box->setStyleSheet(QStringLiteral("QFrame#guideCard { background: rgba(255,255,255,14); border-radius: 12px; }"));
        auto *inner = new QVBoxLayout(box);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(KitStyle::icon(card.icon, card.accent, 20).pixmap(20, 20));
        head->addWidget(icon);
        auto *title = new QLabel(card.title);
        // Plain text is set on all three labels so that QLabel shows the wording literally and
        // does not guess whether it is rich text.
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 12pt").arg(card.accent.name()));
        // The stretch gives the title all the width left beside the icon, so it wraps only when
        // that runs out.
        head->addWidget(title, 1);
        inner->addLayout(head);
        auto *formula = new QLabel(card.formula);
        formula->setTextFormat(Qt::PlainText);
        formula->setWordWrap(true);
        // Tints the formula box with the card's accent at an alpha of 45 out of 255, so the first
        // card gets rgba(102,187,106,45). Each arg() fills the lowest placeholder left, so the
        // calls must stay in the order red, green, blue.
        formula->setStyleSheet(QStringLiteral("color: white; font-weight: 600; font-size: 10pt; padding: 8px;"
                                              "background: rgba(%1,%2,%3,45); border-radius: 8px")
                                   .arg(card.accent.red())
                                   .arg(card.accent.green())
                                   .arg(card.accent.blue()));
        inner->addWidget(formula);
        auto *description = new QLabel(card.description);
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        description->setStyleSheet(QStringLiteral("color: #D0D0D0; font-size: 10pt"));
        inner->addWidget(description);
        column->addWidget(box);
    }
    // Takes up any spare height below the last card, so that the cards are not stretched when they
    // are shorter than the dialog.
    column->addStretch();
    // The holder is handed over once its layout is in place, as QScrollArea requires; from here on
    // the scroll area owns it.
    scroll->setWidget(holder);
    body()->addWidget(scroll, 1);
}
