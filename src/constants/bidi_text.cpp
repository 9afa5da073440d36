#include "constants/bidi_text.h"

#include <QStringList>

#include <functional>

namespace BidiText {

namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;
constexpr char16_t kLeftToRightMark = 0x200E;
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kWordJoiner = 0x2060;
constexpr char16_t kNoBreakSpace = 0x00A0;

bool isEmbeddingOrOverride(char16_t u) { return u >= 0x202A && u <= 0x202E; }
bool opensIsolate(char16_t u) { return u >= 0x2066 && u <= 0x2068; }

} // namespace

bool isExplicitControl(QChar c)
{
    const char16_t u = c.unicode();
    return isEmbeddingOrOverride(u) || opensIsolate(u) || u == kPopIsolate;
}

QString withoutControls(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed)
        if (!isExplicitControl(c))
            out.append(c);
    return out;
}

QString isolate(const QString &typed)
{
    if (typed.isEmpty())
        return typed;
    return QChar(kFirstStrongIsolate) + withoutControls(typed) + QChar(kPopIsolate);
}

QString isolateLines(const QString &typed)
{
    QStringList lines = typed.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = isolate(line);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Whether the character belongs to a run that reads right to left inside a left-to-right
// line: a Persian letter or an Arabic figure, or a mark or joiner within such a run.
bool goesOnRightToLeftRun(QChar c, bool inRun)
{
    const QChar::Direction d = c.direction();
    if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN)
        return true;
    return inRun && (d == QChar::DirNSM || d == QChar::DirBN);
}

// The name, word after word from left to right: a left-to-right mark after each run of
// Persian letters, so that neither the figures after it are taken as Arabic ones nor the
// words of the name change places. `between` is called for each character that is no
// letter, figure or mark (a space, a dash, a dot, a slash) to write it.
QString leftToRightRuns(const QString &text, const std::function<void(QString &, QChar)> &between)
{
    QString out;
    out.reserve(text.size() * 2);
    bool inRun = false;
    for (const QChar c : text) {
        const bool goesOn = goesOnRightToLeftRun(c, inRun);
        if (inRun && !goesOn)
            out.append(QChar(kLeftToRightMark));
        inRun = goesOn;
        if (c.isLetterOrNumber() || c.isMark() || c.direction() == QChar::DirBN)
            out.append(c);
        else
            between(out, c);
    }
    if (inRun)
        out.append(QChar(kLeftToRightMark));
    return out;
}

} // namespace

QString path(const QString &pathOrName)
{
    if (pathOrName.isEmpty())
        return pathOrName;
    const QString runs = leftToRightRuns(withoutControls(pathOrName), [](QString &out, QChar c) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            // Between two names: a line may break after the slash.
            out.append(c).append(QChar(kZeroWidthSpace));
            return;
        }
        // A space, a dash or a dot inside a name never ends a line (a space is shown as a
        // no-break space, which a line does not break at even between word joiners).
        out.append(QChar(kWordJoiner)).append(c == QLatin1Char(' ') ? QChar(kNoBreakSpace) : c).append(QChar(kWordJoiner));
    });
    return QChar(kLeftToRightIsolate) + runs + QChar(kPopIsolate);
}

QString leftToRightName(const QString &name)
{
    return leftToRightRuns(withoutControls(name), [](QString &out, QChar c) { out.append(c); });
}

// The no-break spaces a path shows for its spaces become spaces again.
QString withoutShownMarks(const QString &shown)
{
    QString out;
    out.reserve(shown.size());
    for (const QChar c : shown) {
        const char16_t u = c.unicode();
        if (u == kNoBreakSpace)
            out.append(QLatin1Char(' '));
        else if (!isExplicitControl(c) && u != kLeftToRightMark && u != kZeroWidthSpace && u != kWordJoiner)
            out.append(c);
    }
    return out;
}

QString persianLine(const QString &line) { return QChar(0x200F) + line; }

QString forDisplay(const QString &text)
{
    bool clean = true;
    for (const QChar c : text)
        if (isExplicitControl(c)) {
            clean = false;
            break;
        }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size() + 2);
    int open = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isEmbeddingOrOverride(u))
            continue;
        if (opensIsolate(u)) {
            ++open;
        } else if (u == kPopIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        out.append(c);
    }
    for (; open > 0; --open)
        out.append(QChar(kPopIsolate));
    return out;
}

} // namespace BidiText
