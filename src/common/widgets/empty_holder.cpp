/*
 * Stacks an icon over a wrapped, centred text in a right to left box of fixed height, both drawn
 * in the colour from the options.
 */
#include "common/widgets/empty_holder.h"

#include "common/widgets/app_icon.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyHolder::EmptyHolder(const QString &text, const QString &icon, Options options, QWidget *parent)
    : QWidget(parent), m_text(text)
{
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(options.height);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(5);
    // This stretch and the equal one at the end keep the icon and text in the vertical middle.
    column->addStretch(1);
    column->addWidget(new AppIcon(icon, options.color, options.iconSize, this), 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(options.color.name()).arg(options.fontSize));
    column->addWidget(label);
    column->addStretch(1);
}
