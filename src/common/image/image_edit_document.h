#pragma once

#include "common/image/image_operations.h"

#include <QImage>
#include <QList>
#include <QString>

#include <deque>
#include <optional>
#include <variant>

// The picture being edited: a base picture with strokes and texts over it, and an
// undo history of at most 1000 steps whose pictures together stay under a memory cap
// (the oldest steps are dropped first). Operations that change the pixels (crop,
// rotate, tune, filter, blur) first flatten the layers into the base.
class ImageEditDocument {
public:
    using Layer = std::variant<ImageOperations::PaintStroke, ImageOperations::TextLayer>;

    static constexpr int maxHistorySteps = 1000;
    static constexpr qint64 defaultMemoryCap = 512LL * 1024 * 1024;

    ImageEditDocument();

    bool load(const QString &path);
    void setImage(const QImage &image);

    bool isNull() const { return current().base.isNull(); }
    QImage render() const;
    QSize size() const { return current().base.size(); }
    QList<Layer> layers() const { return current().layers; }
    QImage original() const { return m_original; }

    // Crop and rotate.
    void crop(const QRect &area);
    void rotate(int quarterTurns);
    void flip(bool horizontal, bool vertical);
    void tilt(double degrees);
    void reset();

    void tune(int brightness, int contrast, int saturation);
    void filter(const QString &name);
    void blur(double radius);

    // A stroke; an eraser stroke removes the strokes it passes over (nothing when it
    // touches none).
    void paint(const ImageOperations::PaintStroke &stroke);
    void addText(const ImageOperations::TextLayer &text);

    // The topmost layer at a picture point (a text or emoji by its box, a stroke by its
    // line), or -1.
    int layerAt(const QPointF &point) const;
    // Moves a layer by an offset; removes a layer. Each is one undo step.
    void moveLayer(int index, const QPointF &offset);
    void removeLayer(int index);
    // Turns a text or emoji layer to `rotation` degrees (clockwise) and sizes it to
    // `scale` (held within minLayerScale..maxLayerScale), about its centre. One undo
    // step; nothing for a stroke, an unknown index or no change.
    void transformLayer(int index, double rotation, double scale);
    // The picture as it would look with that change, leaving the history alone (for a
    // live view while the user drags).
    QImage renderTransformed(int index, double rotation, double scale) const;

    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < int(m_states.size()); }
    void undo();
    void redo();
    int historySize() const { return int(m_states.size()); }
    bool isModified() const { return m_index != m_savedIndex || m_dropped; }

    void setMemoryCap(qint64 bytes);
    qint64 historyBytes() const;

    // The edited picture as JPEG, written into `folder` as "edited_<ms>.jpg".
    std::optional<QString> saveJpeg(const QString &folder, int quality = 90) const;

private:
    struct State {
        QImage base;
        QList<Layer> layers;
    };
    const State &current() const { return m_states.at(size_t(m_index)); }
    void push(State state);
    void pushBase(const QImage &base);
    QImage flattened() const;
    static QImage renderState(const State &state);
    std::optional<State> transformed(int index, double rotation, double scale) const;
    void trim();

    std::deque<State> m_states;
    int m_index = 0;
    int m_savedIndex = 0;
    bool m_dropped = false;
    qint64 m_memoryCap = defaultMemoryCap;
    QImage m_original;
};
