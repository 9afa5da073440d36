/*
 * Builds a small icon button that runs the callback it was given on each click and takes no
 * keyboard focus, so the focus stays where it was.
 */
#include "common/widgets/mini_button.h"

#include "common/widgets/kit_style.h"

MiniButton::MiniButton(std::function<void()> onPressed, const QString &icon, QWidget *parent) : QToolButton(parent)
{
    setIcon(KitStyle::icon(icon, KitStyle::accent(), 18));
    setIconSize(QSize(18, 18));
    setFixedSize(40, 20);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;}"));
    connect(this, &QToolButton::clicked, this, [fn = std::move(onPressed)] {
        // Calling an empty std::function would throw.
        if (fn)
            fn();
    });
}
