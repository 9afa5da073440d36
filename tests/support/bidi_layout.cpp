#include "bidi_layout.h"

#include <QGlyphRun>
#include <algorithm>
#include <memory>
#include <QList>
#include <QRectF>
#include <QTextLayout>
#include <QTextOption>

#include "typed_lines.h"

namespace bidi_layout {

namespace {

// A mark that only steers the drawing or the breaking of lines: direction marks,
// embeddings and isolates, the zero-width space and the word joiner.
bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200B || u == 0x200E || u == 0x200F || u == 0x2060 || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

// Where each character of `path` lies in `shown` (marks between them skipped); empty when
// `shown` does not hold the path as it is.
QList<qsizetype> placesOf(const QString &shown, const QString &path)
{
    for (qsizetype start = 0; start < shown.size(); ++start) {
        QList<qsizetype> at;
        qsizetype i = start;
        for (const QChar c : path) {
            while (i < shown.size() && isDirectionMark(shown.at(i)) && !at.isEmpty())
                ++i;
            // A space of the path may be shown as a no-break space.
            const bool same = i < shown.size()
                && (shown.at(i) == c || (c == QLatin1Char(' ') && shown.at(i) == QChar(0x00A0)));
            if (!same)
                break;
            at.append(i++);
        }
        if (at.size() == path.size())
            return at;
    }
    return {};
}

// `text` laid out in `font` on one line, in `direction`.
std::unique_ptr<QTextLayout> oneLine(const QString &text, const QFont &font, Qt::LayoutDirection direction)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption o;
    o.setTextDirection(direction);
    o.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(o);
    layout->beginLayout();
    QTextLine laid = layout->createLine();
    laid.setLineWidth(1e6);
    layout->endLayout();
    return layout;
}

struct Token {
    QString text;
    int name = 0;         // which name of the path (between slashes) holds it
    qsizetype from = 0;   // in the laid-out paragraph
    qsizetype length = 0;
    QRectF box;
};

} // namespace

QString pathMisread(const QString &shown, const QString &path, const QFont &font, qreal width,
                    Qt::LayoutDirection direction)
{
    const QList<qsizetype> at = placesOf(shown, path);
    if (at.isEmpty())
        return QStringLiteral("the text does not hold the path as it is: ") + shown;
    // The paragraph that holds the path, laid out on one line as a right-to-left label does.
    const qsizetype begin = shown.lastIndexOf(QLatin1Char('\n'), at.first()) + 1;
    qsizetype end = shown.indexOf(QLatin1Char('\n'), at.last());
    if (end < 0)
        end = shown.size();
    QTextLayout layout(shown.mid(begin, end - begin), font);
    QTextOption option;
    option.setTextDirection(direction);
    if (width > 0)
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width > 0 ? width : 1e6);
    layout.endLayout();
    auto lineOf = [&layout](qsizetype at) { return layout.lineForTextPosition(int(at)).lineNumber(); };

    // The path's words and figures, each with the name it belongs to and where it is drawn.
    QList<Token> tokens;
    QStringList names{QString()};
    for (qsizetype k = 0; k < path.size(); ++k) {
        const QChar c = path.at(k);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            // A slash stands between two names: a name of its own in the order.
            names.append(QString(c));
            tokens.append({QString(c), int(names.size() - 1), at.at(k) - begin, 1, {}});
            names.append(QString());
            continue;
        }
        names.last().append(c);
        if (!c.isLetterOrNumber())
            continue;
        const bool goesOn = k > 0 && path.at(k - 1).isLetterOrNumber() && !tokens.isEmpty()
            && tokens.last().name == names.size() - 1
            && path.at(k - 1).isDigit() == c.isDigit();
        if (!goesOn)
            tokens.append({QString(), int(names.size() - 1), at.at(k) - begin, 0, {}});
        tokens.last().text.append(c);
        tokens.last().length = at.at(k) - begin - tokens.last().from + 1;
    }
    for (Token &t : tokens)
        for (const QGlyphRun &run : layout.glyphRuns(int(t.from), int(t.length)))
            t.box = t.box.united(run.boundingRect());

    // No name runs on from one line to the next.
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const Token &a = tokens.at(i - 1), &b = tokens.at(i);
        if (a.name == b.name && lineOf(a.from) != lineOf(b.from))
            return QStringLiteral("the name «%1» is broken between two lines after «%2» in: %3")
                .arg(names.at(a.name), a.text, shown);
    }
    // In each name, its words and figures from left to right.
    QList<QRectF> nameBoxes(names.size());
    QList<int> nameLines(names.size(), -1);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &b = tokens.at(i);
        nameBoxes[b.name] = nameBoxes.at(b.name).united(b.box);
        nameLines[b.name] = lineOf(b.from);
        if (i == 0 || tokens.at(i - 1).name != b.name)
            continue;
        const Token &a = tokens.at(i - 1);
        if (b.box.center().x() <= a.box.center().x())
            return QStringLiteral("«%1» is drawn left of «%2», which comes before it, in: %3").arg(b.text, a.text, shown);
    }
    // Name after name from left to right, root first, on each line.
    const QRectF *last = nullptr;
    int lastLine = -1;
    for (qsizetype k = 0; k < nameBoxes.size(); ++k) {
        if (nameBoxes.at(k).isNull())
            continue;
        if (last && lastLine == nameLines.at(k) && nameBoxes.at(k).left() < last->right() - 0.5)
            return QStringLiteral("the name «%1» is drawn left of the one before it in: %2").arg(names.at(k), shown);
        if (lastLine > nameLines.at(k))
            return QStringLiteral("the name «%1» is on a line above the one before it in: %2").arg(names.at(k), shown);
        last = &nameBoxes.at(k);
        lastLine = nameLines.at(k);
    }
    return QString();
}

QString typedMisread(const QString &drawn, const QString &typed, const QFont &font)
{
    const QStringList lines = drawn.split(QLatin1Char('\n'));
    QStringList read;
    for (const QString &line : lines) {
        QString letters;
        for (const QChar c : line)
            if (!isDirectionMark(c))
                letters += c;
        read << letters.trimmed();
    }
    if (const QString wrong = typed_lines::nameMisread(typed, read); !wrong.isEmpty())
        return wrong + QStringLiteral(": ") + read.join(QLatin1Char('|'));
    bool latin = false;
    for (const QChar c : typed) {
        if (c.direction() == QChar::DirL || c.direction() == QChar::DirR || c.direction() == QChar::DirAL) {
            latin = c.direction() == QChar::DirL;
            break;
        }
    }
    if (!latin)
        return {};
    // The glyphs of a line from left to right, laid out in one direction.
    const auto glyphs = [&font](const QString &text, Qt::LayoutDirection direction) {
        const std::unique_ptr<QTextLayout> layout = oneLine(text, font, direction);
        QList<std::pair<qreal, quint32>> placed;
        for (const QGlyphRun &run : layout->lineAt(0).glyphRuns()) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k)
                placed.append({positions[k].x(), indexes[k]});
        }
        std::sort(placed.begin(), placed.end());
        QList<quint32> order;
        for (const auto &[x, glyph] : placed)
            order.append(glyph);
        return order;
    };
    for (int i = 0; i < lines.size(); ++i) {
        // The line's own marks (a right-to-left mark that keeps a Persian row's direction)
        // stand at its ends in either direction; the isolates are kept.
        QString line = lines[i];
        line.remove(QChar(0x200E)).remove(QChar(0x200F));
        if (glyphs(line, Qt::RightToLeft) != glyphs(line, Qt::LeftToRight))
            return QStringLiteral("\"%1\" does not show as it reads left to right alone").arg(read[i]);
    }
    return {};
}

qreal drawnAt(const QString &shown, qsizetype at, const QFont &font)
{
    const std::unique_ptr<QTextLayout> layout = oneLine(shown, font, Qt::RightToLeft);
    const QList<QGlyphRun> runs = layout->glyphRuns(int(at), 1);
    return runs.isEmpty() ? -1 : runs.first().boundingRect().center().x();
}

} // namespace bidi_layout
