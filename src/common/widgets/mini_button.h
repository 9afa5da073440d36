#pragma once

#include <QToolButton>

#include <functional>

// The arrow button of the counter field: an icon of size 18 in the accent colour,
// borderless, in a 40 × 20 box.
class MiniButton : public QToolButton {
    Q_OBJECT
public:
    MiniButton(std::function<void()> onPressed, const QString &icon, QWidget *parent = nullptr);
};
