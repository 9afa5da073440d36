#pragma once

#include <QColor>
#include <QStringList>

// The paper frames offered as the default print frame in the settings ("pA5" is not
// among them).
inline const QStringList kPrintTemplateList = {QStringLiteral("p80mm"), QStringLiteral("p72mm"),
                                               QStringLiteral("p57mm"), QStringLiteral("pA4")};

// The boxed look of the order-taker edition's order editor: rounded corners, a drop
// shadow and the light stripes of white and light grey.
struct BoxDecoration {
    qreal cornerRadius = 12;
    qreal shadowBlur = 8;
    QColor shadowColor = QColor(0, 0, 0, 60);
    QColor stripeLight = QColor(0xFF, 0xFF, 0xFF);
    QColor stripeGrey = QColor(0xE0, 0xE0, 0xE0);
};
inline const BoxDecoration kBoxDecoration;
