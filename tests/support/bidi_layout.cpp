#include "bidi_layout.h"

#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QTextLayout>
#include <QTextOption>

namespace bidi_layout {

namespace {

bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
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
            if (i >= shown.size() || shown.at(i) != c)
                break;
            at.append(i++);
        }
        if (at.size() == path.size())
            return at;
    }
    return {};
}

struct Token {
    QString text;
    int name = 0;         // which name of the path (between slashes) holds it
    qsizetype from = 0;   // in the laid-out paragraph
    qsizetype length = 0;
    QRectF box;
};

bool startsRightToLeft(const QString &name)
{
    for (const QChar c : name) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return true;
        if (d == QChar::DirL)
            return false;
    }
    return false;
}

} // namespace

QString pathMisread(const QString &shown, const QString &path, const QFont &font)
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
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();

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

    // In each name, its words in its own reading order.
    QList<QRectF> nameBoxes(names.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &b = tokens.at(i);
        nameBoxes[b.name] = nameBoxes.at(b.name).united(b.box);
        if (i == 0 || tokens.at(i - 1).name != b.name)
            continue;
        const Token &a = tokens.at(i - 1);
        const bool rightToLeft = startsRightToLeft(names.at(a.name));
        const bool inOrder = rightToLeft ? b.box.center().x() < a.box.center().x() : b.box.center().x() > a.box.center().x();
        if (!inOrder)
            return QStringLiteral("«%1» is drawn %2 of «%3», which comes before it, in: %4")
                .arg(b.text, rightToLeft ? QStringLiteral("right") : QStringLiteral("left"), a.text, shown);
    }
    // Name after name from left to right, root first.
    const QRectF *last = nullptr;
    for (qsizetype k = 0; k < nameBoxes.size(); ++k) {
        if (nameBoxes.at(k).isNull())
            continue;
        if (last && nameBoxes.at(k).left() < last->right() - 0.5)
            return QStringLiteral("the name «%1» is drawn left of the one before it in: %2").arg(names.at(k), shown);
        last = &nameBoxes.at(k);
    }
    return QString();
}

} // namespace bidi_layout
