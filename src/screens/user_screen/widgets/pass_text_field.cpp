#include "screens/user_screen/widgets/pass_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "common/widgets/custom_text_field.h"

PassTextField::PassTextField(const QString &label, bool enabled, FieldValidator::ExtraCheck validator, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    CustomTextFieldOptions o;
    o.label = label;
    o.maxLength = 35;
    o.enable = enabled;
    o.obscure = true;
    o.validate = bool(validator);
    o.extraValidate = std::move(validator);
    m_field = new CustomTextField(o);
    m_field->setObjectName(QStringLiteral("passwordField"));
    row->addWidget(m_field, 1);
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    m_eye->setAutoRaise(true);
    m_eye->setToolTip(QStringLiteral("نمایش رمز"));
    row->addWidget(m_eye, 0, Qt::AlignVCenter);
    connect(m_eye, &QToolButton::clicked, this, [this] { setHidden(!m_hidden); });
    setHidden(true);
}

QString PassTextField::text() const { return m_field->text(); }
void PassTextField::setText(const QString &text) { m_field->setText(text); }

void PassTextField::setHidden(bool hidden)
{
    m_hidden = hidden;
    if (m_field->lineEdit())
        m_field->lineEdit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setText(hidden ? QStringLiteral("نمایش") : QStringLiteral("پنهان"));
}

bool PassTextField::validate() { return m_field->validate(); }
