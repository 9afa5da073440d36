/*
 * Provides the rows of a settings page: a caption with a switch, a drop list, a number field or a
 * button, on a painted white card. A row stores no setting itself; the starting value comes in
 * through the constructor and changes go out through the caller's callback. Three of the rows
 * share one layout helper, while the number row builds its own to fit a message line underneath.
 */
#include "screens/side_bar/setting/setting_rows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "common/widgets/custom_text_field.h"
#include "common/widgets/number_field.h"
#include "common/widgets/drop_list_model.h"

namespace {

// The stretch after the caption pushes whatever the caller adds next to the far end of the row.
QHBoxLayout *rowWithLabel(QWidget *row, const QString &label)
{
    row->setMinimumHeight(56);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    auto *l = new QLabel(label);
    l->setObjectName(QStringLiteral("rowLabel"));
    layout->addWidget(l);
    layout->addStretch();
    return layout;
}

// Call it only from the widget's own paintEvent, as Qt allows painting on a widget only there. The
// card is inset by 1 at the sides and 2 above and below, so a 400 by 56 row gets a 398 by 52 card.
void paintCard(QWidget *w)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(w->rect()).adjusted(1, 2, -1, -2), 10, 10);
    p.fillPath(path, QColor(255, 255, 255, 235));
}

} // namespace

SwitchItem::SwitchItem(const QString &label, bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = rowWithLabel(this, label);
    m_switch = new QCheckBox;
    // Set before the signal is connected, so the starting value does not reach onChanged as if the
    // person had switched it.
    m_switch->setChecked(value);
    connect(m_switch, &QCheckBox::toggled, this, [onChanged = std::move(onChanged)](bool on) {
        // Calling an empty std::function throws, so a row without a callback is checked for here.
        if (onChanged)
            onChanged(on);
    });
    layout->addWidget(m_switch);
}

void SwitchItem::paintEvent(QPaintEvent *) { paintCard(this); }

DropListItem::DropListItem(const QString &label, const QString &value, const QStringList &options,
                           std::function<void(const QString &)> onChanged, int width, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = rowWithLabel(this, label);
    DropListModelOptions o;
    o.width = width;
    o.showInvertSortCheckBox = false;
    m_drop = new DropListModel(options, std::move(onChanged), value, o);
    layout->addWidget(m_drop);
}

void DropListItem::paintEvent(QPaintEvent *) { paintCard(this); }

InputItem::InputItem(const QString &label, const QString &unit, const QString &text, int width,
                     std::function<void(const QString &)> onChanged, QWidget *parent,
                     std::optional<NumberRules> numberRules)
    : QWidget(parent)
{
    setMinimumHeight(56);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 6, 16, 6);
    column->setSpacing(2);
    auto *layout = new QHBoxLayout;
    auto *l = new QLabel(label);
    l->setObjectName(QStringLiteral("rowLabel"));
    layout->addWidget(l);
    layout->addStretch();
    column->addLayout(layout);
    CustomTextFieldOptions o;
    // The unit becomes the field's own label; the row's caption is the separate label above.
    o.label = unit;
    o.maxLength = 35;
    o.width = width;
    o.textFormat = TextFormatter::number;
    o.numberRules = numberRules;
    o.onChanged = std::move(onChanged);
    m_field = new CustomTextField(o);
    m_field->setText(text);
    m_field->lineEdit()->setAlignment(Qt::AlignRight);
    layout->addWidget(m_field);
    // Why a typed figure was refused: a line of the row's whole width under it, wrapped,
    // never squeezed into the narrow field's column.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("rowMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    m_message->setStyleSheet(QStringLiteral("color:#D32F2F;font-size:12px;"));
    m_message->hide();
    column->addWidget(m_message);
    // Sends the number field's refusals to the row's wide line, which stays hidden until then.
    if (NumberField *number = m_field->numberField())
        number->setMessageLabel(m_message);
    // Raises the minimum only for a tall field: a height of 48 gives 64, while up to 40 the 56 set
    // above stands.
    setMinimumHeight(qMax(minimumHeight(), m_field->sizeHint().height() + 16));
}

QString InputItem::text() const { return m_field->text(); }
void InputItem::setText(const QString &text) { m_field->setText(text); }
void InputItem::paintEvent(QPaintEvent *) { paintCard(this); }

ButtonTile::ButtonTile(const QString &label, const QString &buttonText, std::function<void()> onPressed,
                       QWidget *parent)
    : QWidget(parent)
{
    auto *layout = rowWithLabel(this, label);
    m_button = new QPushButton(buttonText);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #ED921B; border-radius: 8px;"
                                           " padding: 6px 14px; color: #C95E00; background: white; }"
                                           "QPushButton:hover { background: #FFF3E0; }"));
    // The callback is moved into the connection, which lives as long as the button and this row.
    connect(m_button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    layout->addWidget(m_button);
}

void ButtonTile::setButtonText(const QString &text) { m_button->setText(text); }
void ButtonTile::paintEvent(QPaintEvent *) { paintCard(this); }
