#pragma once

#include <QAbstractButton>

#include <functional>

// A side-bar entry: a bar on the brand gradient with an icon, a title and, while
// `badge` is set, a red dot at its far end.
class BarButton : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(const QString &title, const QString &icon, std::function<void()> onPressed, bool badge = false,
              int iconSize = 22, QWidget *parent = nullptr);
    void setBadge(bool badge);
    bool badge() const { return m_badge; }
    QSize sizeHint() const override { return QSize(200, 44); }
    // Where the title is written, and in which font: the room between the icon and the far
    // end (less the dot's room while the dot shows), the font made smaller when the title
    // would not fit at its usual size.
    QRectF textRect() const;
    QFont textFont() const;

protected:
    void paintEvent(QPaintEvent *) override;
    // Enter taps the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect iconRect() const;

    QString m_icon;
    bool m_badge;
    int m_iconSize;
};
