#pragma once

// The figures a line chart really draws on its value axis (the left one), read from the
// chart's scene once it is laid out, and what is wrong with them as a person reads them.

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace chart_labels {

struct Drawn {
    QString text;
    QRectF box; // in the scene
};

// The texts drawn left of the plot, from its top to just under its bottom, visible, top to
// bottom: the value axis's labels.
inline QList<Drawn> valueAxis(QChart *chart)
{
    QList<Drawn> out;
    if (!chart->scene())
        return out;
    const QRectF plot = chart->mapRectToScene(chart->plotArea());
    for (QGraphicsItem *item : chart->scene()->items()) {
        auto *text = dynamic_cast<QGraphicsTextItem *>(item);
        if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty())
            continue;
        const QRectF box = text->sceneBoundingRect();
        if (box.right() <= plot.left() + 1 && box.center().y() >= plot.top() - box.height()
            && box.center().y() <= plot.bottom() + box.height() / 2)
            out.append({text->toPlainText(), box});
    }
    std::sort(out.begin(), out.end(), [](const Drawn &a, const Drawn &b) { return a.box.top() < b.box.top(); });
    return out;
}

// What keeps the value axis from reading as `wanted` (its labels, bottom to top): a label
// cut, missing or not a grouped Persian figure, one outside the chart, two that overlap.
// Empty when every figure stands whole where it can be read.
inline QString faults(QChart *chart, QStringList wanted)
{
    wanted.removeAll(QString());
    std::reverse(wanted.begin(), wanted.end());
    const QList<Drawn> drawn = valueAxis(chart);
    QStringList texts;
    for (const Drawn &d : drawn)
        texts << d.text;
    QStringList out;
    if (texts != wanted)
        out << QStringLiteral("drawn [%1], wanted [%2]").arg(texts.join(QLatin1Char('|')), wanted.join(QLatin1Char('|')));
    static const QRegularExpression figure(QStringLiteral("^\\x{200E}?[-\\x{2212}]?[۰-۹]{1,3}(,[۰-۹]{3})*$"));
    const QRectF whole = chart->mapRectToScene(QRectF(QPointF(0, 0), chart->size()));
    for (int i = 0; i < drawn.size(); ++i) {
        const Drawn &d = drawn[i];
        if (!figure.match(d.text).hasMatch())
            out << QStringLiteral("«%1» is not a grouped figure").arg(d.text);
        if (!whole.contains(d.box))
            out << QStringLiteral("«%1» stands outside the chart").arg(d.text);
        // The item's box holds a margin round its line; the lines themselves must not meet.
        if (i > 0 && drawn[i - 1].box.adjusted(0, 4, 0, -4).intersects(d.box.adjusted(0, 4, 0, -4)))
            out << QStringLiteral("«%1» runs into «%2»").arg(d.text, drawn[i - 1].text);
    }
    return out.join(QStringLiteral("; "));
}

} // namespace chart_labels
