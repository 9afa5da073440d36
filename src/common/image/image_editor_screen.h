#pragma once

#include "common/image/image_edit_document.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;
class ImageCanvas;

// The image editor page: edits one picture file and writes the result as a new JPEG
// beside it ("edited_<ms>.jpg"), leaving the file itself untouched. Tools, in order:
// paint, text, crop and rotate, tune, filter, blur, emoji; an undo history of up to
// 1000 steps. It ends with the new file's path (done) or with none (back).
class ImageEditorScreen : public QWidget {
    Q_OBJECT
public:
    enum class Tool { paint, text, cropRotate, tune, filter, blur, emoji };

    explicit ImageEditorScreen(const QString &sourcePath, QWidget *parent = nullptr);

    // Opens the editor as a page of its own and answers when it closes.
    using Finished = std::function<void(const std::optional<QString> &)>;
    static ImageEditorScreen *open(QWidget *from, const QString &sourcePath, Finished onFinished);
    // Replaces how the editor is opened (other program parts, tests); an empty function
    // restores the page above.
    using Opener = std::function<void(QWidget *from, const QString &sourcePath, Finished onFinished)>;
    static void setOpener(Opener opener);
    static void openEditor(QWidget *from, const QString &sourcePath, Finished onFinished);

    ImageEditDocument &document() { return m_doc; }
    bool isLoaded() const { return !m_doc.isNull(); }
    bool isSaving() const { return m_saving; }
    Tool currentTool() const { return m_tool; }
    void selectTool(Tool tool);
    ImageOperations::PaintMode paintMode() const { return m_paintMode; }
    void setPaintMode(ImageOperations::PaintMode mode);
    QStringList toolLabels() const;

    // "Rotate and Scale" on a text or emoji layer: the next drag on the picture turns
    // and sizes it about its centre (a click without a drag leaves it as it was).
    void startRotateScale(int layerIndex);
    int rotateScaleLayer() const { return m_transformLayer; }
    // The wheel over a text or emoji layer, in the move tool or the text and emoji
    // tools: sizes it (Shift: turns it by 15 degrees a notch). True when it did.
    bool wheelOverLayer(const QPointF &imagePoint, double notches, Qt::KeyboardModifiers modifiers);

    // The editor's done action: writes the edited picture and closes with its path.
    // A failed write is logged and the editor stays open.
    void finish();
    // Leaves without writing anything.
    void leave();
    // The close mark and Escape: leaves at once when nothing was changed, otherwise asks
    // "Close Image Editor?" first.
    void askToLeave();

signals:
    void finished(const std::optional<QString> &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildPaintPanel();
    QWidget *buildTextPanel();
    QWidget *buildCropPanel();
    QWidget *buildTunePanel();
    QWidget *buildFilterPanel();
    QWidget *buildBlurPanel();
    QWidget *buildEmojiPanel();
    void refresh();
    void busy(const std::function<void()> &work);
    void end(const std::optional<QString> &path);

    QString m_sourcePath;
    ImageEditDocument m_doc;
    ImageCanvas *m_canvas;
    QStackedWidget *m_panels;
    QStackedWidget *m_pages;
    QLabel *m_savingLabel;
    QLabel *m_wait;
    QToolButton *m_undo;
    QToolButton *m_redo;
    Tool m_tool = Tool::paint;
    ImageOperations::PaintMode m_paintMode = ImageOperations::PaintMode::freeStyle;
    QColor m_color = Qt::red;
    double m_width = 4;
    bool m_fill = false;
    double m_aspect = 0;
    bool m_saving = false;
    bool m_ended = false;
    int m_transformLayer = -1;
    QPointer<QWidget> m_closeQuestion;
};
