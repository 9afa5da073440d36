/*
 * Lays a caption between two lines that stretch, in a strip of fixed height.
 */
#include "common/widgets/custom_divider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

CustomDivider::CustomDivider(const QString &caption, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(50);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(35, 0, 35, 0);
    auto rule = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color:#BDBDBD;"));
        return line;
    };
    // Both rules have stretch 1 and the label none, so the caption keeps its own width and the
    // rules share the rest equally.
    row->addWidget(rule(), 1);
    auto *label = new QLabel(caption, this);
    QFont f(QStringLiteral("arial"));
    f.setPixelSize(16);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color:#9E9E9E;"));
    row->addWidget(label);
    row->addWidget(rule(), 1);
}
