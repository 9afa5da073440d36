#pragma once

#include <QWidget>

#include "common/widgets/field_validator.h"

class CustomTextField;
class QToolButton;

// A one-line password field (at most 35 characters) with an eye button that shows or
// hides the text.
class PassTextField : public QWidget {
    Q_OBJECT
public:
    PassTextField(const QString &label, bool enabled = true, FieldValidator::ExtraCheck validator = {},
                  QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool validate();
    CustomTextField *field() const { return m_field; }
    QToolButton *eye() const { return m_eye; }

private:
    CustomTextField *m_field;
    QToolButton *m_eye;
    bool m_hidden = true;
};
