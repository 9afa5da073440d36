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

protected:
    void paintEvent(QPaintEvent *) override;
    // Enter taps the focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_icon;
    bool m_badge;
    int m_iconSize;
};
