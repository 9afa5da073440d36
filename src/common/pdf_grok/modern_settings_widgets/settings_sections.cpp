#include "settings_sections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"

namespace {

QLabel *iconTile(const QString &icon, const QColor &colour, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(KitStyle::icon(icon, colour, 20).pixmap(20, 20));
    QColor back = colour;
    back.setAlphaF(0.12);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(back.name(QColor::HexArgb)));
    return tile;
}

void styleCard(QFrame *card)
{
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setStyleSheet(QStringLiteral("QFrame#settingsCard { background: white; border: 1px solid #e6e6e6;"
                                       " border-radius: 16px; }"));
}

} // namespace

SettingsSectionCard::SettingsSectionCard(const QString &icon, const QString &title, const QColor &iconColor,
                                         QWidget *parent)
    : QFrame(parent)
{
    styleCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(iconTile(icon, iconColor, this));
    title_ = new QLabel(title, this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    head->addWidget(title_, 1);
    column->addLayout(head);
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    column->addLayout(body_);
}

void SettingsSectionCard::addChild(QWidget *child)
{
    body_->addWidget(child);
}

QString SettingsSectionCard::title() const
{
    return title_->text();
}

SettingsAccordionSection::SettingsAccordionSection(const QString &icon, const QString &title,
                                                   const QColor &iconColor, std::function<void()> onToggle,
                                                   QWidget *parent)
    : QFrame(parent)
{
    styleCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);

    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("accordionHeader"));
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setMinimumHeight(58);
    header_->setFocusPolicy(Qt::StrongFocus);
    header_->setAutoRaise(true);
    header_->setStyleSheet(QStringLiteral("QToolButton#accordionHeader { border: none; border-radius: 12px; }"
                                          "QToolButton#accordionHeader:focus { background: #fff3e0; }"
                                          "QToolButton#accordionHeader:hover { background: #fafafa; }"));
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(iconTile(icon, iconColor, header_));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, header_);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    summary_ = new QLabel(header_);
    summary_->setStyleSheet(QStringLiteral("color: #757575;"));
    summary_->setTextFormat(Qt::PlainText);
    texts->addWidget(title_);
    texts->addWidget(summary_);
    row->addLayout(texts, 1);
    arrow_ = new QLabel(header_);
    row->addWidget(arrow_);
    for (QLabel *l : {title_, summary_, arrow_})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(header_);
    connect(header_, &QToolButton::clicked, this, [onToggle] {
        if (onToggle)
            onToggle();
    });

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(8, 4, 8, 8);
    bodyLayout_->setSpacing(10);
    column->addWidget(body_);
    refresh();
}

void SettingsAccordionSection::addChild(QWidget *child)
{
    bodyLayout_->addWidget(child);
}

void SettingsAccordionSection::setExpanded(bool expanded)
{
    expanded_ = expanded;
    refresh();
}

void SettingsAccordionSection::setSummary(const std::optional<QString> &summary)
{
    summaryText_ = summary;
    refresh();
}

QString SettingsAccordionSection::shownSummary() const
{
    return summary_->isVisibleTo(header_) ? summary_->text() : QString();
}

QString SettingsAccordionSection::title() const
{
    return title_->text();
}

void SettingsAccordionSection::refresh()
{
    body_->setVisible(expanded_);
    const bool showSummary = !expanded_ && summaryText_ && !summaryText_->isEmpty();
    summary_->setVisible(showSummary);
    summary_->setText(showSummary ? *summaryText_ : QString());
    arrow_->setPixmap(KitStyle::icon(expanded_ ? QStringLiteral("up") : QStringLiteral("down"), QColor(0x75, 0x75, 0x75), 20)
                          .pixmap(20, 20));
    header_->setAccessibleName(title_->text());
}
