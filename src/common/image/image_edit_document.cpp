/*
 * Holds an edited picture as a history of states, each a base picture with paint and text layers
 * on top. Whole-picture operations flatten the present state into a new base without layers, while
 * layer edits copy the state and change only its layers. Both kinds go through push(), which
 * discards the redo steps, appends the state and trims the history. Undo and redo only move the
 * index, and rendering draws the present state's layers over its base.
 */
#include "common/image/image_edit_document.h"

#include "common/time/clock.h"

#include <QDir>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace ImageOperations;

// Starts with one empty state, so there is a present state even before a picture is loaded.
ImageEditDocument::ImageEditDocument() { m_states.push_back({}); }

bool ImageEditDocument::load(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A file that cannot be decoded leaves the present picture and its history untouched.
    if (image.isNull())
        return false;
    setImage(image);
    return true;
}

void ImageEditDocument::setImage(const QImage &image)
{
    // The converted picture is kept apart from the history, so reset() can restore it even after
    // trimming has dropped the first state.
    m_original = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_states.clear();
    m_states.push_back({m_original, {}});
    m_index = 0;
    m_savedIndex = 0;
    m_dropped = false;
}

QImage ImageEditDocument::render() const { return renderState(current()); }

QImage ImageEditDocument::renderState(const State &state)
{
    QImage out = state.base;
    // Layers are drawn in list order, so a later one covers an earlier one.
    for (const Layer &layer : state.layers) {
        if (const auto *stroke = std::get_if<PaintStroke>(&layer))
            out = drawStroke(out, *stroke);
        else
            out = drawText(out, std::get<TextLayer>(layer));
    }
    return out;
}

QImage ImageEditDocument::flattened() const { return render(); }

void ImageEditDocument::push(State state)
{
    // With five states and the index at 2, the states at 3 and 4 are dropped before the new one is
    // added.
    while (int(m_states.size()) > m_index + 1)
        m_states.pop_back();
    // The saved state was among those dropped. Its index may soon belong to a different state, so
    // the flag records that the saved one is gone.
    if (m_savedIndex > m_index)
        m_dropped = true;
    m_states.push_back(std::move(state));
    ++m_index;
    trim();
}

void ImageEditDocument::pushBase(const QImage &base) { push({base, {}}); }

qint64 ImageEditDocument::historyBytes() const
{
    // States that differ only in layers share one base picture, recognised by its cache key and
    // counted once. A 4000 × 3000 picture at 4 bytes a pixel counts as 48,000,000 bytes, however
    // many strokes are added to it. The layers themselves are not counted.
    QSet<qint64> seen;
    qint64 total = 0;
    for (const State &s : m_states) {
        if (s.base.isNull() || seen.contains(s.base.cacheKey()))
            continue;
        seen.insert(s.base.cacheKey());
        total += s.base.sizeInBytes();
    }
    return total;
}

void ImageEditDocument::trim()
{
    // Keep at most maxHistorySteps undo steps (plus the present state), and drop the
    // oldest steps while the pictures exceed the memory cap.
    while (int(m_states.size()) > maxHistorySteps + 1 || (m_states.size() > 1 && historyBytes() > m_memoryCap)) {
        m_states.pop_front();
        // Removing the oldest state moves the rest down by one, so both indexes must follow. A
        // saved index below 0 means the saved state has left the history. The last remaining state
        // is kept even when it alone exceeds the cap.
        --m_index;
        --m_savedIndex;
        m_dropped = m_dropped || m_savedIndex < 0;
    }
}

void ImageEditDocument::setMemoryCap(qint64 bytes)
{
    m_memoryCap = bytes;
    trim();
}

// Like the other whole-picture operations below, this merges the layers into the base: afterwards
// they can no longer be moved, erased or removed one by one, except by undoing the step.
void ImageEditDocument::crop(const QRect &area) { pushBase(ImageOperations::crop(flattened(), area)); }
void ImageEditDocument::rotate(int quarterTurns) { pushBase(rotate90(flattened(), quarterTurns)); }
void ImageEditDocument::flip(bool horizontal, bool vertical) { pushBase(ImageOperations::flip(flattened(), horizontal, vertical)); }
void ImageEditDocument::tilt(double degrees) { pushBase(ImageOperations::tilt(flattened(), degrees)); }
// Resetting is itself a step, so it can be undone.
void ImageEditDocument::reset() { pushBase(m_original); }
void ImageEditDocument::tune(int brightness, int contrast, int saturation)
{
    pushBase(ImageOperations::tune(flattened(), brightness, contrast, saturation));
}
void ImageEditDocument::filter(const QString &name) { pushBase(applyFilter(flattened(), name)); }
void ImageEditDocument::blur(double radius) { pushBase(ImageOperations::blur(flattened(), radius)); }

void ImageEditDocument::paint(const PaintStroke &stroke)
{
    if (stroke.mode == PaintMode::moveAndZoom || stroke.points.isEmpty())
        return;
    // Works on a copy, because the present state must stay unchanged for undo.
    State next = current();
    // The eraser removes whole strokes that its path touches, not parts of them, and text layers
    // are kept.
    if (stroke.mode == PaintMode::eraser) {
        QList<Layer> kept;
        for (const Layer &layer : next.layers) {
            const auto *s = std::get_if<PaintStroke>(&layer);
            if (s && strokeTouched(*s, stroke.points, stroke.width / 2))
                continue;
            kept << layer;
        }
        // Nothing was touched, so no undo step is added and the redo steps survive.
        if (kept.size() == next.layers.size())
            return;
        next.layers = kept;
    } else {
        next.layers << stroke;
    }
    push(next);
}

void ImageEditDocument::addText(const TextLayer &text)
{
    if (text.text.trimmed().isEmpty())
        return;
    State next = current();
    next.layers << text;
    push(next);
}

int ImageEditDocument::layerAt(const QPointF &point) const
{
    const QList<Layer> &layers = current().layers;
    // Searches from the end because the last layer is drawn on top, so the topmost match wins.
    for (int i = int(layers.size()) - 1; i >= 0; --i) {
        if (const auto *text = std::get_if<TextLayer>(&layers.at(i))) {
            if (textOutline(size(), *text, 6).containsPoint(point, Qt::OddEvenFill))
                return i;
        } else if (strokeTouched(std::get<PaintStroke>(layers.at(i)), {point}, 4)) {
            return i;
        }
    }
    return -1;
}

void ImageEditDocument::moveLayer(int index, const QPointF &offset)
{
    // A zero offset is refused as well, so a drag that ends where it began adds no undo step.
    if (index < 0 || index >= current().layers.size() || offset.isNull())
        return;
    State next = current();
    Layer &layer = next.layers[index];
    if (auto *text = std::get_if<TextLayer>(&layer)) {
        text->position += offset;
    } else {
        auto &stroke = std::get<PaintStroke>(layer);
        for (QPointF &p : stroke.points)
            p += offset;
    }
    push(next);
}

void ImageEditDocument::removeLayer(int index)
{
    if (index < 0 || index >= current().layers.size())
        return;
    State next = current();
    next.layers.removeAt(index);
    push(next);
}

std::optional<ImageEditDocument::State> ImageEditDocument::transformed(int index, double rotation, double scale) const
{
    // Only text layers can be turned and scaled. Values that are not finite are refused here
    // because the clamp below would let a NaN through.
    if (index < 0 || index >= current().layers.size() || !std::holds_alternative<TextLayer>(current().layers.at(index))
        || !std::isfinite(rotation) || !std::isfinite(scale))
        return std::nullopt;
    State next = current();
    auto &text = std::get<TextLayer>(next.layers[index]);
    text.rotation = normalizedDegrees(rotation);
    text.scale = std::clamp(scale, minLayerScale, maxLayerScale);
    return next;
}

void ImageEditDocument::transformLayer(int index, double rotation, double scale)
{
    std::optional<State> next = transformed(index, rotation, scale);
    if (!next)
        return;
    const auto &before = std::get<TextLayer>(current().layers.at(index));
    const auto &after = std::get<TextLayer>(next->layers.at(index));
    // qFuzzyCompare compares relative to the values and fails near zero, so 1000 is added to the
    // angles first; 0 and a tiny rounding error then count as equal. An unchanged layer adds no
    // step.
    if (qFuzzyCompare(before.rotation + 1000, after.rotation + 1000) && qFuzzyCompare(before.scale, after.scale))
        return;
    push(std::move(*next));
}

QImage ImageEditDocument::renderTransformed(int index, double rotation, double scale) const
{
    // Renders a trial state without pushing it, so a preview can follow a gesture while the
    // history stays as it is. A refused index or value gives the present picture.
    const std::optional<State> next = transformed(index, rotation, scale);
    return next ? renderState(*next) : render();
}

void ImageEditDocument::undo()
{
    // The state that was left stays in the list for redo() until the next push() cuts it off.
    if (canUndo())
        --m_index;
}

void ImageEditDocument::redo()
{
    if (canRedo())
        ++m_index;
}

std::optional<QString> ImageEditDocument::saveJpeg(const QString &folder, int quality) const
{
    const QByteArray bytes = toJpeg(render(), quality);
    if (bytes.isEmpty())
        return std::nullopt;
    const QString path = QDir(folder).filePath(QStringLiteral("edited_%1.jpg").arg(Clock::now().toMSecsSinceEpoch()));
    QSaveFile file(path);
    // The checks run in this order, and the file appears under its final name only once commit()
    // succeeds.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return path;
}
