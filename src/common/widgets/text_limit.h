#pragma once

// The length limit of a text field, as a person meets it. A field at its limit refuses
// further characters and says so, keeping what was typed in its order and the caret where
// it was; a paste, a drop or an input method's text keeps what fits at the place it went
// and says how much of it came in. A text set by the program is kept to the limit too.
// The reason shows in a line right under the field (inside the column that holds it) and
// goes with the next edit that fits, or when the program puts another text in the field.
//
// A several-line box (QPlainTextEdit) has no limit of its own: attach() gives it one. A
// one-line field keeps to its maxLength itself; attach() makes it say so.

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TextLimit : public QObject {
    Q_OBJECT
public:
    // Call before connecting to the box's changes: listeners then hear the kept text last.
    static TextLimit *attach(QPlainTextEdit *edit, int limit);
    // The limit is the field's maxLength; none is attached when the field has none.
    static TextLimit *attach(QLineEdit *edit);
    // The limit attached to `edit`, if any.
    static TextLimit *of(const QWidget *edit);

    int limit() const { return m_limit; }
    // The reason shown now; empty when none.
    QString message() const { return m_message; }
    QLabel *messageLabel() const { return m_band; }

    // A character refused at the limit: what was typed stays.
    static QString fullMessage(int limit);
    // Text put in past the limit: `kept` characters of it came in.
    static QString cutMessage(int limit, int kept);

signals:
    void refused(const QString &reason);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TextLimit(QWidget *edit, int limit);
    void watchBox();
    void watchLine();
    // The box's text passed the limit: the part of the last insertion past it goes.
    void keepBoxToLimit();
    void tell(const QString &reason);
    void clear();
    QLabel *band();

    QPointer<QWidget> m_edit;
    QPlainTextEdit *m_box = nullptr;
    QLineEdit *m_line = nullptr;
    int m_limit = 0;
    int m_lastPosition = 0;
    int m_lastAdded = 0;
    bool m_cutting = false;
    QString m_pending; // a paste into the line cut to fit, told once it lands
    bool m_edited = false; // the line's change now is the person's edit
    QString m_message;
    QPointer<QLabel> m_band;
};
