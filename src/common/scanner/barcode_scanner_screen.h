#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class QVideoFrame;
class QVideoSink;
class FrameDecoder;

// Reads one barcode or QR code through the camera and gives its text back. Camera frames
// (or frames fed through feedFrame()) are decoded off the UI thread; the first code with
// a text closes the page with it, and nothing after it counts. "انتخاب تصویر" reads a
// code from a picture file instead — the way in on a machine without a camera. The back
// arrow or Escape closes it without a result. Opened with open(); it stores nothing.
class BarcodeScannerScreen : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QString> &code)>;
    // Picks a picture file; answers none when nothing is picked. Replaceable for tests.
    using FilePicker = std::function<void(QWidget *from, std::function<void(const std::optional<QString> &)> done)>;

    explicit BarcodeScannerScreen(QWidget *parent = nullptr);
    ~BarcodeScannerScreen() override;

    // Opens the page as a window over `from`'s window; `done` hears the result once.
    static BarcodeScannerScreen *open(QWidget *from, Done done);
    // Makes this page the scanner of the search fields.
    static void install();
    static void setFilePicker(FilePicker picker);

    // A camera frame (or a test's picture): decoded unless a frame is still being read.
    void feedFrame(const QImage &frame);
    // Shows a camera picture under the frame (and leaves the failure view).
    void showFrame(const QImage &frame);
    // Shows the camera failure view with the failure's text.
    void showCameraError(const QString &text);
    void toggleTorch();
    void pickImage();
    // Closes without a result.
    void leave();

    bool torchOn() const { return m_torch; }
    bool isDone() const { return m_done; }
    bool hasCamera() const { return m_camera != nullptr; }
    FrameDecoder *decoder() const { return m_decoder; }
    QToolButton *torchButton() const { return m_torchButton; }
    QToolButton *backButton() const { return m_back; }
    QPushButton *pickButton() const { return m_pick; }
    QLabel *errorTitle() const { return m_errorTitle; }
    QLabel *errorText() const { return m_errorText; }
    QLabel *fileMessage() const { return m_fileMessage; }
    bool showsError() const;

signals:
    // Once: the code read, or none when the page was left.
    void finished(const std::optional<QString> &code);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void finish(const std::optional<QString> &code);
    void startCamera();
    void refreshTorchIcon();

    FrameDecoder *m_decoder;
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QWidget *m_preview;
    QStackedWidget *m_pages;
    QToolButton *m_back;
    QToolButton *m_torchButton;
    QPushButton *m_pick;
    QLabel *m_errorTitle;
    QLabel *m_errorText;
    QLabel *m_fileMessage;
    bool m_torch = false;
    bool m_done = false;
};
