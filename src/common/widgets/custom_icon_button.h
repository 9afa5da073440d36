#pragma once

#include <QToolButton>

#include <functional>

// The options of CustomIconButton, with their usual values.
struct CustomIconButtonOptions {
    QString label; // accessibility label and tooltip
    QColor color = QColor(0x00, 0x96, 0x88);
    int size = 24;
    bool shadow = false;
};

// A bare icon button: the icon with 5 pixels around it in a rounded area.
class CustomIconButton : public QToolButton {
    Q_OBJECT
public:
    using Options = CustomIconButtonOptions;
    CustomIconButton(std::function<void()> onTap, const QString &icon, Options options = {}, QWidget *parent = nullptr);
};
