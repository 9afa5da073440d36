#include "common/widgets/shown_name.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "common/pdf/doc_blocks.h"
#include "constants/bidi_text.h"

namespace ShownName {

namespace {

const QChar kEllipsis(0x2026);

// The text laid out in lines of `width`, breaking between words only while every word
// fits (anywhere otherwise); the start and length of each line.
QList<std::pair<int, int>> laidLines(const QString &text, const QFont &font, double width, bool anywhere)
{
    QTextLayout layout(text, font);
    QTextOption o;
    o.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    QList<std::pair<int, int>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (!anywhere)
            doc::breakBetweenWords(line, text, width);
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}

// Whether every word of `text` fits in `width`.
bool wordsFit(const QString &text, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > width)
            return false;
    return true;
}

// `text` less its last whole letter (a letter with its marks, a pair of surrogates) and
// the spaces left before it.
QString lessOneLetter(const QString &text)
{
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    letters.toEnd();
    const qsizetype before = letters.toPreviousBoundary();
    QString kept = text.left(std::max<qsizetype>(0, before));
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    return kept;
}

} // namespace

QStringList lines(const QString &typed, const QFont &font, double width, int maxLines)
{
    QString name = BidiText::withoutControls(typed).simplified();
    if (name.isEmpty() || maxLines <= 0 || width <= 1)
        return {};
    const bool anywhere = !wordsFit(name, font, width);
    const QFontMetricsF metrics(font);
    QList<std::pair<int, int>> laid = laidLines(name, font, width, anywhere);
    QStringList shown;
    for (int i = 0; i < laid.size() && i < maxLines; ++i)
        shown << name.mid(laid[i].first, laid[i].second).trimmed();
    if (laid.size() > maxLines) {
        // The last line shown takes the ellipsis after as many whole letters as leave it room.
        QString last = shown.back();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + kEllipsis) > width)
            last = lessOneLetter(last);
        shown.back() = last + kEllipsis;
    }
    for (QString &line : shown)
        line = BidiText::isolate(line);
    return shown;
}

void paint(QPainter &p, const QRectF &rect, Qt::Alignment align, const QFont &font, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    p.save();
    p.setFont(font);
    const double lineHeight = QFontMetricsF(font).height();
    const double height = lineHeight * lines.size();
    double y = rect.top();
    if (align & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - height) / 2;
    else if (align & Qt::AlignBottom)
        y = rect.bottom() - height;
    const Qt::Alignment edge = (align & Qt::AlignLeft) ? Qt::AlignLeft : (align & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignRight;
    for (const QString &line : lines) {
        p.drawText(QRectF(rect.left(), y, rect.width(), lineHeight), edge | Qt::AlignAbsolute | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    p.restore();
}

} // namespace ShownName
