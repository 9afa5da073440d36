/*
 * Builds a right-to-left row with a small grey title on the right and its value on the left, above
 * a thin rule. Both texts are converted before they are shown, so titleText and valueText return
 * the displayed form and not the caller's string.
 */
#include "common/widgets/info_panel_row.h"

#include "constants/bidi_text.h"
#include "constants/utils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

InfoPanelRow::InfoPanelRow(const QString &title, const std::optional<QString> &value, QWidget *parent)
    : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_title = new QLabel(BidiText::forDisplay(utils::toPersianDigits(title)), this);
    m_title->setStyleSheet(QStringLiteral("font-size:12px;color:#9E9E9E;"));
    // AlignAbsolute stops Qt from swapping left and right in this right-to-left widget; the value
    // label needs it for the same reason.
    m_title->setAlignment(Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute);
    row->addWidget(m_title, 0, Qt::AlignTop);
    row->addStretch(1);
    m_value = new QLabel(BidiText::forDisplay(utils::toPersianDigits(value.value_or(QString()))), this);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    m_value->setWordWrap(true);
    // Caps the value at seven lines: a line spacing of 16 gives 114 pixels.
    m_value->setMaximumHeight(7 * m_value->fontMetrics().lineSpacing() + 2);
    row->addWidget(m_value, 1);
    column->addLayout(row);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    column->addSpacing(10);
    column->addWidget(rule);
}

QString InfoPanelRow::titleText() const { return m_title->text(); }
QString InfoPanelRow::valueText() const { return m_value->text(); }

void InfoPanelRow::setValue(const std::optional<QString> &value)
{
    // Repeats the constructor's conversion, and no value clears the label.
    m_value->setText(BidiText::forDisplay(utils::toPersianDigits(value.value_or(QString()))));
}
