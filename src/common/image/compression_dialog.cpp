/*
 * Shows a picture beside its compressed form and lets the user change quality and size, or edit
 * it, before accepting. CompressionSession does the work: the controls pass their input to it, and
 * its changed signal leads to refresh(), which rewrites the widgets from its state. A busy page is
 * shown until the first compression started by initialize() has ended. Accepting has the session
 * store the result and reports the path; cancelling goes through reject(), which discards the
 * session's work first.
 */
#include "common/image/compression_dialog.h"

#include "common/image/compression_session.h"
#include "common/image/compression_tools.h"
#include "common/image/image_editor_screen.h"
#include "common/image/picked_picture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/number_field.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"
#include "constants/utils.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Builds one of the two framed columns and hands its picture and size labels back through the
// reference parameters. The frame owns both labels, so the caller must not delete them.
QWidget *card(const QString &title, QLabel *&picture, QLabel *&size, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("compressionCard"));
    box->setStyleSheet(QStringLiteral("#compressionCard{border:1px solid #E0E0E0;border-radius:10px;}"));
    auto *col = new QVBoxLayout(box);
    auto *head = new QLabel(title, box);
    head->setAlignment(Qt::AlignCenter);
    col->addWidget(head);
    picture = new QLabel(box);
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(150, 120);
    // With the usual policy a large pixmap would raise the label's size hint and push the layout
    // apart; here the layout alone decides the size, and the picture is scaled to it.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    col->addWidget(picture, 1);
    size = new QLabel(box);
    size->setAlignment(Qt::AlignCenter);
    col->addWidget(size);
    return box;
}

// Scales to the label's room and keeps the proportions: 1200x600 in 300x200 becomes 300x150. The
// room counts as at least 60x60, so a label without a real size yet still gets a picture. A null
// image gives a null pixmap.
QPixmap fitted(const QImage &image, const QSize &room)
{
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image.scaled(room.expandedTo(QSize(60, 60)), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

// Only builds the widgets; the picture is first read in initialize(). The starting values are set
// before the signals are connected, so setting them does not call the session.
ImageCompressionDialog::ImageCompressionDialog(const QString &sourcePath, std::function<void(const QString &)> onSave,
                                               std::optional<QString> targetFolder, QWidget *parent)
    : QDialog(parent), m_sourcePath(sourcePath), m_onSave(std::move(onSave)), m_targetFolder(std::move(targetFolder))
{
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("فشرده‌سازی و ویرایش تصویر"));
    setMaximumWidth(500);
    setStyleSheet(QStringLiteral("ImageCompressionDialog{background:white;}"));
    m_session = new CompressionSession(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *waiting = new QWidget;
    auto *waitColumn = new QVBoxLayout(waiting);
    auto *bar = new QProgressBar(waiting);
    // An empty range makes the bar show activity without a percentage.
    bar->setRange(0, 0);
    waitColumn->addWidget(bar);
    // The order of adding matters: this page is index 0 and the one with the controls is index 1,
    // and the code switches by these numbers.
    m_pages->addWidget(waiting);

    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 8);
    auto *header = new QWidget(page);
    header->setStyleSheet(QStringLiteral("background:#ED921B;"));
    auto *headerRow = new QHBoxLayout(header);
    auto *title = new QLabel(QStringLiteral("فشرده‌سازی و ویرایش تصویر"), header);
    title->setStyleSheet(QStringLiteral("color:white;font-size:15px;"));
    auto *close = new QToolButton(header);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("بستن"));
    close->setStyleSheet(QStringLiteral("color:white;border:none;font-size:16px;"));
    connect(close, &QToolButton::clicked, this, &ImageCompressionDialog::closeDialog);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(close);
    column->addWidget(header);

    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    auto *warning = new QLabel(QStringLiteral("⚠ جهت مشاهده بعضی از آپدیت‌های تصویر باید از برنامه خارج سپس دوباره وارد شوید."), body);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("background:#FFF8E1;border:1px solid #FFC107;border-radius:8px;padding:6px;"));
    bodyColumn->addWidget(warning);
    auto *compare = new QHBoxLayout;
    compare->addWidget(card(QStringLiteral("تصویر اصلی"), m_original, m_originalSize, body));
    compare->addWidget(card(QStringLiteral("پیش‌نمایش"), m_preview, m_previewSize, body));
    // The comparison takes 35 percent of the usable screen height, for example 350 of 1000;
    // without a screen, 800 is assumed, which gives 280.
    const int screenHeight = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().height() : 800;
    auto *compareBox = new QWidget(body);
    compareBox->setLayout(compare);
    compareBox->setFixedHeight(int(screenHeight * 0.35));
    bodyColumn->addWidget(compareBox);

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(new QLabel(QStringLiteral("فشرده‌سازی:"), body));
    m_switch = new QCheckBox(body);
    m_switch->setChecked(true);
    switchRow->addWidget(m_switch);
    switchRow->addStretch(1);
    bodyColumn->addLayout(switchRow);

    m_controls = new QWidget(body);
    auto *controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(QStringLiteral("کیفیت:"), m_controls));
    m_quality = new QSlider(Qt::Horizontal, m_controls);
    m_quality->setRange(0, 100);
    m_quality->setValue(70);
    qualityRow->addWidget(m_quality, 1);
    m_qualityLabel = new QLabel(m_controls);
    qualityRow->addWidget(m_qualityLabel);
    controls->addLayout(qualityRow);
    auto *sizeRow = new QHBoxLayout;
    // Adds a labelled number field to the size row and returns it, so that width and height follow
    // the same rule: a whole number from 1 to the session's maxSide.
    auto dimension = [&](const QString &label, int value) {
        auto *col = new QVBoxLayout;
        col->addWidget(new QLabel(label, m_controls));
        auto *field = new NumberField(NumberRules::whole(1, CompressionSession::maxSide), m_controls);
        field->setText(QString::number(value));
        col->addWidget(field);
        sizeRow->addLayout(col);
        return field;
    };
    m_width = dimension(QStringLiteral("عرض"), 800);
    m_height = dimension(QStringLiteral("ارتفاع"), 600);
    controls->addLayout(sizeRow);
    bodyColumn->addWidget(m_controls);
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    ActionButton::Options edit;
    edit.label = QStringLiteral("ویرایش");
    edit.icon = QStringLiteral("edit");
    edit.height = 36;
    m_edit = new ActionButton([this] { editImage(); }, edit, page);
    // Copied from the edit button's options, so the height is shared and only the label and icon
    // differ.
    ActionButton::Options accept = edit;
    accept.label = QStringLiteral("تأیید");
    accept.icon = QStringLiteral("done");
    m_accept = new ActionButton([this] { acceptResult(); }, accept, page);
    footer->addStretch(1);
    footer->addWidget(m_edit);
    footer->addWidget(m_accept);
    column->addLayout(footer);
    m_pages->addWidget(page);

    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_session->setCompressionEnabled(on); });
    connect(m_quality, &QSlider::valueChanged, this, [this](int v) { m_session->setQuality(v); });
    // A size that is not taken (0, or left empty) says so under its field.
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString &t) {
        // textEdited comes from typing only, not from setText(). An empty field gets no message
        // here, so the user can clear it before typing another number.
        if (!m_session->setMaxWidthText(t) && !t.isEmpty())
            m_width->tell(m_width->reading().error);
    });
    connect(m_height, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_session->setMaxHeightText(t) && !t.isEmpty())
            m_height->tell(m_height->reading().error);
    });
    connect(m_session, &CompressionSession::changed, this, &ImageCompressionDialog::refresh);
    connect(m_session, &CompressionSession::compressionFinished, this, [this] {
        // Only the first result switches the page; later ones reach the widgets through changed.
        if (!m_ready) {
            m_ready = true;
            m_pages->setCurrentIndex(1);
            refresh();
        }
    });
    connect(m_session, &CompressionSession::compressionFailed, this, [this](const QString &error) {
        // The blocker holds back toggled, so turning the box off here does not call the session
        // from within its own failure signal.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(false);
        ErrorHandler::errorManger(this, error, {.showSnackbar = true, .title = QStringLiteral("خطا در فشرده‌سازی تصویر")});
    });
    m_pages->setCurrentIndex(0);
    resize(480, 640);
    // Runs from the event loop, after the constructor has returned, because initialize() may close
    // the dialog.
    QTimer::singleShot(0, this, &ImageCompressionDialog::initialize);
}

ImageCompressionDialog::~ImageCompressionDialog() = default;

// A folder given to the constructor wins, even an empty one. Otherwise the configured folder for
// item images is used, or an empty string when there is none.
QString ImageCompressionDialog::targetFolder() const
{
    if (m_targetFolder)
        return *m_targetFolder;
    return AppProviders::value().itemsImagePath().value_or(QString());
}

void ImageCompressionDialog::initialize()
{
    // Does nothing on a second call: either the first compression is over or the session already
    // has a working copy.
    if (m_ready || !m_session->workingPath().isEmpty())
        return;
    if (!PickedPicture::isPicture(m_sourcePath)) {
        // Told where the person goes back to: this dialog closes at once.
        UserMessages::showSnack(parentWidget() ? parentWidget() : this, PickedPicture::notAPicture, SnackType::error);
        reject();
        return;
    }
    if (!m_session->open(m_sourcePath)) {
        // The message gets no parent because this dialog is closed right after it.
        ErrorHandler::errorManger(nullptr, m_session->errorText(), {.title = QStringLiteral("خطا در آماده‌سازی دیالوگ")});
        reject();
        return;
    }
    QImageReader reader(m_sourcePath);
    // Must be set before read(); it applies the orientation stored in the file, so that photos are
    // not shown lying on their side.
    reader.setAutoTransform(true);
    m_original->setPixmap(fitted(reader.read(), m_original->size()));
    m_session->compress();
    // When compress() leaves nothing running, the page is switched here without waiting for a
    // signal. m_ready keeps this and the compressionFinished handler from both doing it.
    if (!m_session->isCompressing() && !m_ready) {
        m_ready = true;
        m_pages->setCurrentIndex(1);
        refresh();
    }
}

QString ImageCompressionDialog::previewSizeText() const { return m_previewSize->text(); }
QString ImageCompressionDialog::originalSizeText() const { return m_originalSize->text(); }

// Writes the session's whole state into the widgets, so it can be called at any moment and does
// not depend on what changed.
void ImageCompressionDialog::refresh()
{
    m_originalSize->setText(QStringLiteral("حجم: ") + CompressionTools::formatFileSize(m_session->originalSize()));
    m_controls->setVisible(m_session->compressionEnabled());
    {
        // Without the blocker, a changed tick would emit toggled and send the state straight back
        // to the session.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(m_session->compressionEnabled());
    }
    m_qualityLabel->setText(utils::showCount(int(m_session->quality())) + u'%');
    const auto &bytes = m_session->compressedBytes();
    // A running compression is tested first, so that bytes from an earlier run are not shown as
    // the current preview. No bytes and nothing running counts as a failure.
    if (m_session->isCompressing()) {
        m_preview->setText(QStringLiteral("..."));
        m_preview->setStyleSheet(QString());
    } else if (!bytes) {
        m_preview->setText(QStringLiteral("خطا در فشرده‌سازی"));
        m_preview->setStyleSheet(QStringLiteral("color:#D32F2F;"));
    } else {
        // Takes away the red of an earlier error message before the picture replaces it.
        m_preview->setStyleSheet(QString());
        // Decoded from the compressed bytes themselves, so the loss of quality is visible in the
        // preview.
        m_preview->setPixmap(fitted(QImage::fromData(*bytes), m_preview->size()));
    }
    m_previewSize->setText(bytes ? QStringLiteral("حجم: ") + CompressionTools::formatFileSize(bytes->size()) : QString());
    // There is something to accept only while the session holds compressed bytes.
    m_accept->setDisable(!bytes.has_value());
}

void ImageCompressionDialog::acceptResult()
{
    const auto path = m_session->accept(targetFolder());
    if (!path) {
        // After a failure the dialog stays open with its settings, so the user can try again.
        ErrorHandler::errorManger(this, m_session->errorText(),
                                  {.showSnackbar = true, .title = QStringLiteral("خطا در ذخیره تغییرات نهایی")});
        return;
    }
    // The signal goes out before the optional callback, and both get the path the session
    // returned.
    emit saved(*path);
    if (m_onSave)
        m_onSave(*path);
}

void ImageCompressionDialog::editImage()
{
    // The compressed result is written first because the editor opens the working copy; the user
    // then edits what the preview showed.
    m_session->writeCompressedToWorkingCopy();
    // The editor answers later, when this dialog may be gone; the QPointer is then null and the
    // answer is dropped. An answer without a path leaves the working copy as it is.
    QPointer<ImageCompressionDialog> self(this);
    ImageEditorScreen::openEditor(this, m_session->workingPath(), [self](const std::optional<QString> &edited) {
        if (self && edited)
            self->m_session->replaceWorkingCopy(*edited);
    });
}

void ImageCompressionDialog::closeDialog() { reject(); }

// Besides the close button, QDialog sends Escape and closing the window here, so the session's
// work is discarded on each of these ways out. It also runs when initialize() gives up, possibly
// before the session has opened a picture.
void ImageCompressionDialog::reject()
{
    m_session->discard();
    QDialog::reject();
}
