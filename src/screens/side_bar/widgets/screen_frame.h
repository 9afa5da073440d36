#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// The frame of the shell's own screens: the whole screen on the brand gradient, an app
// bar with a back arrow, the title and optional actions, and a centred, scrolling body.
// It lays itself into the screen it is made for.
class ScreenFrame : public QWidget {
    Q_OBJECT
public:
    ScreenFrame(const QString &title, const QList<QWidget *> &actions, QWidget *screen);

    // Puts the body in the middle of the frame's scrolling area.
    void setBody(QWidget *body);
    // Makes the body a light card at most `maxWidth` wide and returns its column.
    QVBoxLayout *setCardBody(int maxWidth, int margin = 16, int spacing = 8);
    QLabel *titleLabel() const { return m_title; }
    // Keeps a band of that height under the scrolling area for a floating button, so
    // the button never stands over what scrolls.
    void keepBottomBand(int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_bodyColumn;
};
