#include "screens/analytics/panels/dark_dialog.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"
#include "constants/utils.h"

QString darkScrollBarStyle()
{
    return QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }"
        "QScrollBar::handle { background: #3A414B; border-radius: 4px; min-height: 30px; min-width: 30px; }"
        "QScrollBar::handle:hover { background: #55606E; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }");
}

QString rankBadgeText(int rank)
{
    static const char32_t medals[] = {U'\U0001F947', U'\U0001F948', U'\U0001F949'};
    if (rank >= 1 && rank <= 3) {
        const QFontMetrics metrics(QGuiApplication::font());
        if (metrics.inFontUcs4(uint(medals[rank - 1])))
            return QString::fromUcs4(&medals[rank - 1], 1);
        return utils::toPersianDigits(QString::number(rank));
    }
    return utils::toPersianDigits(QStringLiteral("#%1").arg(rank));
}

DarkDialog::DarkDialog(const QString &icon, const QString &title, const QString &subtitle, const QString &buttonText,
                       int maxWidth, double heightShare, QWidget *parent)
    : QDialog(parent), m_maxWidth(maxWidth), m_heightShare(heightShare)
{
    setModal(true);
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(darkScrollBarStyle());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *mark = new QLabel;
    mark->setPixmap(KitStyle::icon(icon, KitStyle::accent(), 28).pixmap(28, 28));
    header->addWidget(mark, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 13pt"));
    texts->addWidget(m_title);
    auto *sub = new QLabel(subtitle);
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: #BDBDBD; font-size: 9pt"));
    texts->addWidget(sub);
    header->addLayout(texts, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setIcon(KitStyle::icon(QStringLiteral("close"), Qt::white, 22));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("بستن"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40)"));
    column->addWidget(line);

    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    column->addLayout(m_body, 1);

    m_button = new QPushButton(buttonText);
    m_button->setObjectName(QStringLiteral("dialogButton"));
    m_button->setDefault(true);
    m_button->setMinimumHeight(42);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ED921B; color: black; font-weight: bold; border-radius: 10px; }"
        "QPushButton:focus { border: 2px solid white; }"));
    connect(m_button, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(m_button);
}

QString DarkDialog::title() const { return m_title->text(); }

void DarkDialog::fitToWindow()
{
    QRect area;
    if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr)
        area = window->geometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        area = QRect(0, 0, 1280, 800);
    const int width = std::max(240, std::min(m_maxWidth, area.width() - 24));
    const int height = std::max(240, int(area.height() * m_heightShare));
    resize(width, height);
    move(area.center() - QPoint(width / 2, height / 2));
}

void DarkDialog::showEvent(QShowEvent *event)
{
    fitToWindow();
    QDialog::showEvent(event);
}

void DarkDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, QColor(0x26, 0x2B, 0x33));
    fill.setColorAt(1, QColor(0x14, 0x17, 0x1C));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
    p.fillPath(path, fill);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(path);
}
