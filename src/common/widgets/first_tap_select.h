#pragma once

#include <QObject>

class QLineEdit;

// Makes the first click into a line edit select its whole text; later clicks place the
// caret as usual. arm() makes the next click select all again (a rebuild of the field).
class FirstTapSelect : public QObject {
    Q_OBJECT
public:
    explicit FirstTapSelect(QLineEdit *edit);
    void arm() { m_armed = true; }
    bool isArmed() const { return m_armed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    bool m_armed = true;
};
