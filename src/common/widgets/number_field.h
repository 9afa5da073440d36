#pragma once

#include "constants/typed_number.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class QLabel;

// The one field for a number a person types: a count, a price, a percentage, a table
// number, a size. It shows Persian digits grouped by thousands at all times, reads "/"
// and "٫" as the decimal sign and "−" as the minus, and refuses a letter, a misplaced
// separator, a second decimal sign, a minus where none is allowed or a value above the
// bound: the text stays as it was and the reason shows under the field (or in the label
// given with setMessageLabel). The reading rules are TypedNumbers'.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(NumberRules rules = {}, QWidget *parent = nullptr);
    ~NumberField() override;

    const NumberRules &rules() const { return m_rules; }
    void setRules(const NumberRules &rules);

    // The text set by the program: a stored or computed value in any digits; shown in
    // Persian digits, grouped.
    void setText(const QString &text);
    void setValue(double value);

    // The text read as a number under the rules: its value, or the reason it has none.
    TypedNumber reading() const;
    // The value, or `fallback` when the field is empty or its text is refused.
    double valueOr(double fallback) const;

    // The reason shown now, if any. tell() shows one (for instance after the owner kept
    // another value than the one typed) for a few seconds; clearMessage() takes it away.
    QString message() const { return m_message; }
    void tell(const QString &message);
    void clearMessage();
    // Reasons go to this label instead of a note under the field.
    void setMessageLabel(QLabel *label);

signals:
    // A typed or pasted text was refused; the text is the reason.
    void refused(const QString &reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class NumberFieldValidator;
    void placeNote();
    // The text now shown, the base of the next edit.
    void accept(const QString &text);
    NumberRules m_rules;
    QString m_accepted;
    bool m_settingText = false;
    bool m_typing = false; // inside a key press, an input method event or a drop
    QString m_message;
    QTimer m_messageTimer;
    QPointer<QLabel> m_messageLabel;
    QPointer<QLabel> m_note;
};
