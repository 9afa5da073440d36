/*
 * Sets up a flat, fixed-size tool button from its options and passes each click to a callback.
 */
#include "common/widgets/custom_icon_button.h"

#include "common/widgets/kit_style.h"

#include <QGraphicsDropShadowEffect>

CustomIconButton::CustomIconButton(std::function<void()> onTap, const QString &icon, Options options, QWidget *parent)
    : QToolButton(parent)
{
    setIcon(KitStyle::icon(icon, options.color, options.size));
    setIconSize(QSize(options.size, options.size));
    // An icon of 24 gives a button 34 square; the padding of 5 in the style sheet takes up the
    // added 10.
    setFixedSize(options.size + 10, options.size + 10);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(options.label);
    setToolTip(options.label);
    setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:20px;padding:5px;}"
                                 "QToolButton:hover{background:rgba(0,0,0,20);}"));
    if (options.shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(4);
        shadow->setOffset(1, 1);
        shadow->setColor(QColor(0, 0, 0, 120));
        // The widget takes ownership of the effect, so it needs no deleting here.
        setGraphicsEffect(shadow);
    }
    // An empty callback is allowed and makes the click do nothing.
    connect(this, &QToolButton::clicked, this, [fn = std::move(onTap)] {
        if (fn)
            fn();
    });
}
