#include "screens/home_screen/widgets/layout_tools.h"

#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace LayoutTools {

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QLabel *boldLabel(const QString &text, double scale, const QColor &color)
{
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    label->setFont(f);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

} // namespace LayoutTools
