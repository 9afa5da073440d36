#pragma once

#include <QWidget>

class CardButton;

// The first-start choice between the main program and the order-taker edition; the
// choice is kept in the shop record.
class AppTypeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppTypeScreen(QWidget *parent = nullptr);

    // Stores the app type ("main" or "waiter") and goes on: the order-taker edition to
    // its home screen, the main program through the splash screen again. A failed write
    // is reported through the error path (shown over `context`) and nothing moves; false then.
    static bool choose(const QString &appType, QObject *context = nullptr);

    CardButton *waiterCard() const { return m_waiter; }
    CardButton *mainCard() const { return m_main; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CardButton *m_waiter;
    CardButton *m_main;
};
