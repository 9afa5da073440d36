#include "screens/analytics/panels/hero_card.h"

#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/widgets/kit_style.h"
#include "constants/money_rule.h"
#include "constants/utils.h"

namespace {

const QColor kGreen(0x66, 0xBB, 0x6A);
const QColor kRed(0xEF, 0x53, 0x50);

QLabel *styled(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

HeroCard::HeroCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("heroCard"));
    setMinimumHeight(170);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);

    auto *header = new QHBoxLayout;
    m_icon = new QLabel;
    header->addWidget(m_icon);
    m_title = styled(QString(), QStringLiteral("color: white; font-weight: bold; font-size: 12pt"));
    m_title->setObjectName(QStringLiteral("heroTitle"));
    header->addWidget(m_title, 1);
    m_info = new QToolButton;
    m_info->setObjectName(QStringLiteral("heroInfo"));
    m_info->setIcon(KitStyle::icon(QStringLiteral("info"), Qt::white, 20));
    m_info->setAutoRaise(true);
    m_info->setToolTip(QStringLiteral("فرمول سود خالص"));
    header->addWidget(m_info);
    column->addLayout(header);

    auto *main = new QHBoxLayout;
    m_value = styled(QString(), QString());
    m_value->setObjectName(QStringLiteral("heroValue"));
    main->addWidget(m_value);
    m_currency = styled(QString(), QStringLiteral("color: #E0E0E0; font-size: 13pt"));
    main->addWidget(m_currency);
    main->addStretch();
    column->addLayout(main);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,50)"));
    column->addWidget(line);

    auto *subs = new QHBoxLayout;
    const QList<std::pair<QString, QColor>> parts{{QStringLiteral("کل فروش خالص"), QColor(0x26, 0xC6, 0xDA)},
                                                  {QStringLiteral("کل خرید و هزینه"), QColor(0xFF, 0xA7, 0x26)},
                                                  {QStringLiteral("ورودی خزانه‌داری"), QColor(0x9C, 0xCC, 0x65)}};
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFixedSize(1, 30);
            divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,60)"));
            subs->addWidget(divider);
        }
        auto *part = new QVBoxLayout;
        part->addWidget(styled(parts[i].first, QStringLiteral("color: #E0E0E0; font-size: 9pt")), 0, Qt::AlignHCenter);
        auto *value = styled(QString(), QStringLiteral("color: %1; font-weight: bold; font-size: 11pt").arg(parts[i].second.name()));
        value->setObjectName(QStringLiteral("heroSub%1").arg(i));
        part->addWidget(value, 0, Qt::AlignHCenter);
        m_subValues << value;
        subs->addLayout(part, 1);
    }
    column->addLayout(subs);
}

void HeroCard::setFigures(double netProfit, double netSales, double totalCosts, double treasury, const QString &currency)
{
    m_profit = netProfit >= 0;
    const QColor color = m_profit ? kGreen : kRed;
    m_icon->setPixmap(KitStyle::icon(m_profit ? QStringLiteral("up") : QStringLiteral("down"), color, 24).pixmap(24, 24));
    m_title->setText(m_profit ? QStringLiteral("سود خالص دوره:") : QStringLiteral("زیان خالص دوره:"));
    m_value->setText(MoneyRule::text(std::abs(netProfit)));
    m_value->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 28pt").arg(color.name()));
    m_currency->setText(currency);
    const double values[] = {netSales, totalCosts, treasury};
    for (int i = 0; i < 3; ++i)
        m_subValues[i]->setText(MoneyRule::text(values[i]) + QLatin1Char(' ') + currency);
    update();
}

QString HeroCard::title() const { return m_title->text(); }
QString HeroCard::value() const { return m_value->text(); }

void HeroCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QLinearGradient fill(box.topRight(), box.bottomLeft());
    if (m_profit) {
        fill.setColorAt(0, QColor(0x1B, 0x5E, 0x20));
        fill.setColorAt(1, QColor(0x0D, 0x2B, 0x10));
    } else {
        fill.setColorAt(0, QColor(0x8E, 0x1C, 0x1C));
        fill.setColorAt(1, QColor(0x3B, 0x0D, 0x0D));
    }
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    QColor glow = m_profit ? kGreen : kRed;
    glow.setAlpha(90);
    p.setPen(QPen(glow, 2));
    p.fillPath(path, fill);
    p.drawPath(path);
}

UserSalesPie::UserSalesPie(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("userSalesPie"));
    m_series = new QPieSeries;
    m_series->setPieSize(0.85);
    m_chart = new QChart;
    m_chart->addSeries(m_series);
    m_chart->setBackgroundVisible(false);
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(1500);
    m_chart->legend()->setAlignment(Qt::AlignLeft);
    m_chart->legend()->setLabelColor(QColor(0xE0, 0xE0, 0xE0));
    m_view = new QChartView(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->setFixedHeight(kLeastHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    connect(m_series, &QPieSeries::clicked, this, [](QPieSlice *slice) { slice->setExploded(!slice->isExploded()); });
}

int UserSalesPie::setSales(const QList<std::pair<QString, double>> &sales)
{
    // Colours far enough apart to tell each slice and its line in the legend from the next.
    static const QColor colors[] = {QColor(0x42, 0xA5, 0xF5), QColor(0xFF, 0xA7, 0x26), QColor(0x66, 0xBB, 0x6A),
                                    QColor(0xEF, 0x53, 0x50), QColor(0xAB, 0x47, 0xBC), QColor(0x26, 0xC6, 0xDA),
                                    QColor(0xFF, 0xEE, 0x58), QColor(0xEC, 0x40, 0x7A), QColor(0x8D, 0x6E, 0x63),
                                    QColor(0x9E, 0x9E, 0x9E)};
    m_series->clear();
    m_slices = 0;
    for (const auto &[name, amount] : sales) {
        if (!(amount > 0))
            continue;
        // The legend beside the pie names each seller with what they sold. Words inside the
        // slices would be cut by the pie's edge or laid over a small neighbour's.
        auto *slice = m_series->append(name + QStringLiteral(": ") + MoneyRule::text(amount), amount);
        slice->setLabelVisible(false);
        slice->setColor(colors[m_slices % int(std::size(colors))]);
        slice->setBorderColor(QColor(0x26, 0x32, 0x38));
        slice->setExplodeDistanceFactor(0.1);
        ++m_slices;
    }
    // The legend writes one seller a line and cuts what does not fit its height: the view is
    // as tall as the legend needs, and never so short that the pie turns small.
    const QFontMetricsF metrics(m_chart->legend()->font());
    const int legendHeight = int(std::ceil(m_slices * (metrics.height() + kLegendLineSpacing)));
    m_view->setFixedHeight(std::max(kLeastHeight, legendHeight + kLegendFrame));
    return m_slices;
}
