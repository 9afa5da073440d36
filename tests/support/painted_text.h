#pragma once

// The texts a widget really paints, read as a person reads the screen.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace painted_text {

// One run of text as it was painted: its left edge on the baseline, its width and its
// characters in the order they are stored, with whether they run right to left.
struct Run {
    QPointF at;
    qreal width = 0;
    QString text;
    bool rightToLeft = false;
};

namespace detail {

class Recorder : public QPaintEngine {
public:
    Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPointF at = painter()->transform().map(p);
        runs.append({at, item.width(), item.text(), bool(item.renderFlags() & QTextItem::RightToLeft)});
    }
    Type type() const override { return QPaintEngine::User; }
    QList<Run> runs;
};

class Device : public QPaintDevice {
public:
    explicit Device(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<Run> runs() const { return m_engine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    mutable Recorder m_engine;
};

} // namespace detail

// The runs of text `widget` (with its children) paints inside `area` (its own coordinates;
// the whole widget when empty), in the order they were painted.
inline QList<Run> runs(QWidget *widget, QRect area = {})
{
    if (area.isEmpty())
        area = widget->rect();
    detail::Device device(widget->size());
    {
        // The painter starts in the widget's direction, as a paint on the screen does.
        QPainter painter(&device);
        painter.setLayoutDirection(widget->layoutDirection());
        painter.setFont(widget->font());
        widget->render(&painter, area.topLeft(), QRegion(area), QWidget::DrawChildren);
    }
    return device.runs();
}

// The lines of text `widget` paints inside `area`, top to bottom, each as it reads on the
// screen from left to right: the runs sharing a baseline set side by side by where they
// were painted, a right-to-left run's characters turned round into the order they stand
// on the screen (a bracket as it looks), without the invisible marks.
inline QStringList lines(QWidget *widget, QRect area = {})
{
    QList<Run> all = runs(widget, area);
    std::stable_sort(all.begin(), all.end(), [](const Run &a, const Run &b) {
        if (std::abs(a.at.y() - b.at.y()) > 0.5)
            return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    QStringList out;
    qreal baseline = -1e9;
    for (const Run &run : all) {
        QString seen;
        for (QChar c : run.text) {
            // Marks and joiners are not seen.
            if (c.category() != QChar::Other_Format)
                seen += run.rightToLeft ? c.mirroredChar() : c;
        }
        if (run.rightToLeft)
            std::reverse(seen.begin(), seen.end());
        if (out.isEmpty() || std::abs(run.at.y() - baseline) > 0.5) {
            out << seen;
            baseline = run.at.y();
        } else {
            out.back() += seen;
        }
    }
    return out;
}

} // namespace painted_text
