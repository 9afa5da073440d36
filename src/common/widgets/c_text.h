#pragma once

#include <QColor>
#include <QLabel>

#include <optional>

// The options of CText, with their usual values.
struct CTextOptions {
    std::optional<QColor> color;
    QString fontFamily;
    std::optional<int> fontSize;
    std::optional<QFont::Weight> fontWeight;
    QString langText;
    std::optional<int> maxLine;
    std::optional<QColor> shadow;
    std::optional<Qt::LayoutDirection> textDirection;
};

// The kit's text view: shows langText when given, else the text; with an optional
// colour, size, weight, family, shadow and line limit (fading at the cut).
class CText : public QLabel {
    Q_OBJECT
public:
    using Options = CTextOptions;
    explicit CText(const QString &text = {}, Options options = {}, QWidget *parent = nullptr);
    QString shownText() const { return text(); }
};
