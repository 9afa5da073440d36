/*
 * Runs one scan from opening to a single result. Each camera frame is converted once, then goes
 * both to the preview and to the FrameDecoder, whose codeFound signal ends in finish(); a picture
 * file goes through BarcodeDecoder instead and ends there too. The m_done flag is shared by these
 * paths: whichever comes first sets it, stops the camera and emits finished, and the others then
 * do nothing. A window closed directly takes the same steps in closeEvent(). The page stack holds
 * the preview at index 0 and the camera failure at index 1.
 */
#include "common/scanner/barcode_scanner_screen.h"

#include <QCamera>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QVideoFrame>
#include <QVideoSink>

#include "common/scanner/barcode_decoder.h"
#include "common/scanner/frame_decoder.h"
#include "common/widgets/custom_search_field.h"
#include "common/widgets/kit_style.h"
#include "constants/utils.h"

namespace {

const QColor greenAccent(0x69, 0xF0, 0xAE);
// The largest side of the clear window in pixels; windowRect() shrinks it on narrow pages.
constexpr int windowSide = 280;

// One picker shared by every screen. It is empty until setFilePicker() fills it, and while it is
// empty pickImage() opens the file dialog.
BarcodeScannerScreen::FilePicker &filePicker()
{
    static BarcodeScannerScreen::FilePicker fn;
    return fn;
}

// The flash of the torch button: lit in yellow, or crossed out in white.
QIcon flashIcon(bool lit)
{
    QPixmap pm(48, 48);
    // A new pixmap holds undefined pixels, so it is cleared before the bolt is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bolt;
    bolt.moveTo(27, 4);
    bolt.lineTo(10, 27);
    bolt.lineTo(22, 27);
    bolt.lineTo(19, 44);
    bolt.lineTo(38, 19);
    bolt.lineTo(26, 19);
    bolt.closeSubpath();
    const QColor c = lit ? QColor(0xFF, 0xEB, 0x3B) : QColor(Qt::white);
    p.fillPath(bolt, c);
    if (!lit) {
        // The slash is drawn twice: 6 px of black, then 3 px of white on top. That leaves a black
        // rim of 1.5 px on each side, which keeps the white slash visible across the white bolt.
        p.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 40, 40);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 40, 40);
    }
    return QIcon(pm);
}

// The camera picture, scaled to cover, under the dimmed page with its clear window,
// the frame, its four corner marks, the moving scan line and the hint.
class ScannerPreview : public QWidget {
public:
    explicit ScannerPreview(QWidget *parent) : QWidget(parent), m_line(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("scannerPreview"));
        // Promises Qt that paintEvent() covers every pixel, so the background is not erased first.
        // The black fill at its start keeps that promise, also when there is no frame.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // The value runs 0, 1, 0 within one loop and the loop repeats forever, so the line goes
        // down and up without a jump: at 1 s it is 0.5, at 2 s it is 1, at 4 s it is back at 0.
        m_line->setStartValue(0.0);
        m_line->setKeyValueAt(0.5, 1.0);
        m_line->setEndValue(0.0);
        m_line->setDuration(4000); // 2 s down, 2 s back
        m_line->setLoopCount(-1);
        // Each step of the animation repaints the preview, so the line keeps moving even when no
        // camera frame arrives.
        connect(m_line, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_line->start();
    }
    void setFrame(const QImage &frame)
    {
        m_frame = frame;
        update();
    }
    // Keeps 40 px free at the left and right until the side reaches its limit: a width of 320
    // gives a side of 240 at x = 40, and 360 or more gives 280. Below 80 the side would turn
    // negative, so it stops at 0.
    QRect windowRect() const
    {
        const int side = std::max(0, std::min(windowSide, width() - 80));
        return QRect((width() - side) / 2, (height() - side) / 2, side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::black);
        if (!m_frame.isNull()) {
            // The frame fills the widget and its overhang is cut evenly. A 640 x 480 frame in a
            // 720 x 600 widget becomes 800 x 600 and is drawn at x = -40, losing 40 px on either
            // side.
            const QSize scaled = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRect(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), m_frame);
        }
        const QRectF win = windowRect();
        QPainterPath dim;
        dim.addRect(rect());
        QPainterPath clear;
        clear.addRoundedRect(win, 20, 20);
        // Subtracting the window from the page leaves a hole, so the picture shows at full
        // brightness inside it and at about half outside.
        p.fillPath(dim.subtracted(clear), QColor(0, 0, 0, 128));
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(win, 20, 20);

        // Corner marks: two green lines on the outer sides of a 40 x 40 square.
        p.setPen(QPen(greenAccent, 4, Qt::SolidLine, Qt::RoundCap));
        const double s = 40, r = 16;
        // dx and dy are 1 or -1 and point from the corner into the window. The stroke starts 40 px
        // along the vertical side, turns through a curve that begins 16 px from the corner, with
        // the corner as its control point, and ends 40 px along the horizontal side. The top right
        // corner therefore takes -1, 1: leftwards and down.
        auto corner = [&](QPointF origin, int dx, int dy) {
            QPainterPath path;
            path.moveTo(origin + QPointF(0, dy * s));
            path.lineTo(origin + QPointF(0, dy * r));
            path.quadTo(origin, origin + QPointF(dx * r, 0));
            path.lineTo(origin + QPointF(dx * s, 0));
            p.drawPath(path);
        };
        corner(win.topLeft(), 1, 1);
        corner(win.topRight(), -1, 1);
        corner(win.bottomLeft(), 1, -1);
        corner(win.bottomRight(), -1, -1);

        // The scan line: from the top edge (0) to the bottom edge (1).
        const double v = m_line->currentValue().toDouble();
        // The 3 is the line's own height, taken off so that its lower edge meets the window's
        // bottom at v = 1. In a 280 px window y runs from top to top + 277.
        const double y = win.top() + v * (win.height() - 3);
        // Only x varies, so the line fades out towards both ends and is brightest in the middle.
        QLinearGradient g(win.left(), 0, win.right(), 0);
        QColor mid = greenAccent;
        mid.setAlphaF(0.8);
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(0.5, mid);
        g.setColorAt(1, Qt::transparent);
        QColor glow = greenAccent;
        glow.setAlphaF(0.2);
        // The glow is 11 px high: 4 above the line, the line's 3, and 4 below.
        p.fillRect(QRectF(win.left() + 6, y - 4, win.width() - 12, 11), glow);
        p.fillRect(QRectF(win.left() + 6, y, win.width() - 12, 3), g);

        // The hint, 80 px above the bottom edge.
        const QString hint = QStringLiteral("بارکد را در مرکز قاب قرار دهید");
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        const QFontMetrics fm(f);
        // The text gets 16 px of room on both sides, unless the page is too narrow. Then the pill
        // stops 10 px from each edge and the text is shortened to fit.
        const int w = std::min(width() - 20, fm.horizontalAdvance(hint) + 32);
        const QRect pill((width() - w) / 2, height() - 80 - 36, w, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 178));
        p.drawRoundedRect(pill, 18, 18);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, fm.elidedText(hint, Qt::ElideRight, w - 16));
    }

private:
    QImage m_frame;
    // Owned by the widget as a child; paintEvent() reads its current value directly.
    QVariantAnimation *m_line;
};

} // namespace

// The empty decode function makes FrameDecoder fall back to the barcode reader. Being a child, the
// decoder lives until the screen is destroyed.
BarcodeScannerScreen::BarcodeScannerScreen(QWidget *parent) : QWidget(parent), m_decoder(new FrameDecoder({}, this))
{
    setObjectName(QStringLiteral("barcodeScanner"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#barcodeScanner{background:black;} QLabel{color:white;}"
                                 "QToolButton{border:none;padding:6px;border-radius:6px;}"
                                 "QToolButton:focus{border:2px solid #64FFDA;}"
                                 "QPushButton{background:#333333;color:white;border:1px solid #555;border-radius:18px;"
                                 "padding:8px 18px;font-size:14px;}"
                                 "QPushButton:focus{border:2px solid #64FFDA;}"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    m_back = new QToolButton(bar);
    m_back->setIcon(KitStyle::icon(QStringLiteral("arrow_forward"), Qt::white, 24)); // back points right in RTL
    m_back->setIconSize(QSize(24, 24));
    m_back->setToolTip(QStringLiteral("بازگشت"));
    connect(m_back, &QToolButton::clicked, this, &BarcodeScannerScreen::leave);
    barRow->addWidget(m_back);
    auto *title = new QLabel(QStringLiteral("اسکن بارکد"), bar);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;"));
    barRow->addWidget(title, 1);
    m_torchButton = new QToolButton(bar);
    m_torchButton->setObjectName(QStringLiteral("torchButton"));
    m_torchButton->setIconSize(QSize(26, 26));
    m_torchButton->setToolTip(QStringLiteral("چراغ قوه"));
    connect(m_torchButton, &QToolButton::clicked, this, &BarcodeScannerScreen::toggleTorch);
    barRow->addWidget(m_torchButton);
    column->addWidget(bar);

    m_pages = new QStackedWidget(this);
    // The order of the two addWidget() calls on the stack matters: showFrame(), showCameraError()
    // and showsError() refer to the pages by index.
    m_preview = new ScannerPreview(m_pages);
    m_pages->addWidget(m_preview);
    auto *error = new QWidget(m_pages);
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch();
    auto *errorIcon = new QLabel(error);
    errorIcon->setPixmap(KitStyle::icon(QStringLiteral("warning"), QColor(0xE5, 0x39, 0x35), 72).pixmap(72, 72));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    m_errorTitle = new QLabel(QStringLiteral("خطا در دسترسی به دوربین"), error);
    m_errorTitle->setAlignment(Qt::AlignCenter);
    m_errorTitle->setStyleSheet(QStringLiteral("font-size:16px;"));
    errorColumn->addWidget(m_errorTitle);
    m_errorText = new QLabel(error);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("font-size:12px;color:#BDBDBD;"));
    errorColumn->addWidget(m_errorText);
    errorColumn->addStretch();
    m_pages->addWidget(error);
    column->addWidget(m_pages, 1);

    auto *foot = new QWidget(this);
    auto *footColumn = new QVBoxLayout(foot);
    footColumn->setContentsMargins(12, 8, 12, 16);
    m_fileMessage = new QLabel(foot);
    m_fileMessage->setAlignment(Qt::AlignCenter);
    m_fileMessage->setStyleSheet(QStringLiteral("color:#FFCC80;"));
    // Takes no room until pickImage() has a failure to report.
    m_fileMessage->hide();
    footColumn->addWidget(m_fileMessage);
    m_pick = new QPushButton(KitStyle::icon(QStringLiteral("image"), Qt::white, 20), QStringLiteral("انتخاب تصویر"), foot);
    m_pick->setObjectName(QStringLiteral("pickImageButton"));
    connect(m_pick, &QPushButton::clicked, this, &BarcodeScannerScreen::pickImage);
    footColumn->addWidget(m_pick, 0, Qt::AlignHCenter);
    column->addWidget(foot);

    connect(m_decoder, &FrameDecoder::codeFound, this, [this](const QString &code) { finish(code); });
    refreshTorchIcon();
    // Comes last because it may call showCameraError() at once, which needs the page stack and the
    // error label.
    startCamera();
}

// Covers a screen that is deleted without having been closed; finish() and closeEvent() stop the
// camera themselves.
BarcodeScannerScreen::~BarcodeScannerScreen()
{
    if (m_camera)
        m_camera->stop();
}

// With no camera present, m_camera stays null and the failure view is shown, while picking a
// picture still works. Otherwise the session links the camera to the sink, which delivers the
// frames.
void BarcodeScannerScreen::startCamera()
{
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty()) {
        showCameraError(QStringLiteral("دوربینی پیدا نشد؛ بارکد را از تصویر بخوانید."));
        return;
    }
    m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) { showCameraError(text); });
    // A frame may still arrive after the result is settled, so the flag is checked before the
    // costly conversion. The preview gets each frame, while the decoder drops those that come
    // while it is busy.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        if (m_done)
            return;
        const QImage image = frame.toImage();
        showFrame(image);
        feedFrame(image);
    });
    m_camera->start();
}

// The screen deletes itself on closing, so the returned pointer is good only until then; a caller
// that keeps it should hold a QPointer.
BarcodeScannerScreen *BarcodeScannerScreen::open(QWidget *from, Done done)
{
    auto *screen = new BarcodeScannerScreen(from ? from->window() : nullptr);
    // A widget with a parent would otherwise be embedded in it. The flag makes it a window of its
    // own, and the modality blocks the window it was opened from.
    screen->setWindowFlag(Qt::Window);
    screen->setWindowModality(Qt::WindowModal);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setWindowTitle(QStringLiteral("اسکن بارکد"));
    // The callback is copied into the connection, so it outlives this call, and an empty one is
    // allowed.
    connect(screen, &BarcodeScannerScreen::finished, screen, [done](const std::optional<QString> &code) {
        if (done)
            done(code);
    });
    // Never larger than the window it came from: a 1200 x 700 window gives 720 x 700.
    if (from && from->window())
        screen->resize(from->window()->size().boundedTo(QSize(720, 800)));
    else
        screen->resize(480, 720);
    screen->show();
    return screen;
}

void BarcodeScannerScreen::install()
{
    CustomSearchField::setScanner([](QWidget *from, std::function<void(const std::optional<QString> &)> done) {
        open(from, std::move(done));
    });
}

void BarcodeScannerScreen::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

void BarcodeScannerScreen::feedFrame(const QImage &frame)
{
    if (!m_done)
        m_decoder->offer(frame);
}

void BarcodeScannerScreen::showFrame(const QImage &frame)
{
    // The cast holds because the constructor alone sets m_preview, to a ScannerPreview. That class
    // is local to this source, so the header knows it only as a QWidget.
    static_cast<ScannerPreview *>(m_preview)->setFrame(frame);
    m_pages->setCurrentIndex(0);
}

void BarcodeScannerScreen::showCameraError(const QString &text)
{
    m_errorText->setText(text);
    m_pages->setCurrentIndex(1);
}

bool BarcodeScannerScreen::showsError() const { return m_pages->currentIndex() == 1; }

void BarcodeScannerScreen::toggleTorch()
{
    m_torch = !m_torch;
    refreshTorchIcon();
    // The camera does it only while it runs and has a torch; the icon follows the taps.
    if (m_camera && m_camera->isActive() && m_camera->isTorchModeSupported(QCamera::TorchOn))
        m_camera->setTorchMode(m_torch ? QCamera::TorchOn : QCamera::TorchOff);
}

void BarcodeScannerScreen::refreshTorchIcon() { m_torchButton->setIcon(flashIcon(m_torch)); }

void BarcodeScannerScreen::pickImage()
{
    // The picker may answer after the page is gone, and the guarded pointer is null by then.
    QPointer<BarcodeScannerScreen> self(this);
    auto afterPick = [self](const std::optional<QString> &path) {
        // self is tested first, since the other checks read through it. m_done matters because the
        // camera keeps scanning while the picker is open and may have delivered a code already.
        if (!self || self->m_done || !path || path->isEmpty())
            return;
        QString error;
        const auto code = BarcodeDecoder::decodeFile(*path, &error);
        if (code) {
            self->finish(code);
            return;
        }
        // A failed file does not end the scan: the message appears and the page stays open for
        // another picture or a camera frame.
        self->m_fileMessage->setText(error);
        self->m_fileMessage->show();
    };
    if (filePicker()) {
        filePicker()(this, afterPick);
        return;
    }
    // open() returns at once, and the answer comes through fileSelected. A cancelled dialog does
    // not emit that signal, so nothing happens then.
    auto *dialog = new QFileDialog(this, QStringLiteral("انتخاب تصویر"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(utils::imageNameFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [afterPick](const QString &file) { afterPick(file); });
    dialog->open();
}

void BarcodeScannerScreen::leave() { finish(std::nullopt); }

void BarcodeScannerScreen::finish(const std::optional<QString> &code)
{
    if (m_done)
        return;
    // Set before the signal and before close(): close() runs closeEvent(), which would otherwise
    // emit finished a second time, without the code.
    m_done = true;
    if (m_camera)
        m_camera->stop();
    // Emitted before close(), since closing a screen made by open() schedules its deletion.
    emit finished(code);
    close();
}

void BarcodeScannerScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BarcodeScannerScreen::closeEvent(QCloseEvent *event)
{
    // Closing the window any other way is leaving without a result.
    if (!m_done) {
        // Set first, so a code that the decoder still delivers afterwards is ignored by finish().
        m_done = true;
        if (m_camera)
            m_camera->stop();
        emit finished(std::nullopt);
    }
    QWidget::closeEvent(event);
}
