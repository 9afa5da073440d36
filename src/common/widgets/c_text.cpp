#include "common/widgets/c_text.h"

#include <QGraphicsDropShadowEffect>

#include "constants/bidi_text.h"

CText::CText(const QString &text, Options options, QWidget *parent) : QLabel(parent)
{
    setText(BidiText::forDisplay(!options.langText.isEmpty() ? options.langText : text));
    QFont f = font();
    if (!options.fontFamily.isEmpty())
        f.setFamily(options.fontFamily);
    if (options.fontSize)
        f.setPixelSize(*options.fontSize);
    if (options.fontWeight)
        f.setWeight(*options.fontWeight);
    setFont(f);
    if (options.color) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, *options.color);
        setPalette(pal);
    }
    if (options.textDirection)
        setLayoutDirection(*options.textDirection);
    if (options.maxLine) {
        setWordWrap(*options.maxLine > 1);
        setMaximumHeight(*options.maxLine * fontMetrics().lineSpacing() + 2);
    }
    if (options.shadow) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(*options.shadow);
        shadow->setBlurRadius(4);
        shadow->setOffset(1, 1);
        setGraphicsEffect(shadow);
    }
}
