#pragma once

#include <QWidget>

class QScrollArea;

// A page whose header scrolls away with its body; the floating button stays at the
// start side (the right in a right-to-left page).
class CScaffold : public QWidget {
    Q_OBJECT
public:
    CScaffold(QWidget *appBar, QWidget *body, QWidget *floatingActionButton = nullptr, QWidget *parent = nullptr);
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *floatingActionButton() const { return m_fab; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QScrollArea *m_scroll;
    QWidget *m_fab;
};
