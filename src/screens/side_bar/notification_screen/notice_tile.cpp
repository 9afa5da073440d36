/*
 * Draws a notice as a clickable tile and fetches its web picture. The constructor starts
 * loadPicture, which stores a finished download in a cache shared by the tiles and asks for a
 * repaint; paintEvent then finds the picture there by its address. Until it arrives, or when it
 * fails, the bundled icon is drawn instead. The content is cut by shownContent to the two lines
 * the tile has room for. Unseen notices get a shadow, a gradient and a veil, seen ones a flat
 * light ground.
 */
#include "screens/side_bar/notification_screen/notice_tile.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "constants/utils.h"
#include "common/widgets/card_button.h"
#include "common/widgets/kit_style.h"

namespace {

// The upper limit for a picture: 5 * 1024 * 1024 = 5,242,880 bytes.
constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

// Lives as long as the program, so a tile made in a later rebuild finds its picture without a new
// download. Nothing is removed from it.
QHash<QString, QPixmap> &pictures()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QNetworkAccessManager *pictureNetwork()
{
    // The application object owns the manager. The QPointer turns null when it is destroyed, so a
    // stale address is not used again.
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

} // namespace

QPixmap NoticeTile::cachedPicture(const QString &address) { return pictures().value(address); }

void NoticeTile::loadPicture()
{
    // Past this test the image is known to hold a value, which the dereference below needs.
    if (usesAssetPicture(m_notice))
        return;
    const QUrl url(*m_notice.image);
    // Only over HTTPS (or to this machine in tests), as the maker's service itself.
    if (!utils::isSafeWebAddress(url))
        return;
    // The key is the address as QUrl writes it. paintEvent has to build it in the same way, or it
    // would miss the stored picture.
    if (pictures().contains(url.toString()))
        return;
    QNetworkRequest request(url);
    // In milliseconds: a transfer that stalls for 10 s is aborted and ends in the finished handler
    // with an error.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = pictureNetwork()->get(request);
    // Both handlers use the reply as their context, not the tile, so a download goes on when its
    // tile is destroyed and still fills the cache; only the repaint is then left out.
    QPointer<NoticeTile> self(this);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting also emits finished, with an error set, so the handler below frees the reply
        // and stores nothing.
        if (received > kMaxPictureBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, self, key = url.toString()] {
        reply->deleteLater();
        QPixmap picture;
        // Only data that decodes as an image is stored; after a failure the address stays out of
        // the cache and the next tile tries again.
        if (reply->error() == QNetworkReply::NoError && picture.loadFromData(reply->read(kMaxPictureBytes))) {
            pictures().insert(key, picture);
            if (self)
                self->update();
        }
    });
}

NoticeTile::NoticeTile(const Notice &notice, std::function<void()> onTap, int height, QWidget *parent)
    : QAbstractButton(parent), m_notice(notice), m_height(height)
{
    setObjectName(QStringLiteral("noticeTile"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    // Decided once, at construction. The effect belongs to the widget from setGraphicsEffect on.
    if (!notice.seen) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 90));
        setGraphicsEffect(shadow);
    }
    loadPicture();
}

// Besides a missing or empty address, the literal text "null" counts as no picture. Callers use
// this test as their guard before they dereference the image.
bool NoticeTile::usesAssetPicture(const Notice &notice)
{
    return !notice.image || notice.image->isEmpty() || *notice.image == QLatin1String("null");
}

void NoticeTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A read notice is set apart by a quiet light tile with dark text, not by fading
    // (white on a faded orange cannot be read).
    const bool seen = m_notice.seen;
    const QColor ground = seen ? QColor(0xEC, 0xEF, 0xF1) : QColor(0xC9, 0x5E, 0x00);
    // The margin of 4 px on each side leaves room inside the widget for the shadow.
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath path;
    path.addRoundedRect(r, 14, 14);
    if (seen)
        p.fillPath(path, ground);
    else
        p.fillPath(path, KitStyle::brandGradient(r));
    // The picture and the fade are drawn as rectangles; the clip is what keeps the rounded
    // corners.
    p.setClipPath(path);

    // The picture at the right end, fading out towards the left.
    const double picWidth = std::min(r.height() * 1.3, r.width() * 0.35);
    const QRectF pic(r.right() - picWidth, r.top(), picWidth, r.height());
    const QPixmap web = usesAssetPicture(m_notice) ? QPixmap() : cachedPicture(QUrl(*m_notice.image).toString());
    const QPixmap asset = !web.isNull() ? web
                                        : CardButton::assetPixmap(QStringLiteral("icons"), QStringLiteral("notification.png"));
    if (!asset.isNull()) {
        p.drawPixmap(pic.toRect(), asset.scaled(pic.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                                Qt::SmoothTransformation));
    } else {
        // Without a picture: the kit's notice mark, quiet on the tile.
        const int side = int(pic.height() * 0.45);
        const QRectF mark = QRectF(0, 0, side, side).translated(pic.center() - QPointF(side / 2.0, side / 2.0));
        p.drawPixmap(mark.toRect(), KitStyle::icon(QStringLiteral("info"), QColor(255, 255, 255, 170), side).pixmap(side, side));
    }
    // Runs from the opaque ground colour at the picture's left edge to full transparency at 60
    // percent of its width; the rest of the picture stays clear.
    QLinearGradient fade(pic.topLeft(), pic.topLeft() + QPointF(picWidth * 0.6, 0));
    QColor fadeFrom = ground;
    fade.setColorAt(0, fadeFrom);
    fadeFrom.setAlpha(0);
    fade.setColorAt(1, fadeFrom);
    p.fillRect(pic, fade);

    // Title and content at the start side.
    const QRectF textBox(r.left() + 12, r.top() + 8, r.width() - picWidth - 20, r.height() - 16);
    if (!seen) {
        // A dark veil under the white text keeps it readable on every part of the gradient.
        QPainterPath veil;
        veil.addRoundedRect(textBox.adjusted(-6, -4, 6, 4), 10, 10);
        p.fillPath(veil, QColor(0, 0, 0, 115));
    }
    const QColor titleColor = seen ? QColor(0x21, 0x21, 0x21) : QColor(Qt::white);
    const QColor bodyColor = seen ? QColor(0x42, 0x42, 0x42) : QColor(Qt::white);
    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.1);
    p.setFont(title);
    p.setPen(titleColor);
    const QFontMetrics tm(title);
    const QRectF titleBox(textBox.left(), textBox.top(), textBox.width(), tm.height() + 4);
    // AlignAbsolute keeps the text on the right; without it a right-to-left layout would swap the
    // sides.
    p.drawText(titleBox, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
               tm.elidedText(m_notice.title, Qt::ElideRight, int(textBox.width())));
    QFont body = font();
    p.setFont(body);
    p.setPen(bodyColor);
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetrics bm(body);
    // The height holds two lines and must agree with the line count passed to shownContent below.
    const QRectF bodyBox(textBox.left(), titleBox.bottom() + 2, textBox.width(), bm.lineSpacing() * 2 + 2);
    p.drawText(bodyBox, shownContent(m_notice.content.value_or(QString()), body, textBox.width(), 2), option);
}

// Returns the content unchanged when it fits. Otherwise the first lines are kept and the last of
// them ends in the mark: a text that wraps to five lines, with a limit of two, gives line one and
// a shortened line two. The limit must be at least 1, since the last line shown is accessed
// directly. Font and width have to be those used for painting, or the breaks would differ.
QString NoticeTile::shownContent(const QString &content, const QFont &font, qreal width, int lines)
{
    // The lines as the tile wraps them (a line break in the text starts a line too).
    QStringList wrapped;
    // QTextLayout does not break at a newline character, so each paragraph is laid out on its own.
    for (const QString &paragraph : content.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            wrapped << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            wrapped << QString();
    }
    if (wrapped.size() <= lines)
        return content;
    // More follows: the last line shown ends with a mark that says so.
    QStringList shown = wrapped.mid(0, lines);
    const QFontMetricsF metrics(font);
    const QString ellipsis = QStringLiteral("…");
    QString last = shown.last().trimmed();
    // Drops one character at a time until the line and the mark fit together. If not even the mark
    // fits, the loop ends with an empty line and the mark stands alone.
    while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
        last.chop(1);
    shown.last() = last + ellipsis;
    // The last line is trimmed already; the others lose the space at which they were broken.
    for (int i = 0; i + 1 < shown.size(); ++i)
        shown[i] = shown[i].trimmed();
    return shown.join(QLatin1Char('\n'));
}
