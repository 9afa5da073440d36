#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;
class QVBoxLayout;
class QVariantAnimation;

// A sheet that slides up from the bottom edge inside the window of `anchor`, over a
// dimmed backdrop. Its height is a fraction of the window's: it opens at `initial` and
// the grab handle drags it between `minimum` and `maximum`; dragged well below the
// minimum it closes. Escape, a click on the backdrop or a drag down close it without
// anything being applied (`dismissed`); the owner's own confirm calls finish(). Either
// way `closed` follows and the sheet deletes itself. Never modal, never blocking.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    BottomSheet(QWidget *anchor, double initial, double minimum, double maximum);

    // The panel's layout under the grab handle, for the owner's content.
    QVBoxLayout *content() const { return content_; }
    QFrame *panel() const { return panel_; }
    QWidget *handle() const { return handle_; }

    // Shows the sheet (sliding up unless KitMotion is off).
    void open();
    double fraction() const { return fraction_; }
    // Clamped into [minimum, maximum].
    void setFraction(double fraction);
    // Closes without applying: emits dismissed(), then closed().
    void dismiss();
    // Closes after the owner has applied: emits closed() only.
    void finish();

signals:
    void dismissed();
    void closed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void place(int slide = 0);
    void closeNow();

    QPointer<QWidget> host_;
    QFrame *panel_;
    QWidget *handle_;
    QVBoxLayout *content_;
    QVariantAnimation *slide_;
    double fraction_;
    double minimum_;
    double maximum_;
    int dragStartY_ = -1;
    double dragStartFraction_ = 0;
    bool closing_ = false;
};
