#include "screens/analytics/analytics_screen.h"

#include <QButtonGroup>

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/time/clock.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "models/bill.h"
#include "models/order.h"
#include "models/payment.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "qt_executor.h"
#include "screens/analytics/charts/sales_chart.h"
#include "screens/analytics/panels/analytics_guide_dialog.h"
#include "screens/analytics/panels/dark_dialog.h"
#include "screens/analytics/panels/hero_card.h"
#include "screens/analytics/panels/item_ranking_dialog.h"
#include "screens/analytics/services/analytics_ledger.h"
#include "services/yurn_boxes.h"
#include "constants/bidi_text.h"

namespace {

const QColor kCyan(0x26, 0xC6, 0xDA);
const QColor kOrange(0xFF, 0xA7, 0x26);
const QColor kLightGreen(0x9C, 0xCC, 0x65);
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kRed(0xEF, 0x53, 0x50);
const QColor kGreen(0x66, 0xBB, 0x6A);

// A card of the screen: a dark rounded box with a faint edge.
class CardFrame : public QFrame {
public:
    CardFrame() = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.setBrush(QColor(0x1E, 0x23, 0x2A));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

QFrame *card(const QString &name = QStringLiteral("analyticsCard"))
{
    auto *frame = new CardFrame;
    frame->setObjectName(name);
    return frame;
}

QLabel *plain(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

// A label in a colour and a size of its own, set on its palette and font.
QLabel *tinted(const QString &text, const QColor &color, int pointSize, bool bold)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// A thin line across a card.
class RuleLine : public QWidget {
public:
    explicit RuleLine(const QColor &color) : m_color(color) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// A row of figures; the total's row is underlined.
class FigureRowWidget : public QWidget {
public:
    explicit FigureRowWidget(bool total) : m_total(total) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_total)
            QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), QColor(255, 255, 255, 60));
    }

private:
    bool m_total;
};

// A card that acts as a button: a click, Enter or Space runs `onActivate`.
class ClickableCard : public QFrame {
public:
    explicit ClickableCard(std::function<void()> onActivate) : m_onActivate(std::move(onActivate))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        m_onActivate();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_onActivate();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_onActivate;
};

struct FigureRow {
    QString label;
    std::function<QString(const AnalyticsSummary &)> labelOf; // labels that carry a count
    std::function<QString(const AnalyticsSummary &)> value;
    QColor color;
    bool total = false;
    bool withUnit = true;
};

struct FigureCard {
    QString title;
    QString icon;
    QColor color;
    QString tag;
    QList<FigureRow> rows;
};

QString amount(double value) { return MoneyRule::text(value); }
QString minusAmount(double value) { return value > 0 ? QStringLiteral("-") + amount(value) : utils::toPersianDigits(QStringLiteral("0")); }
QString count(int value) { return utils::showCount(value); }

const QList<FigureCard> &figureCards()
{
    static const QList<FigureCard> cards{
        {QStringLiteral("فروش و درآمدها"), QStringLiteral("up"), kCyan, QString(),
         {
             {QStringLiteral("فروش سفارشات (منو):"), {}, [](const AnalyticsSummary &s) { return amount(s.ordersNet); }, {}},
             {QStringLiteral("فاکتورهای فروش قطعی:"), {}, [](const AnalyticsSummary &s) { return amount(s.saleBillsNet); }, {}},
             {QString(),
              [](const AnalyticsSummary &s) { return QStringLiteral("برگشتی از فروش (") + count(s.returnedSalesCount) + QStringLiteral(" مورد):"); },
              [](const AnalyticsSummary &s) { return minusAmount(s.returnedSalesNet); }, kRed},
             {QStringLiteral("تخفیفات اعطا شده:"), {}, [](const AnalyticsSummary &s) { return amount(s.totalDiscounts); }, kAmber},
             {QStringLiteral("مالیات ارزش افزوده:"), {}, [](const AnalyticsSummary &s) { return amount(s.totalTax); }, {}},
             {QStringLiteral("جمع کل فروش خالص:"), {}, [](const AnalyticsSummary &s) { return amount(s.netSales); }, kCyan, true},
             {QStringLiteral("درآمدهای متفرقه (خارج از فروش):"), {}, [](const AnalyticsSummary &s) { return amount(s.otherIncomes); }, kLightGreen},
         }},
        {QStringLiteral("خریدها و هزینه‌ها"), QStringLiteral("down"), kOrange, QString(),
         {
             {QStringLiteral("فاکتورهای خرید قطعی:"), {}, [](const AnalyticsSummary &s) { return amount(s.purchasesNet); }, {}},
             {QString(),
              [](const AnalyticsSummary &s) { return QStringLiteral("برگشتی از خرید (") + count(s.returnedPurchasesCount) + QStringLiteral(" مورد):"); },
              [](const AnalyticsSummary &s) { return minusAmount(s.returnedPurchasesNet); }, kGreen},
             {QStringLiteral("هزینه‌های متفرقه (جاری):"), {}, [](const AnalyticsSummary &s) { return amount(s.otherExpenses); }, {}},
             {QStringLiteral("جمع کل هزینه‌ها و خرید:"), {}, [](const AnalyticsSummary &s) { return amount(s.totalCosts); }, kOrange, true},
         }},
        {QStringLiteral("تفکیک خزانه‌داری (دریافتی)"), QStringLiteral("check_circle"), kLightGreen, QString(),
         {
             {QStringLiteral("دستگاه کارتخوان (POS):"), {}, [](const AnalyticsSummary &s) { return amount(s.posTotal); }, {}},
             {QStringLiteral("وجه نقد (صندوق):"), {}, [](const AnalyticsSummary &s) { return amount(s.cashTotal); }, {}},
             {QStringLiteral("کارت به کارت:"), {}, [](const AnalyticsSummary &s) { return amount(s.cardTotal); }, {}},
             {QStringLiteral("چک‌های دریافتی:"), {}, [](const AnalyticsSummary &s) { return amount(s.chequeTotal); }, {}},
             {QStringLiteral("جمع کل ورودی دریافتی:"), {}, [](const AnalyticsSummary &s) { return amount(s.treasuryTotal); }, kLightGreen, true},
         }},
        {QStringLiteral("پیش‌فاکتورها (استعلام)"), QStringLiteral("info"), kAmber, QStringLiteral("غیرقطعی"),
         {
             {QString(),
              [](const AnalyticsSummary &s) { return QStringLiteral("پیش‌فاکتورهای فروش (") + count(s.preSaleCount) + QStringLiteral(" مورد):"); },
              [](const AnalyticsSummary &s) { return amount(s.preSaleAmount); }, {}},
             {QString(),
              [](const AnalyticsSummary &s) { return QStringLiteral("پیش‌فاکتورهای خرید (") + count(s.preCostCount) + QStringLiteral(" مورد):"); },
              [](const AnalyticsSummary &s) { return amount(s.preCostAmount); }, {}},
             {QStringLiteral("توضیح:"), {},
              [](const AnalyticsSummary &) { return QStringLiteral("پیش‌فاکتورها در محاسبات سود و انبار وارد نمی‌شوند."); }, {},
              false, false},
         }},
    };
    return cards;
}

const QList<std::pair<QString, DatePreset>> &presetChips()
{
    static const QList<std::pair<QString, DatePreset>> chips{
        {QStringLiteral("امروز"), DatePreset::today},       {QStringLiteral("دیروز"), DatePreset::yesterday},
        {QStringLiteral("۷ روز اخیر"), DatePreset::last7Days}, {QStringLiteral("۳۰ روز اخیر"), DatePreset::last30Days},
        {QStringLiteral("ماه جاری"), DatePreset::thisMonth},   {QStringLiteral("امسال"), DatePreset::thisYear},
        {QStringLiteral("کل دوره"), DatePreset::allTime},
    };
    return chips;
}

bool storeOpen()
{
    return YurnBoxes::isOpen(YurnBoxes::orderDb) && YurnBoxes::isOpen(YurnBoxes::billDb) &&
           YurnBoxes::isOpen(YurnBoxes::expenseDb);
}

} // namespace

AnalyticsScreen::AnalyticsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("analyticsScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x12, 0x15, 0x1A));
    setPalette(pal);
    // No sheet on the screen itself nor on its cards (they draw themselves): a sheet on a
    // widget restyles everything inside it whenever it is put into another widget, as the
    // home screen's panel does with the screen.

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("analyticsAppBar"));
    bar->setStyleSheet(QStringLiteral("QWidget#analyticsAppBar { background: #1A1E24; }"
                                      "QToolButton:focus { border: 2px solid #ED921B; border-radius: 6px; }"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 8, 10, 8);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("analyticsBack"));
    back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), Qt::white, 24));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("برگشت"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (RouteNavigator *nav = RouteNavigator::instance())
            if (nav->currentPage() && nav->currentPage() == RoutePage::pageOf(this))
                nav->maybePop();
    });
    barRow->addWidget(back);
    barRow->addWidget(plain(QStringLiteral("آنالیز و گزارشات مالی"), QStringLiteral("color: white; font-weight: bold; font-size: 14pt")));
    barRow->addStretch();
    auto *help = new QToolButton;
    help->setObjectName(QStringLiteral("analyticsHelp"));
    help->setIcon(KitStyle::icon(QStringLiteral("info"), Qt::white, 24));
    help->setAutoRaise(true);
    help->setToolTip(QStringLiteral("راهنمای فرمول‌ها و محاسبات"));
    connect(help, &QToolButton::clicked, this, [this] { openGuide(); });
    barRow->addWidget(help);
    column->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("analyticsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setStyleSheet(darkScrollBarStyle());
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("analyticsHolder"));
    holder->setAutoFillBackground(true);
    holder->setPalette(pal);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(12, 12, 12, 16);
    auto *bodyWidget = new QWidget;
    bodyWidget->setMaximumWidth(1000);
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    centre->addStretch(1);
    centre->addWidget(bodyWidget, 100);
    centre->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    body->addWidget(buildPeriodCard());

    m_hero = new HeroCard;
    connect(m_hero->infoButton(), &QToolButton::clicked, this, [this] { openGuide(); });
    body->addWidget(m_hero);

    body->addWidget(buildBanner());

    m_cardsHolder = new QWidget;
    m_cardsGrid = new QGridLayout(m_cardsHolder);
    m_cardsGrid->setContentsMargins(0, 0, 0, 0);
    m_cardsGrid->setSpacing(12);
    for (int i = 0; i < figureCards().size(); ++i)
        m_cards << buildFigureCard(i);
    placeCards();
    body->addWidget(m_cardsHolder);

    m_chartStack = new QStackedWidget;
    m_chartStack->setObjectName(QStringLiteral("chartStack"));
    // The chart is made once the screen has been drawn (see ensureChart): its card keeps
    // its height meanwhile, so nothing moves when it comes.
    m_chartCard = card(QStringLiteral("chartCard"));
    m_chartCard->setFixedHeight(320);
    new QVBoxLayout(m_chartCard);
    m_chartStack->addWidget(m_chartCard);
    EmptyHolder::Options emptyOptions;
    emptyOptions.color = QColor(255, 255, 255, 97);
    emptyOptions.height = 180;
    emptyOptions.iconSize = 30;
    emptyOptions.fontSize = 10;
    m_chartStack->addWidget(new EmptyHolder(QStringLiteral("برای نمایش نمودار نیاز به ثبت داده‌های بیشتری است!"),
                                            QStringLiteral("sort"), emptyOptions));
    body->addWidget(m_chartStack);

    m_pieCard = card(QStringLiteral("pieCard"));
    auto *pieColumn = new QVBoxLayout(m_pieCard);
    auto *pieHeader = new QHBoxLayout;
    auto *pieIcon = new QLabel;
    pieIcon->setPixmap(KitStyle::icon(QStringLiteral("person"), kCyan, 20).pixmap(20, 20));
    pieHeader->addWidget(pieIcon);
    pieHeader->addWidget(plain(QStringLiteral("سهم فروش کاربران و اپراتورها"), QStringLiteral("color: white; font-weight: bold")), 1);
    pieColumn->addLayout(pieHeader);
    m_pie = new UserSalesPie;
    pieColumn->addWidget(m_pie);
    body->addWidget(m_pieCard);

    auto *note = new QHBoxLayout;
    auto *bulb = new QLabel;
    bulb->setPixmap(KitStyle::icon(QStringLiteral("info"), kAmber, 18).pixmap(18, 18));
    note->addWidget(bulb, 0, Qt::AlignTop);
    QLabel *noteText = plain(QStringLiteral("نکته: کلیه محاسبات فروش و سود خالص بر اساس فاکتورهای قطعی و سفارشات نهایی "
                                            "گردیده‌اند. پیش‌فاکتورها و استعلام‌ها در صورت‌های مالی وارد نمی‌شوند."),
                             QStringLiteral("color: #BDBDBD; font-size: 10pt"));
    noteText->setWordWrap(true);
    note->addWidget(noteText, 1);
    body->addLayout(note);
    body->addStretch();

    // Changes of the three boxes and of the shop's currency redraw the report once, on
    // the next turn of the event loop, however many records changed together.
    // The ledger keeps every day's sums and takes each change in as it comes; one ledger
    // is kept for the whole run, so opening the report again reads no record.
    m_ledger = &AnalyticsLedger::shared();
    if (storeOpen())
        m_ledger->ensureFollowing();
    connect(m_ledger, &AnalyticsLedger::changed, this, &AnalyticsScreen::scheduleRecompute);
    connect(&AppProviders::user(), &UserProvider::changed, this, &AnalyticsScreen::scheduleRecompute);

    applyPreset(DatePreset::today);
}

void AnalyticsScreen::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    // The chart is made after the first frame, in a turn of its own: it lies below the
    // cards, and making it takes longer than the rest of the screen's first frame.
    if (!m_chart && !m_chartQueued) {
        m_chartQueued = true;
        QTimer::singleShot(0, this, &AnalyticsScreen::ensureChart);
    }
}

void AnalyticsScreen::ensureChart()
{
    if (m_chart)
        return;
    m_chart = new SalesChart;
    m_chartCard->layout()->addWidget(m_chart);
    if (m_chartPending) {
        m_chartPending = false;
        m_chart->setData(m_summary.salesPoints, m_summary.receiptPoints, m_period);
    }
}


AnalyticsScreen::~AnalyticsScreen() = default;

QWidget *AnalyticsScreen::buildPeriodCard()
{
    QFrame *frame = card();
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    auto *first = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(KitStyle::icon(QStringLiteral("date_range"), KitStyle::accent(), 20).pixmap(20, 20));
    first->addWidget(icon);
    first->addWidget(plain(QStringLiteral("بازه زمانی گزارش:"), QStringLiteral("color: white; font-weight: bold")));
    first->addStretch();
    auto *pick = new QPushButton;
    pick->setObjectName(QStringLiteral("periodButton"));
    pick->setCursor(Qt::PointingHandCursor);
    pick->setIcon(KitStyle::icon(QStringLiteral("calendar"), KitStyle::accent(), 18));
    pick->setLayoutDirection(Qt::LeftToRight);
    pick->setStyleSheet(QStringLiteral("QPushButton { color: #FFE0B2; background: transparent; border: none; padding: 4px; }"
                                       "QPushButton:focus { border: 2px solid #ED921B; border-radius: 6px; }"));
    connect(pick, &QPushButton::clicked, this, &AnalyticsScreen::pickCustomDateRange);
    first->addWidget(pick);
    m_periodButton = pick;
    column->addLayout(first);

    // The chips wrap onto a second line in a narrow window rather than hiding past its edge.
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("presetChips"));
    chips->setStyleSheet(QStringLiteral("background: transparent"));
    auto *row = new FlowLayout(4, 6, chips);
    row->setContentsMargins(0, 2, 0, 2);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(false); // the custom period selects none
    for (const auto &[text, preset] : presetChips()) {
        auto *chip = new QPushButton(text);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setObjectName(QStringLiteral("presetChip"));
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { background: #2E343D; color: #E0E0E0; border-radius: 14px; padding: 6px 12px; border: none; }"
            "QPushButton:checked { background: #ED921B; color: white; font-weight: bold; }"
            "QPushButton:focus { border: 2px solid white; }"));
        m_chips->addButton(chip, int(preset));
        row->addWidget(chip);
    }
    connect(m_chips, &QButtonGroup::idClicked, this, [this](int id) {
        const auto preset = DatePreset(id);
        if (preset == m_preset) {
            m_chips->button(id)->setChecked(true); // tapping the chosen chip changes nothing
            return;
        }
        applyPreset(preset);
    });
    column->addWidget(chips);
    return frame;
}

QWidget *AnalyticsScreen::buildBanner()
{
    auto *banner = new ClickableCard([this] { openRanking(); });
    banner->setObjectName(QStringLiteral("rankingBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#rankingBanner { background: #2A2418; border-radius: 16px;"
                                         " border: 1px solid rgba(255,193,7,70); }"
                                         "QFrame#rankingBanner:focus { border: 2px solid #FFC107; }"));
    auto *column = new QVBoxLayout(banner);
    column->setContentsMargins(14, 12, 14, 12);
    auto *header = new QHBoxLayout;
    auto *trophy = new QLabel(QStringLiteral("🏆"));
    trophy->setStyleSheet(QStringLiteral("font-size: 20pt"));
    header->addWidget(trophy);
    auto *texts = new QVBoxLayout;
    texts->addWidget(plain(QStringLiteral("رتبه‌بندی و میزان فروش کالاها و آیتم‌ها"), QStringLiteral("color: white; font-weight: bold")));
    QLabel *sub = plain(QStringLiteral("مشاهده گزارش تفکیکی به همراه سهم درصد فروش"), QStringLiteral("color: #BDBDBD; font-size: 9pt"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    header->addLayout(texts, 1);
    auto *open = new QPushButton(QStringLiteral("باز کردن لیست"));
    open->setObjectName(QStringLiteral("openRanking"));
    open->setIcon(KitStyle::icon(QStringLiteral("sort"), Qt::black, 18));
    open->setCursor(Qt::PointingHandCursor);
    open->setStyleSheet(QStringLiteral("QPushButton { background: #FFC107; color: black; border-radius: 10px; padding: 6px 12px; }"
                                       "QPushButton:focus { border: 2px solid white; }"));
    connect(open, &QPushButton::clicked, this, [this] { openRanking(); });
    header->addWidget(open, 0, Qt::AlignVCenter);
    column->addLayout(header);
    m_bannerTiles = new QWidget;
    new QHBoxLayout(m_bannerTiles);
    m_bannerTiles->layout()->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_bannerTiles);
    return banner;
}

QWidget *AnalyticsScreen::buildFigureCard(int index)
{
    // Many labels: coloured through their palettes and fonts, not style sheets of their
    // own, as each such sheet makes the widget's style anew when it is shown.
    const FigureCard &spec = figureCards().at(index);
    QFrame *frame = card();
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(KitStyle::icon(spec.icon, spec.color, 20).pixmap(20, 20));
    header->addWidget(icon);
    header->addWidget(tinted(spec.title, spec.color, 13, true), 1);
    if (!spec.tag.isEmpty()) {
        header->addWidget(plain(spec.tag, QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; padding: 1px 8px;"
                                                         " font-size: 8pt")
                                              .arg(spec.color.name())));
    }
    column->addLayout(header);
    column->addWidget(new RuleLine(QColor(255, 255, 255, 35)));

    QList<Row> rows;
    for (const FigureRow &rowSpec : spec.rows) {
        auto *rowWidget = new FigureRowWidget(rowSpec.total);
        rowWidget->setObjectName(QStringLiteral("figureRow"));
        auto *row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 3, 0, 3);
        QLabel *label = rowSpec.total ? tinted(rowSpec.label, Qt::white, 11, true)
                                      : tinted(rowSpec.label, QColor(0x9E, 0x9E, 0x9E), 10, false);
        row->addWidget(label, 1);
        const QColor valueColor = rowSpec.color.isValid() ? rowSpec.color : (rowSpec.total ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
        QLabel *value = rowSpec.withUnit ? tinted(QString(), valueColor, rowSpec.total ? 12 : 11, rowSpec.total)
                                         : tinted(QString(), QColor(0x9E, 0x9E, 0x9E), 10, false);
        value->setObjectName(QStringLiteral("figureValue"));
        if (!rowSpec.withUnit)
            value->setWordWrap(true);
        row->addWidget(value, rowSpec.withUnit ? 0 : 2);
        QLabel *unit = tinted(QString(), QColor(0x9E, 0x9E, 0x9E), 8, false);
        row->addWidget(unit);
        column->addWidget(rowWidget);
        rows.append({label, value, unit});
    }
    column->addStretch();
    m_rows.append(rows);
    return frame;
}

void AnalyticsScreen::placeCards()
{
    // The body is at most 1000 wide inside 12-pixel margins and the scroll bar.
    const int available = std::min(1000, width() - 24 - 14);
    const bool paired = available > 650;
    if (paired == m_paired && m_cardsGrid->count() == m_cards.size())
        return;
    m_paired = paired;
    for (QWidget *c : m_cards)
        m_cardsGrid->removeWidget(c);
    for (int i = 0; i < m_cards.size(); ++i) {
        if (paired)
            m_cardsGrid->addWidget(m_cards[i], i / 2, i % 2);
        else
            m_cardsGrid->addWidget(m_cards[i], i, 0);
    }
}

void AnalyticsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

void AnalyticsScreen::applyPreset(DatePreset preset)
{
    m_preset = preset;
    if (preset == DatePreset::allTime) {
        m_period = m_ledger->allTime(Clock::now());
    } else if (preset != DatePreset::custom) {
        m_period = AnalyticsPeriod::forPreset(preset, Clock::now());
    }
    recompute();
}

void AnalyticsScreen::setCustomRange(const QDate &first, const QDate &last)
{
    m_preset = DatePreset::custom;
    m_period = AnalyticsPeriod::custom(first, last);
    recompute();
}

void AnalyticsScreen::pickCustomDateRange()
{
    const auto range = JalaliTools::defaultRange(Clock::now().date());
    auto *dialog = new JalaliRangeDialog(range.first, range.second, JalaliTools::rangeFirstDay(), JalaliTools::rangeLastDay(), this);
    dialog->setObjectName(QStringLiteral("analyticsRangeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &JalaliRangeDialog::rangeChosen, this, [this](const std::optional<QPair<QDate, QDate>> &chosen) {
        if (chosen)
            setCustomRange(chosen->first, chosen->second);
    });
    dialog->open();
}

void AnalyticsScreen::scheduleRecompute()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_pending)
            recompute();
    });
}

void AnalyticsScreen::recompute()
{
    m_pending = false;
    ++m_recomputes;
    // Shown as a person reads money: figures, with every total the sum of the rows shown.
    m_summary = shownFigures(m_ledger->summary(m_period));
    showSummary(m_summary);
}

void AnalyticsScreen::showSummary(const AnalyticsSummary &s)
{
    const QString currency = AppProviders::user().currency();
    m_periodButton->setText(AnalyticsPeriod::text(m_period));
    for (QAbstractButton *chip : m_chips->buttons())
        chip->setChecked(m_chips->id(chip) == int(m_preset));

    m_hero->setFigures(s.netProfit, s.netSales, s.totalCosts, s.treasuryTotal, currency);

    // The first three of the ranking on the banner.
    QLayout *tiles = m_bannerTiles->layout();
    while (QLayoutItem *item = tiles->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < std::min<qsizetype>(3, s.itemRanking.size()); ++i) {
        const ItemSaleRank &entry = s.itemRanking[i];
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("bannerTile"));
        tile->setStyleSheet(QStringLiteral("QFrame#bannerTile { background: rgba(255,193,7,25); border-radius: 10px; }"));
        auto *col = new QVBoxLayout(tile);
        QLabel *name = plain(rankBadgeText(i + 1) + QLatin1Char(' ') + BidiText::isolate(utils::toPersianDigits(entry.name)), QStringLiteral("color: white; font-weight: bold"));
        name->setMinimumWidth(0);
        col->addWidget(name);
        col->addWidget(plain(MoneyRule::text(entry.amount) + QLatin1Char(' ') + currency, QStringLiteral("color: #FFC107")));
        tiles->addWidget(tile);
    }
    m_bannerTiles->setVisible(!s.itemRanking.isEmpty());

    const QList<FigureCard> &cards = figureCards();
    for (int c = 0; c < cards.size(); ++c) {
        for (int r = 0; r < cards[c].rows.size(); ++r) {
            const FigureRow &spec = cards[c].rows[r];
            const Row &row = m_rows[c][r];
            if (spec.labelOf)
                row.label->setText(spec.labelOf(s));
            row.value->setText(spec.value(s));
            row.unit->setText(spec.withUnit ? currency : QString());
        }
    }

    const bool chart = s.salesPoints.size() >= 2 || s.receiptPoints.size() >= 2;
    if (chart && m_chart)
        m_chart->setData(s.salesPoints, s.receiptPoints, m_period);
    m_chartPending = chart && !m_chart;
    m_chartStack->setCurrentIndex(chart ? 0 : 1);

    m_pieCard->setVisible(!s.userSales.isEmpty());
    m_pie->setSales(s.userSales);
}

ItemRankingDialog *AnalyticsScreen::openRanking()
{
    auto *dialog = new ItemRankingDialog(m_summary.itemRanking, this);
    dialog->setNetSales(m_summary.netSales, m_summary.salesRounding);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

AnalyticsGuideDialog *AnalyticsScreen::openGuide()
{
    auto *dialog = new AnalyticsGuideDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

QString AnalyticsScreen::periodText() const { return m_periodButton->text(); }
QString AnalyticsScreen::heroTitle() const { return m_hero->title(); }
QString AnalyticsScreen::heroValue() const { return m_hero->value(); }
bool AnalyticsScreen::chartShown() const { return m_chartStack->currentIndex() == 0; }
bool AnalyticsScreen::pieShown() const { return !m_pieCard->isHidden(); }

QStringList AnalyticsScreen::figureTexts() const
{
    QStringList texts;
    for (const QList<Row> &rows : m_rows)
        for (const Row &row : rows)
            texts << row.label->text() + QLatin1Char('|') + row.value->text();
    return texts;
}
