#pragma once

#include <QFrame>

#include <functional>

// The action tiles of the backup screen. The vertical tile (150 wide) stacks a picture,
// a title, a small subtitle and a button; the wide tile (70 high) holds a picture, a
// title and the button. The button runs the tile's action.
class FancyButtonTileVertical : public QFrame {
    Q_OBJECT
public:
    FancyButtonTileVertical(const QString &icon, const QString &title, const QString &subtitle,
                            const QString &buttonLabel, std::function<void()> action, QWidget *parent = nullptr);
    QWidget *button() const { return m_button; }

private:
    QWidget *m_button;
};

class FancyButtonTile : public QFrame {
    Q_OBJECT
public:
    FancyButtonTile(const QString &icon, const QString &title, const QString &buttonLabel,
                    std::function<void()> action, QWidget *parent = nullptr);
    QWidget *button() const { return m_button; }

private:
    QWidget *m_button;
};
