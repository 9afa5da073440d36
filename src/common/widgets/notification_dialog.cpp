#include "common/widgets/notification_dialog.h"

#include "constants/utils.h"
#include "common/widgets/kit_style.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

NotificationDialog::NotificationDialog(const QString &caption, QWidget *content, const QString &imageUrl,
                                       const QList<QWidget *> &actions, QWidget *parent)
    : QDialog(parent), m_url(imageUrl)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto *close = new QToolButton(this);
    close->setIcon(KitStyle::icon(QStringLiteral("close"), Qt::white, 26));
    close->setIconSize(QSize(26, 26));
    close->setToolTip(QStringLiteral("بستن"));
    close->setStyleSheet(QStringLiteral("QToolButton{border:2px solid white;border-radius:18px;padding:3px;background:transparent;}"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_close = close;
    outer->addWidget(close, 0, Qt::AlignHCenter);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("notificationCard"));
    card->setMaximumWidth(500);
    card->setMinimumWidth(260);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->setStyleSheet(QStringLiteral("#notificationCard{background:white;border-radius:18px;}"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 10);
    auto *captionLabel = new QLabel(caption, card);
    captionLabel->setStyleSheet(QStringLiteral("color:white;font-size:11px;padding:4px 10px;"));
    auto *capShadow = new QGraphicsDropShadowEffect(captionLabel);
    capShadow->setColor(Qt::black);
    capShadow->setBlurRadius(6);
    capShadow->setOffset(0, 0);
    captionLabel->setGraphicsEffect(capShadow);
    m_picture = new QLabel(card);
    // A strip for the caption until a picture arrives; a notice without one keeps the
    // strip, not an empty dark box.
    m_picture->setMaximumWidth(444);
    m_picture->setFixedHeight(36);
    m_picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setStyleSheet(QStringLiteral("background:#543000;border-top-left-radius:18px;border-top-right-radius:18px;"));
    column->addWidget(m_picture);
    captionLabel->setParent(m_picture);
    captionLabel->move(8, 6);
    if (content) {
        content->setLayoutDirection(Qt::RightToLeft);
        column->addWidget(content);
    }
    if (!actions.isEmpty()) {
        auto *row = new QHBoxLayout;
        for (QWidget *a : actions)
            row->addWidget(a);
        column->addLayout(row);
    }
    // Centred by stretches, not by alignment: the card's height then follows the text
    // wrapped at the card's own width, not at the whole window's (which would leave a
    // long message one line high).
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    load();
}

void NotificationDialog::load()
{
    const QUrl url(m_url);
    // Only over HTTPS (or to this machine in tests), as the maker's service itself.
    if (m_url.isEmpty() || !utils::isSafeWebAddress(url))
        return;
    m_net = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    QNetworkReply *reply = m_net->get(request);
    // A notice picture is small; anything far larger is not one.
    constexpr qint64 maxBytes = 10 * 1024 * 1024;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        QPixmap pm;
        if (pm.loadFromData(reply->readAll()))
            setPicture(pm);
    });
}

void NotificationDialog::setPicture(const QPixmap &picture)
{
    m_picture->setFixedHeight(250); // 16:9 at most 500 × 250
    m_picture->setStyleSheet(QStringLiteral("background:#263238;border-top-left-radius:18px;border-top-right-radius:18px;"));
    m_picture->setPixmap(picture.scaledToHeight(m_picture->height(), Qt::SmoothTransformation));
}

void NotificationDialog::showOver()
{
    m_backdrop = KitStyle::coverWithBackdrop(this, QSize(700, 700));
    open();
}

void NotificationDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_backdrop.isNull())
        p.drawPixmap(rect(), m_backdrop);
    p.fillRect(rect(), QColor(0, 0, 0, 40));
}

void NotificationDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // Clicks that reach the dialog itself (the backdrop or the card, not its buttons) close it.
    if (event->button() == Qt::LeftButton)
        reject();
}
