#pragma once

#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QWidget>

#include "constants/enums.h"

class QLabel;
class QTimer;

// Short messages at the bottom of a window, one at a time: a message that arrives while
// another shows waits in the queue until that one has gone. A message of a kind replaces
// the one of its kind shown (at once, standing its full time again) or waiting (in its
// place), so news never waits behind older news of its own kind; news of a refusal (an
// error) goes ahead of other news waiting. Each shows for 4 s (twice as
// long when a second line says the cause and the way out) and can be swiped away sideways.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int displayMs = 4000;
    static constexpr int detailedDisplayMs = 2 * displayMs;
    static constexpr int barWidth = 350;

    // The host of a window, made on first use.
    static SnackBarHost *of(QWidget *window);

    void enqueue(const QString &message, SnackType type, const QString &kind = QString());

    // What is shown now and what waits (for tests).
    QString currentMessage() const;
    // The messages waiting, in their order (for tests).
    QStringList queuedMessages() const;
    SnackType currentType() const { return current_.type; }
    int queued() const { return int(queue_.size()); }
    bool isShowing() const { return showing_; }

    // Closes the current message at once; the next one follows.
    void dismissCurrent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SnackBarHost(QWidget *window);
    void showNext();
    void place();

    struct Entry {
        QString message;
        SnackType type = SnackType::normal;
        QString kind; // none: a message of its own
    };
    void showCurrent();
    QQueue<Entry> queue_;
    Entry current_;
    bool showing_ = false;
    QLabel *label_;
    QTimer *timer_;
    int pressX_ = 0;
    int dragX_ = 0;
};
