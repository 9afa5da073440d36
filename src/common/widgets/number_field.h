#pragma once

#include "constants/typed_number.h"

#include <QLineEdit>
#include <QPointer>

class QLabel;

// The one field for a number a person types: a count, a price, a percentage, a table
// number, a size, a port. It shows Persian digits grouped by thousands at all times, reads
// "/" and "٫" as the decimal sign and "−" as the minus. The reading rules are TypedNumbers'.
//
// What it holds is always what it shows, and what it shows is what was typed or a refusal
// that says what was kept:
// - An edit that gives no number under the rules (a letter, a misplaced separator, a second
//   decimal sign, a minus where none is allowed, a value above the bound) is refused alone:
//   the field keeps the text, caret and selection it had just before that key (or that
//   paste, drop or input method text), and says why and what it kept. "13-3" keeps 13,
//   "50000x" keeps 50,000, "150" in a field of 0 to 100 keeps 15, "x7" typed over a
//   selected "15" keeps 15 selected. A fraction digit past the field's precision goes
//   alone too: 12.345 in a field of two decimals stays 12.34, and says so.
// - After a refusal the field takes no more typed characters until the person settles it
//   (takes the focus, clicks, or presses a key that is no character: a deletion, a move, a
//   shortcut), so the rest of a refused run of keys never lands as another number ("1e3"
//   keeps 1, never 13).
// - A number that names something (a port, NumberRules::exact) takes the whole run of keys
//   back instead, to the text it had when the person last settled it: 70000 in a port never
//   stays as 7000.
// - The reason goes with the next accepted edit, or when the program sets the text. It shows
//   in a line right under the field (or under the row given with setMessageAnchor), inside
//   the column that holds it, so it pushes what follows down instead of lying over it; or in
//   the label given with setMessageLabel.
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
    // another value than the one typed) until its cause goes: the next accepted edit, or a
    // text set by the program; clearMessage() takes it away.
    QString message() const { return m_message; }
    void tell(const QString &message);
    void clearMessage();
    // Reasons go to this label instead of a line of their own under the field.
    void setMessageLabel(QLabel *label);
    // Reasons go under the row of this widget (a counter that holds the field), not under
    // the field itself.
    void setMessageAnchor(QWidget *anchor) { m_anchor = anchor; }
    // The label that shows the reasons, once one was shown.
    QLabel *messageLabel() const;
    // After a refusal: typed characters are refused until the field is settled again.
    bool isHeld() const { return m_held; }

    // The text of the reason for a refused edit, with what the field kept.
    static QString refusalText(const QString &reason, const QString &kept);

signals:
    // A typed or pasted text was refused; the text is the reason.
    void refused(const QString &reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class NumberFieldValidator;
    // The text, caret and selection of the field at one moment.
    struct EditState {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    EditState state() const;
    void restore(const EditState &state);
    // The person settled the field: a later refusal goes back to here, and the hold ends.
    void settle();
    // Notes where a run of typed keys started (the first key after the field was settled).
    void openRun();
    // Notes the field as it is before a typed key: a refusal of the key goes back here.
    void startRun();
    // Runs a person's edit through QLineEdit and finishes a refusal it met.
    template <class Edit>
    void personEdit(Edit &&edit);
    void finishRefusal();
    // The text now shown, the base of the next edit.
    void accept(const QString &text);
    // The line that shows reasons under the field, made and put in place when needed.
    QLabel *bandLabel();
    void placeNote();
    void showReason(const QString &shown);

    NumberRules m_rules;
    QString m_accepted;
    bool m_settingText = false;
    bool m_verbatim = false;   // the program puts back a text the field showed before
    bool m_typing = false;     // inside a key press, an input method event or a drop
    bool m_menuOpen = false;   // the field's own menu (paste, undo) is open
    bool m_runOpen = false;
    bool m_held = false;
    EditState m_runStart;
    QString m_refusal;         // the reason of a refusal met inside the current edit
    bool m_refusalKeyOnly = false; // that refusal takes back the one key, not the run
    QString m_message;
    QPointer<QWidget> m_anchor;
    QPointer<QLabel> m_messageLabel; // given by the owner
    QPointer<QLabel> m_band;         // made by the field, in the column that holds it
    QPointer<QLabel> m_note;         // the last resort: over the window, below the field
};
