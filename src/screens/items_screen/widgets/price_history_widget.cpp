#include "screens/items_screen/widgets/price_history_widget.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QCursor>
#include <QLineSeries>
#include <QToolTip>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/category/list_icons.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/value_axis.h"
#include "common/widgets/flow_layout.h"
#include "constants/utils.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/items_screen/services/price_history_logic.h"

namespace PHL = PriceHistoryLogic;

QColor PriceHistoryWidget::levelColor(int level)
{
    static const QColor colors[] = {QColor(0x43, 0xA0, 0x47), QColor(0x1E, 0x88, 0xE5), QColor(0xFB, 0x8C, 0x00),
                                    QColor(0x8E, 0x24, 0xAA), QColor(0x00, 0x89, 0x7B)};
    return colors[qBound(0, level, 4)];
}

PriceHistoryWidget::PriceHistoryWidget(const QList<PriceHistory> &entries, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("priceHistoryWidget"));
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(QStringLiteral("#priceHistoryWidget{background:white;border:1px solid #EEEEEE;border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(ListIcons::pixmap(QStringLiteral("history"), QColor(0x54, 0x6E, 0x7A), 20));
    titleRow->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("تاریخچه تغییرات قیمت"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:13px;"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    column->addLayout(titleRow);

    auto *modes = new QHBoxLayout;
    modes->setSpacing(0);
    m_chartButton = new QPushButton(ListIcons::icon(QStringLiteral("chart"), Qt::white, 16), QStringLiteral("نمودار"), this);
    m_listButton = new QPushButton(ListIcons::icon(QStringLiteral("list"), Qt::white, 16), QStringLiteral("لیست"), this);
    m_chartButton->setObjectName(QStringLiteral("historyChartMode"));
    m_listButton->setObjectName(QStringLiteral("historyListMode"));
    for (QPushButton *b : {m_chartButton, m_listButton}) {
        b->setMinimumHeight(32);
        modes->addWidget(b, 1);
    }
    connect(m_chartButton, &QPushButton::clicked, this, [this] { setMode(0); });
    connect(m_listButton, &QPushButton::clicked, this, [this] { setMode(1); });
    column->addLayout(modes);

    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(6, 6, chips);
    for (int level = 0; level < 5; ++level) {
        auto *chip = new QPushButton(ItemTools::getSaleFieldLabel(level), chips);
        chip->setObjectName(QStringLiteral("historyLevelChip"));
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, level] { setLevelOn(level, !m_on[level]); });
        flow->addWidget(chip);
        m_chips[level] = chip;
    }
    column->addWidget(chips);

    m_stack = new QStackedWidget(this);
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_chartView = new QChartView(m_chart, m_stack);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(190);
    m_stack->addWidget(m_chartView);
    m_list = new QWidget(m_stack);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_list);
    column->addWidget(m_stack);

    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("historyFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setStyleSheet(QStringLiteral("color:#757575;font-size:11px;"));
    column->addWidget(m_footer);

    setEntries(entries);
}

void PriceHistoryWidget::setEntries(const QList<PriceHistory> &entries)
{
    m_sorted = PHL::sorted(entries);
    m_on = PHL::initialSwitches(m_sorted);
    // An empty history shows nothing at all.
    if (m_sorted.isEmpty()) {
        hide();
        setFixedHeight(0);
        m_hiddenEmpty = true;
    } else if (m_hiddenEmpty) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        show();
        m_hiddenEmpty = false;
    }
    rebuild();
}

void PriceHistoryWidget::setMode(int mode)
{
    m_mode = mode == 1 ? 1 : 0;
    rebuild();
}

void PriceHistoryWidget::setLevelOn(int level, bool on)
{
    if (level < 0 || level > 4)
        return;
    m_on[level] = on;
    rebuild();
}

QList<int> PriceHistoryWidget::shownLevels() const
{
    QList<int> out;
    for (int level = 0; level < 5; ++level)
        if (!m_chips[level]->isHidden())
            out << level;
    return out;
}

QString PriceHistoryWidget::footerText() const { return m_footer->text(); }

QList<QStringList> PriceHistoryWidget::rowTexts() const { return m_rowTexts; }

QStringList PriceHistoryWidget::axisLabels(Qt::Orientation which) const
{
    for (QAbstractAxis *axis : m_chart->axes(which))
        if (auto *cat = qobject_cast<QCategoryAxis *>(axis))
            return cat->categoriesLabels();
    return {};
}

void PriceHistoryWidget::rebuild()
{
    const QString filled = QStringLiteral("QPushButton{background:#1E88E5;color:white;font-weight:bold;border:none;"
                                          "border-radius:8px;padding:4px 10px;}QPushButton:focus{border:2px solid #0D47A1;}");
    const QString plain = QStringLiteral("QPushButton{background:#F5F5F5;color:#424242;border:none;border-radius:8px;"
                                         "padding:4px 10px;}QPushButton:focus{border:2px solid #1E88E5;}");
    m_chartButton->setStyleSheet(m_mode == 0 ? filled : plain);
    m_listButton->setStyleSheet(m_mode == 1 ? filled : plain);
    for (int level = 0; level < 5; ++level) {
        QPushButton *chip = m_chips[level];
        chip->setText(ItemTools::getSaleFieldLabel(level));
        chip->setHidden(level > 0 && !PHL::levelHasValues(m_sorted, level));
        chip->setChecked(m_on[level]);
        const QColor c = levelColor(level);
        chip->setIcon(m_on[level] ? ListIcons::icon(QStringLiteral("check"), Qt::white, 14) : QIcon());
        chip->setStyleSheet(
            m_on[level] ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;padding:3px 10px;}"
                                         "QPushButton:focus{border:2px solid #212121;}")
                              .arg(c.name())
                        : QStringLiteral("QPushButton{background:rgba(%1,%2,%3,40);color:%4;border:none;border-radius:12px;"
                                         "padding:3px 10px;}QPushButton:focus{border:2px solid #212121;}")
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue())
                              .arg(c.name()));
    }
    m_footer->setText(PHL::footer(m_sorted));
    rebuildList();
    rebuildChart();
    m_stack->setCurrentIndex(m_mode);
}

void PriceHistoryWidget::rebuildChart()
{
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis), delete axis;
    if (m_sorted.isEmpty())
        return;
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setGridLineVisible(false);
    QFont small;
    small.setPointSizeF(7.5);
    x->setLabelsFont(small);
    x->setLabelsColor(QColor(0x54, 0x6E, 0x7A));
    const qint64 first = PHL::series(m_sorted, 0).first().msecs;
    const qint64 last = PHL::series(m_sorted, 0).last().msecs;
    const double pad = qMax<qint64>(1, (last - first) / 20) + (first == last ? 3600000 : 0);
    QStringList used;
    for (const PHL::Point &p : PHL::series(m_sorted, 0)) {
        QString label = JalaliTools::formatDigits(QDateTime::fromMSecsSinceEpoch(p.msecs).date());
        while (used.contains(label))
            label += QChar(0x200B); // each category label must be unique
        used << label;
        x->append(label, double(p.msecs));
    }
    x->setRange(double(first) - pad, double(last) + pad);
    // Prices on the value axis are written as everywhere else: Persian digits, grouped.
    auto *y = new QCategoryAxis;
    y->setLabelsFont(small);
    y->setLabelsColor(QColor(0x54, 0x6E, 0x7A));
    y->setLineVisible(false);
    y->setGridLineColor(QColor(0xEE, 0xEE, 0xEE));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    double top = 0;
    for (int level = 0; level < 5; ++level) {
        if (!m_on[level] || (level > 0 && !PHL::levelHasValues(m_sorted, level)))
            continue;
        auto *series = new QLineSeries;
        series->setName(ItemTools::getSaleFieldLabel(level));
        QPen pen(levelColor(level));
        pen.setWidthF(2.5);
        series->setPen(pen);
        series->setPointsVisible(true);
        for (const PHL::Point &p : PHL::series(m_sorted, level)) {
            series->append(double(p.msecs), p.value);
            top = qMax(top, p.value);
        }
        m_chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        // The pointer over a line tells the entry nearest to it: level, price and date.
        const QString name = series->name();
        connect(series, &QLineSeries::hovered, this, [this, name, level](const QPointF &point, bool entered) {
            if (!entered) {
                QToolTip::hideText();
                return;
            }
            QToolTip::showText(QCursor::pos(), PHL::pointTip(m_sorted, level, name, point.x()));
        });
    }
    ValueAxis::fill(y, 0, top > 0 ? top * 1.05 : 1, 5);
}

void PriceHistoryWidget::rebuildList()
{
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rowTexts.clear();
    for (int i = int(m_sorted.size()) - 1; i >= 0; --i) {
        const PriceHistory &e = m_sorted[i];
        auto *row = new QWidget(m_list);
        auto *col = new QVBoxLayout(row);
        col->setContentsMargins(2, 6, 2, 6);
        auto *top = new QHBoxLayout;
        auto *cal = new QLabel(row);
        cal->setPixmap(ListIcons::pixmap(QStringLiteral("calendar"), QColor(0x75, 0x75, 0x75), 14));
        top->addWidget(cal);
        QStringList texts{PHL::rowDate(e)};
        top->addWidget(new QLabel(texts.first(), row));
        top->addStretch();
        if (i == m_sorted.size() - 1) {
            auto *latest = new QLabel(QStringLiteral("آخرین قیمت"), row);
            latest->setObjectName(QStringLiteral("latestBadge"));
            latest->setStyleSheet(QStringLiteral("background:#E8F5E9;color:#2E7D32;border-radius:6px;padding:1px 6px;font-size:10px;"));
            top->addWidget(latest);
            texts << latest->text();
        }
        col->addLayout(top);
        auto *badges = new QWidget(row);
        auto *flow = new FlowLayout(6, 4, badges);
        for (int level = 0; level < 5; ++level) {
            const double value = PHL::levelValue(e, level).value_or(0);
            if (!m_on[level] || value <= 0)
                continue;
            const QColor c = levelColor(level);
            const double d = PHL::change(m_sorted, i, level);
            const QString changeHtml = d > 0 ? QStringLiteral("<span style='color:#2E7D32'>%1</span>").arg(PHL::changeText(d))
                : d < 0 ? QStringLiteral("<span style='color:#C62828'>%1</span>").arg(PHL::changeText(d))
                        : QString();
            auto *badge = new QLabel(badges);
            badge->setObjectName(QStringLiteral("priceBadge"));
            badge->setTextFormat(Qt::RichText);
            badge->setText(QStringLiteral("<span style='color:%1'>%2: </span><b>%3</b>%4")
                               .arg(c.name(), ItemTools::getSaleFieldLabel(level), utils::addSeparator(value), changeHtml));
            badge->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,28);border-radius:6px;padding:2px 6px;font-size:12px;")
                                     .arg(c.red())
                                     .arg(c.green())
                                     .arg(c.blue()));
            flow->addWidget(badge);
            texts << ItemTools::getSaleFieldLabel(level) + QStringLiteral(": ") + utils::addSeparator(value) + PHL::changeText(d);
        }
        col->addWidget(badges);
        m_listLayout->addWidget(row);
        if (i > 0) {
            auto *line = new QFrame(m_list);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
            m_listLayout->addWidget(line);
        }
        m_rowTexts << texts;
    }
}
