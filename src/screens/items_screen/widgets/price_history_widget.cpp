/*
 * Shows a price history as a line chart or as a list, with one chip per price level to switch its
 * line and its badges. A change of entries, mode or level ends in rebuild, which restyles the
 * controls from m_sorted, m_mode and m_on and makes both pages anew. The day labels under the plot
 * are graphics items placed by fitDayLabels, after each chart build and whenever the plot area
 * changes. Mouse events on the chart reach eventFilter, which shows the tip that tipAt finds among
 * the lines recorded in m_levels.
 */
#include "screens/items_screen/widgets/price_history_widget.h"
#include "common/widgets/plain_texts.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLineF>
#include <QScopedValueRollback>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QLineSeries>
#include <QToolTip>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/category/list_icons.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/value_axis.h"
#include "common/widgets/flow_layout.h"
#include "constants/utils.h"
#include "screens/items_screen/services/item_tools.h"
#include "screens/items_screen/services/price_history_logic.h"

namespace PHL = PriceHistoryLogic;

// A level outside 0 to 4 takes the nearest colour, so 7 is coloured as 4. Chips, chart lines and
// list badges share these colours, which is how the user matches them.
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
    // The card is chosen by its class: the editor names the widget for its own use.
    setStyleSheet(QStringLiteral("PriceHistoryWidget{background:white;border:1px solid #EEEEEE;border-radius:12px;}"));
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
        auto *chip = new QPushButton(PlainTexts::buttonText(ItemTools::getSaleFieldLabel(level)), chips);
        chip->setObjectName(QStringLiteral("historyLevelChip"));
        chip->setCheckable(true);
        // The new state is taken from m_on and not from the chip, which has already flipped itself
        // on the click; rebuild then sets the chip's check from m_on again.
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
    // The view takes ownership of the chart.
    m_chartView = new QChartView(m_chart, m_stack);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(190);
    // The plot has no usable size until the chart is laid out, so the labels of the first build
    // may only be placed by this signal; a resize places them again.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { fitDayLabels(); });
    // The pointer on a point, or on a line between two, tells that entry; a tap does too.
    m_chartView->viewport()->setMouseTracking(true);
    // A graphics view gets its mouse events on its viewport, so the filter sits there and not on
    // the view.
    m_chartView->viewport()->installEventFilter(this);
    // The order of the two pages is fixed by m_mode, which rebuild uses as the page index: 0 is
    // the chart, 1 the list.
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

    // This comes last because rebuild touches the chips, the mode buttons, both pages and the
    // footer.
    setEntries(entries);
}

// Replaces the whole history. The level switches go back to their initial state for the new
// entries, while the chosen mode stays. The rest of the class relies on m_sorted running from the
// oldest entry to the newest.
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
        // setFixedHeight(0) set both the minimum and the maximum, so both have to be released.
        // This happens only after an empty history; otherwise new entries leave the visibility
        // alone.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        show();
        m_hiddenEmpty = false;
    }
    rebuild();
}

void PriceHistoryWidget::setMode(int mode)
{
    // Any value but 1 means the chart, so m_mode is always a valid page index.
    m_mode = mode == 1 ? 1 : 0;
    rebuild();
}

void PriceHistoryWidget::setLevelOn(int level, bool on)
{
    // There are chips for levels 0 to 4 only; other levels are ignored without a rebuild.
    if (level < 0 || level > 4)
        return;
    m_on[level] = on;
    rebuild();
}

QList<int> PriceHistoryWidget::shownLevels() const
{
    QList<int> out;
    // isHidden tells whether the chip itself was hidden by rebuild. isVisible would also be false
    // for every chip while the widget is not on screen.
    for (int level = 0; level < 5; ++level)
        if (!m_chips[level]->isHidden())
            out << level;
    return out;
}

QString PriceHistoryWidget::footerText() const { return m_footer->text(); }

QList<QStringList> PriceHistoryWidget::rowTexts() const { return m_rowTexts; }

QStringList PriceHistoryWidget::axisLabels(Qt::Orientation which) const
{
    if (which == Qt::Horizontal) {
        // The days written under the plot; every day before the chart is laid out.
        QStringList out;
        if (m_dayItems.isEmpty())
            for (const DayLabel &d : m_days)
                out << d.text;
        for (const QGraphicsSimpleTextItem *item : m_dayItems)
            out << item->text();
        return out;
    }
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
        // Level 0 keeps its chip in every case; a higher level has one only when the history holds
        // values for it.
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
    // Both pages are filled whichever is shown, so rowTexts and axisLabels answer in either mode.
    rebuildList();
    rebuildChart();
    m_stack->setCurrentIndex(m_mode);
}

void PriceHistoryWidget::rebuildChart()
{
    // These go first because the series and axes they point to are deleted below. A layout change
    // during the removal can also call fitDayLabels, which returns at once while m_dayAxis is
    // null.
    m_levels.clear();
    m_dayAxis = nullptr;
    qDeleteAll(m_dayItems);
    m_dayItems.clear();
    m_days.clear();
    m_chart->removeAllSeries();
    // removeAxis hands the axis back to the caller, so it has to be deleted here.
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
    // One label a day (entries of one day share it, at the day's last entry).
    m_shownDays.clear();
    // A label is compared only with the one before it, so the points must come in time order.
    // Entries at 9:00 and 17:00 of one day give one label, placed at 17:00. The first and last day
    // are read right after the loop, so a filled history must give at least one point for level 0.
    for (const PHL::Point &p : PHL::series(m_sorted, 0)) {
        const QString label = JalaliTools::formatDigits(QDateTime::fromMSecsSinceEpoch(p.msecs).date());
        if (!m_days.isEmpty() && m_days.last().text == label)
            m_days.last().msecs = double(p.msecs);
        else
            m_days.append({double(p.msecs), label});
    }
    const double first = m_days.first().msecs;
    const double last = m_days.last().msecs;
    // The padding keeps the end points off the plot's edges and the range from being empty, which
    // fitDayLabels needs as it divides by it. A single day gets 12 hours on each side; days
    // spanning 20 days get one day on each side.
    const double pad = first == last ? 12 * 3600000.0 : qMax(1.0, (last - first) / 20);
    // The axis keeps a line for the days under the plot (its one label is a blank); the
    // days themselves are written by fitDayLabels.
    x->setStartValue(first - pad);
    x->append(QString(QChar(0x200B)), last + pad);
    x->setRange(first - pad, last + pad);
    // Set only now that the days and the range are ready, since adding the axes below can already
    // lead to fitDayLabels.
    m_dayAxis = x;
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
        // A level can be switched on without having values; it then gets no line and does not
        // count for the top.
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
        // The order matters: a series can be attached to an axis only when both belong to the same
        // chart.
        m_chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        // tipAt uses this map to find the level a line stands for.
        m_levels.insert(series, level);
    }
    // The upper bound leaves 5 percent above the highest shown price, so 200000 gives 210000. With
    // no line shown it is 1, which keeps the range from being empty.
    ValueAxis::fill(y, 0, top > 0 ? top * 1.05 : 1, 5);
    // Called directly as well, because a rebuilt chart can end up with the same plot area and then
    // sends no signal.
    fitDayLabels();
}

// The chart cuts an axis label that is wider than its share of the axis (the axis's width
// over the number of labels) and lets labels that stand close run into each other, so the
// days are written here: each whole, inside the chart and apart from the others; the newest
// first, then the oldest, then the others from the newest back, as long as they fit. The
// pointer's tip still tells every entry's day.
void PriceHistoryWidget::fitDayLabels()
{
    const QRectF plot = m_chart->plotArea();
    // m_fitting stops a nested call, should placing the labels change the plot area; the other
    // tests cover a chart that is empty or not laid out yet.
    if (m_fitting || !m_dayAxis || m_days.isEmpty() || plot.width() <= 0)
        return;
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    qDeleteAll(m_dayItems);
    m_dayItems.clear();
    const QFont font = m_dayAxis->labelsFont();
    const QFontMetricsF metrics(font);
    const double low = m_dayAxis->min();
    const double high = m_dayAxis->max();
    const QRectF chart(QPointF(0, 0), m_chart->size());
    const int n = int(m_days.size());
    // Gives the rectangle of a day's label: centred under its point, then pushed back to stay 2
    // pixels inside the chart. With a plot from 50 to 450 in a chart 500 wide, a label 100 wide
    // for a point at 450 would start at 400 and is moved to 398.
    auto box = [&](int i) {
        const double w = metrics.horizontalAdvance(m_days[i].text);
        const double x = plot.left() + plot.width() * (m_days[i].msecs - low) / (high - low);
        const double left = qBound(chart.left() + 2, x - w / 2, chart.right() - 2 - w);
        return QRectF(left, plot.bottom() + 6, w, metrics.height());
    };
    QList<int> order{n - 1};
    if (n > 1)
        order << 0;
    // With five days the order is 4, 0, 3, 2, 1. An earlier day in this order keeps its place, and
    // a later one that would touch it is dropped.
    for (int i = n - 2; i >= 1; --i)
        order << i;
    QList<int> chosen;
    for (const int i : order) {
        // Only the candidate is widened, so two neighbouring labels end up at least 5 pixels
        // apart.
        const QRectF mine = box(i).adjusted(-5, 0, 5, 0);
        if (std::none_of(chosen.begin(), chosen.end(), [&](int o) { return mine.intersects(box(o)); }))
            chosen << i;
    }
    // Back to day order, so that m_dayItems, and with it axisLabels, runs from the oldest day to
    // the newest.
    std::sort(chosen.begin(), chosen.end());
    m_shownDays = chosen;
    for (const int i : chosen) {
        // The chart is the parent item, so positions are in the same coordinates as plotArea.
        // m_dayItems keeps the pointers for the next call to delete.
        auto *item = new QGraphicsSimpleTextItem(m_days[i].text, m_chart);
        item->setFont(font);
        item->setBrush(m_dayAxis->labelsColor());
        item->setPos(box(i).topLeft());
        m_dayItems << item;
    }
}

void PriceHistoryWidget::rebuildList()
{
    // takeAt passes the layout item to the caller, and the item does not own its widget, so both
    // are deleted; a row's labels go with the row.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rowTexts.clear();
    // The newest entry comes first on screen, while i stays the index in m_sorted that PHL::change
    // needs to find the entry's change.
    for (int i = int(m_sorted.size()) - 1; i >= 0; --i) {
        const PriceHistory &e = m_sorted[i];
        auto *row = new QWidget(m_list);
        auto *col = new QVBoxLayout(row);
        col->setContentsMargins(2, 6, 2, 6);
        auto *top = new QHBoxLayout;
        auto *cal = new QLabel(row);
        cal->setPixmap(ListIcons::pixmap(QStringLiteral("calendar"), QColor(0x75, 0x75, 0x75), 14));
        top->addWidget(cal);
        // Collects the same texts the row shows, for rowTexts.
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
            // A missing price counts as 0, and a price of 0 or less gets no badge, even when its
            // level is switched on.
            const double value = PHL::levelValue(e, level).value_or(0);
            if (!m_on[level] || value <= 0)
                continue;
            const QColor c = levelColor(level);
            const double d = PHL::change(m_sorted, i, level);
            // A rise is written in green and a fall in red; without a change the badge shows the
            // price alone.
            const QString changeHtml = d > 0 ? QStringLiteral("<span style='color:#2E7D32'>%1</span>").arg(PHL::changeText(d))
                : d < 0 ? QStringLiteral("<span style='color:#C62828'>%1</span>").arg(PHL::changeText(d))
                        : QString();
            auto *badge = new QLabel(badges);
            badge->setObjectName(QStringLiteral("priceBadge"));
            badge->setTextFormat(Qt::RichText);
            // The badge is rich text, so the label is escaped, or a "<" in it would be read as
            // markup. The four values go in with one arg call, so a percent sign in one of them is
            // not taken for a placeholder of the next.
            badge->setText(QStringLiteral("<span style='color:%1'>%2: </span><b>%3</b>%4")
                               .arg(c.name(), ItemTools::getSaleFieldLabel(level).toHtmlEscaped(), utils::addSeparator(value), changeHtml));
            badge->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,28);border-radius:6px;padding:2px 6px;font-size:12px;")
                                     .arg(c.red())
                                     .arg(c.green())
                                     .arg(c.blue()));
            flow->addWidget(badge);
            texts << ItemTools::getSaleFieldLabel(level) + QStringLiteral(": ") + utils::addSeparator(value) + PHL::changeText(d);
        }
        col->addWidget(badges);
        m_listLayout->addWidget(row);
        // A line stands between rows, so none follows the oldest entry.
        if (i > 0) {
            auto *line = new QFrame(m_list);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
            m_listLayout->addWidget(line);
        }
        m_rowTexts << texts;
    }
}

QString PriceHistoryWidget::tipAt(const QPoint &at) const
{
    // Pixels from the pointer within which a point, or else a line, counts as under it.
    constexpr double pointReach = 10;
    constexpr double lineReach = 6;
    // The best distances start at the reach, so anything farther is never taken.
    double bestPoint = pointReach;
    double bestLine = lineReach;
    QString pointTip, lineTip;
    for (auto it = m_levels.cbegin(); it != m_levels.cend(); ++it) {
        QLineSeries *series = it.key();
        const QList<QPointF> values = series->points();
        // The points are turned into viewport pixels, so the reach is the same however the axes
        // are scaled. spots and values keep the same indexes.
        QList<QPointF> spots;
        for (const QPointF &v : values)
            spots << m_chartView->mapFromScene(m_chart->mapToPosition(v, series));
        for (int i = 0; i < spots.size(); ++i) {
            const double d = QLineF(spots[i], QPointF(at)).length();
            if (d <= bestPoint) {
                bestPoint = d;
                pointTip = PHL::pointTip(m_sorted, it.value(), series->name(), values[i].x());
            }
        }
        for (int i = 1; i < spots.size(); ++i) {
            const QPointF a = spots[i - 1], b = spots[i];
            const QPointF ab = b - a;
            const double length2 = QPointF::dotProduct(ab, ab);
            // t is the place on the segment nearest to the pointer, from 0 at a to 1 at b. For a
            // segment from (0,0) to (100,0) and a pointer at (30,4), t is 3000 / 10000 = 0.3 and
            // the distance 4, which is in reach. The clamp keeps to the segment's ends, and two
            // points on one pixel give 0 instead of a division by zero.
            const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(QPointF(at) - a, ab) / length2, 0.0, 1.0) : 0.0;
            const double d = QLineF(a + t * ab, QPointF(at)).length();
            if (d <= bestLine) {
                bestLine = d;
                // The same share of the way in time: at t = 0.3 between 1000 and 2000 this is
                // 1300.
                const double msecs = values[i - 1].x() + t * (values[i].x() - values[i - 1].x());
                lineTip = PHL::pointTip(m_sorted, it.value(), series->name(), msecs);
            }
        }
    }
    return pointTip.isEmpty() ? lineTip : pointTip;
}

bool PriceHistoryWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_chartView && watched == m_chartView->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            const QString tip = tipAt(at);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(m_chartView->viewport()->mapToGlobal(at), tip, m_chartView->viewport());
            // Moves and presses go on to the base class below and are not consumed, unlike the
            // ToolTip event.
            break;
        }
        case QEvent::ToolTip: {
            // The pointer rests: the chart's scene would answer with a tip of its own, and
            // having none it would take the entry's tip away. The entry's tip stays.
            const QPoint at = static_cast<QHelpEvent *>(event)->pos();
            const QString tip = tipAt(at);
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(m_chartView->viewport()->mapToGlobal(at), tip, m_chartView->viewport());
            return true;
        }
        case QEvent::Leave:
            // No further move comes once the pointer is outside, so the tip is taken away here.
            QToolTip::hideText();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}
