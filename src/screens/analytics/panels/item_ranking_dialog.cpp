#include "screens/analytics/panels/item_ranking_dialog.h"

#include <QButtonGroup>

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/widgets/empty_holder.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

namespace {

QPushButton *chip(const QString &text, const QString &checkedStyle)
{
    auto *button = new QPushButton(text);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2E343D; color: #E0E0E0; border-radius: 14px;"
                                         " padding: 5px 12px; border: 1px solid rgba(255,255,255,30); }"
                                         "QPushButton:checked { %1 }"
                                         "QPushButton:focus { border: 2px solid white; }")
                              .arg(checkedStyle));
    return button;
}

QColor badgeColor(int rank)
{
    switch (rank) {
    case 1:
        return QColor(0xFF, 0xC1, 0x07);
    case 2:
        return QColor(0xBD, 0xBD, 0xBD);
    case 3:
        return QColor(0xFF, 0x70, 0x43);
    default:
        return KitStyle::accent();
    }
}

} // namespace

ItemRankingDialog::ItemRankingDialog(QList<ItemSaleRank> ranking, QWidget *parent)
    : DarkDialog(QStringLiteral("star"), QStringLiteral("رتبه‌بندی و آمار فروش کالاها و آیتم‌ها"),
                 QStringLiteral("مشاهده میزان دقیق فروش، تعداد و سهم درصد هر محصول"), QStringLiteral("بستن گزارش"), 800,
                 0.88, parent),
      m_ranking(std::move(ranking))
{
    setObjectName(QStringLiteral("itemRankingDialog"));

    auto *totals = new QWidget;
    m_totalsGrid = new QGridLayout(totals);
    m_totalsGrid->setContentsMargins(0, 0, 0, 0);
    m_totalsGrid->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("totalCard"));
        card->setStyleSheet(QStringLiteral("QFrame#totalCard { background: rgba(255,255,255,14); border-radius: 10px; }"));
        auto *inner = new QVBoxLayout(card);
        auto *label = new QLabel;
        label->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 9pt"));
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("totalValue"));
        value->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 11pt"));
        inner->addWidget(label);
        inner->addWidget(value);
        m_totalCards << card;
        m_totalLabels << label;
        m_totalValues << value;
    }
    placeTotals();
    body()->addWidget(totals);
    m_netSales = new QLabel;
    m_netSales->setObjectName(QStringLiteral("rankingNetSales"));
    m_netSales->setWordWrap(true);
    m_netSales->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 9pt"));
    m_netSales->hide();
    body()->addWidget(m_netSales);

    auto *controls = new QWidget;
    auto *flow = new FlowLayout(8, 6, controls);
    flow->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("rankingSearch"));
    m_search->setPlaceholderText(QStringLiteral("جستجوی نام یا دسته‌بندی..."));
    m_search->setFixedSize(220, 38);
    m_search->setClearButtonEnabled(true);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #2E343D; color: white; border-radius: 10px;"
                                           " padding: 0 8px; border: 1px solid rgba(255,255,255,40); }"
                                           "QLineEdit:focus { border: 2px solid #ED921B; }"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchText = text;
        rebuild();
    });
    flow->addWidget(m_search);
    auto *sortLabel = new QLabel(QStringLiteral("مرتب‌سازی: "));
    sortLabel->setStyleSheet(QStringLiteral("color: #E0E0E0"));
    flow->addWidget(sortLabel);
    m_sortGroup = new QButtonGroup(this);
    const QString orange = QStringLiteral("background: #ED921B; color: black; font-weight: bold;");
    const QString amber = QStringLiteral("background: #FFC107; color: black; font-weight: bold;");
    const QList<QPair<QString, RankingView::SortType>> sorts{{QStringLiteral("مبلغ فروش"), RankingView::SortType::revenue},
                                                             {QStringLiteral("تعداد فروش"), RankingView::SortType::quantity}};
    for (const auto &[text, sort] : sorts) {
        QPushButton *button = chip(text, orange);
        button->setChecked(sort == m_sort);
        m_sortGroup->addButton(button, int(sort));
        flow->addWidget(button);
    }
    connect(m_sortGroup, &QButtonGroup::idClicked, this, [this](int id) { setSort(RankingView::SortType(id)); });
    m_filterGroup = new QButtonGroup(this);
    const QList<QPair<QString, RankingView::FilterType>> filters{
        {QStringLiteral("همه"), RankingView::FilterType::all},
        {QStringLiteral("آیتم‌های منو"), RankingView::FilterType::items},
        {QStringLiteral("کالاهای انبار"), RankingView::FilterType::wares}};
    for (const auto &[text, filter] : filters) {
        QPushButton *button = chip(text, amber);
        button->setChecked(filter == m_filter);
        m_filterGroup->addButton(button, int(filter));
        flow->addWidget(button);
    }
    connect(m_filterGroup, &QButtonGroup::idClicked, this, [this](int id) { setFilter(RankingView::FilterType(id)); });
    body()->addWidget(controls);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40)"));
    body()->addWidget(line);

    m_listArea = new QScrollArea;
    m_listArea->setObjectName(QStringLiteral("rankingList"));
    m_listArea->setWidgetResizable(true);
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_listArea->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    body()->addWidget(m_listArea, 1);
    rebuild();
    m_search->setFocus();
}

void ItemRankingDialog::setSort(RankingView::SortType sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    m_sortGroup->button(int(sort))->setChecked(true);
    rebuild();
}

void ItemRankingDialog::setFilter(RankingView::FilterType filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_filterGroup->button(int(filter))->setChecked(true);
    rebuild();
}

void ItemRankingDialog::setNetSales(double netSales, double salesRounding)
{
    m_netSalesFigures = std::make_pair(netSales, salesRounding);
    rebuild();
}

QString ItemRankingDialog::netSalesText() const { return m_netSales->isHidden() ? QString() : m_netSales->text(); }

QStringList ItemRankingDialog::totalTexts() const
{
    QStringList texts;
    for (QLabel *value : m_totalValues)
        texts << value->text();
    return texts;
}

void ItemRankingDialog::placeTotals()
{
    // Before it is shown the dialog takes the width it will have over its window.
    int available = width() - 36;
    if (!isVisible())
        available = std::min(800, parentWidget() ? parentWidget()->window()->width() - 24 : 800) - 36;
    const bool wide = available >= 500;
    m_wideTotals = wide;
    for (QWidget *card : m_totalCards)
        m_totalsGrid->removeWidget(card);
    if (wide) {
        for (int i = 0; i < 3; ++i)
            m_totalsGrid->addWidget(m_totalCards[i], 0, i);
    } else {
        m_totalsGrid->addWidget(m_totalCards[0], 0, 0, 1, 2);
        m_totalsGrid->addWidget(m_totalCards[1], 1, 0);
        m_totalsGrid->addWidget(m_totalCards[2], 1, 1);
    }
    m_totalLabels[0]->setText(QStringLiteral("تنوع کالاهای فروخته‌شده"));
    m_totalLabels[1]->setText(wide ? QStringLiteral("مجموع تعداد فروش") : QStringLiteral("مجموع تعداد"));
    m_totalLabels[2]->setText(wide ? QStringLiteral("مجموع مبلغ فروش") : QStringLiteral("مجموع مبلغ"));
}

void ItemRankingDialog::resizeEvent(QResizeEvent *event)
{
    DarkDialog::resizeEvent(event);
    placeTotals();
}

QWidget *ItemRankingDialog::rankCard(const ItemSaleRank &entry, int rank, const QString &currency) const
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("rankCard"));
    const QColor color = badgeColor(rank);
    card->setStyleSheet(QStringLiteral("QFrame#rankCard { background: rgba(255,255,255,10); border-radius: 12px;"
                                       " border: %1px solid rgba(%2,%3,%4,%5); }")
                            .arg(rank <= 3 ? 2 : 1)
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue())
                            .arg(rank <= 3 ? 160 : 50));
    auto *column = new QVBoxLayout(card);
    auto *row = new QHBoxLayout;
    auto *badge = new QLabel(rankBadgeText(rank));
    badge->setObjectName(QStringLiteral("rankBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); color: white; font-weight: bold;"
                                        " border-radius: %5px")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(rank <= 3 ? 200 : 60)
                             .arg(rank <= 3 ? 20 : 8));
    row->addWidget(badge);
    auto *middle = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    auto *name = new QLabel(utils::toPersianDigits(entry.name));
    name->setObjectName(QStringLiteral("rankName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(40);
    nameRow->addWidget(name, 1);
    auto *kind = new QLabel(entry.isMenuItem ? QStringLiteral("آیتم منو") : QStringLiteral("کالای انبار"));
    kind->setStyleSheet(entry.isMenuItem
                            ? QStringLiteral("color: #81D4FA; background: rgba(129,212,250,40); border-radius: 6px; padding: 1px 6px; font-size: 8pt")
                            : QStringLiteral("color: #4DB6AC; background: rgba(77,182,172,40); border-radius: 6px; padding: 1px 6px; font-size: 8pt"));
    nameRow->addWidget(kind);
    middle->addLayout(nameRow);
    auto *category = new QLabel(utils::toPersianDigits(QStringLiteral("دسته‌بندی: ") + entry.category));
    category->setTextFormat(Qt::PlainText);
    category->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 9pt"));
    category->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(category);
    row->addLayout(middle, 1);
    auto *right = new QVBoxLayout;
    auto *amount = new QLabel(MoneyRule::text(entry.amount) + QLatin1Char(' ') + currency);
    amount->setObjectName(QStringLiteral("rankAmount"));
    amount->setStyleSheet(QStringLiteral("color: #66BB6A; font-weight: bold"));
    amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right->addWidget(amount);
    auto *quantity = new QLabel(
        QStringLiteral("🛍 ") + utils::toPersianDigits(RankingView::cleanNumber(entry.quantity) + QLatin1Char(' ') + entry.unit));
    quantity->setStyleSheet(QStringLiteral("color: #E0E0E0; font-size: 9pt"));
    quantity->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right->addWidget(quantity);
    row->addLayout(right);
    column->addLayout(row);

    auto *shareRow = new QHBoxLayout;
    const double share = RankingView::barShare(entry.percent);
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(int(share * 10));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,25); border: none; border-radius: 2px; }"
                                      "QProgressBar::chunk { background: %1; border-radius: 2px; }")
                           .arg(color.name()));
    shareRow->addWidget(bar, 1);
    auto *shareText = new QLabel(utils::showNumber(share, 1) + QStringLiteral("٪ از کل فروش"));
    shareText->setObjectName(QStringLiteral("rankShare"));
    shareText->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 8pt"));
    shareRow->addWidget(shareText);
    column->addLayout(shareRow);
    return card;
}

void ItemRankingDialog::rebuild()
{
    m_shown = RankingView::build(m_ranking, m_searchText, m_sort, m_filter);
    const QString currency = AppProviders::user().currency();
    m_totalValues[0]->setText(utils::showCount(m_shown.count) + QStringLiteral(" نوع"));
    m_totalValues[1]->setText(utils::toPersianDigits(RankingView::cleanNumber(m_shown.quantitySum)));
    m_totalValues[2]->setText(MoneyRule::text(m_shown.amountSum) + QLatin1Char(' ') + currency);
    // The whole ranking's total beside the net sales: the rounding, and the discounts given
    // on whole records, are the difference.
    QStringList between;
    const bool whole = m_searchText.isEmpty() && m_filter == RankingView::FilterType::all;
    if (whole && m_netSalesFigures) {
        const auto [netSales, rounding] = *m_netSalesFigures;
        const double listed = MoneyRule::figure(m_shown.amountSum);
        const double recordDiscounts = MoneyRule::figure(listed + rounding - netSales);
        if (MoneyRule::figure(netSales - listed) != 0) {
            if (rounding != 0)
                between << QStringLiteral("گرد کردن: ") + MoneyRule::text(rounding) + QLatin1Char(' ') + currency;
            if (recordDiscounts != 0)
                between << QStringLiteral("تخفیف روی کل فاکتور و برگشتی‌های بیرون از فهرست: ") + MoneyRule::text(recordDiscounts) + QLatin1Char(' ') + currency;
            between << QStringLiteral("کل فروش خالص: ") + MoneyRule::text(netSales) + QLatin1Char(' ') + currency;
        }
    }
    m_netSales->setText(between.join(QStringLiteral("   ")));
    m_netSales->setVisible(!between.isEmpty());

    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(8);
    if (m_shown.entries.isEmpty()) {
        EmptyHolder::Options options;
        options.height = 300;
        column->addWidget(new EmptyHolder(QStringLiteral("کالایی با این مشخصات یافت نشد!"), QStringLiteral("search"), options));
    } else {
        int rank = 0;
        for (const ItemSaleRank &entry : m_shown.entries)
            column->addWidget(rankCard(entry, ++rank, currency));
    }
    column->addStretch();
    holder->setStyleSheet(QStringLiteral("background: transparent"));
    m_listArea->setWidget(holder);
}
