#pragma once

#include <QWidget>

class QLabel;

// The first screen: the brand on the brand gradient while the start data loads; 1100 ms
// after it has loaded it gives way to the first real screen, which leaves nothing below
// it to go back to.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

    // How long the splash stays after loading (tests shorten it).
    static void setDelayMs(int ms);
    static int delayMs();

signals:
    void startDataLoaded();
    // Once, after the splash's first painting (its frame is on the screen by then).
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    QLabel *m_version;
    bool m_painted = false;
};
