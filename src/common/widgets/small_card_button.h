#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// A 100 × 100 rounded picture tile with its title under it. Without the picture file
// the tile shows the kit icon `fallbackIcon` on the brand colour. Tab reaches it (a ring
// shows the focus) and Enter or Space taps it.
class SmallCardButton : public QWidget {
    Q_OBJECT
public:
    SmallCardButton(const QString &title, const QString &image, std::function<void()> onTap, QWidget *parent = nullptr,
                    const QString &fallbackIcon = QString());

    QString title() const { return m_title; }
    // Whether the tile shows a picture or an icon (not an empty tile).
    bool showsPicture() const { return m_hasPicture; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_onTap;
    QString m_title;
    bool m_hasPicture = false;
    QLabel *m_tile = nullptr;
};
