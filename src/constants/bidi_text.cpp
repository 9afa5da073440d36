#include "constants/bidi_text.h"

namespace BidiText {

namespace {

constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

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

QString path(const QString &pathOrName)
{
    if (pathOrName.isEmpty())
        return pathOrName;
    const QString clean = withoutControls(pathOrName);
    QString out;
    out.reserve(clean.size() + 16);
    out.append(QChar(kLeftToRightIsolate));
    qsizetype start = 0;
    for (qsizetype i = 0; i <= clean.size(); ++i) {
        const bool end = i == clean.size();
        if (!end && clean.at(i) != QLatin1Char('/') && clean.at(i) != QLatin1Char('\\'))
            continue;
        if (i > start)
            out.append(QChar(kFirstStrongIsolate)).append(QStringView(clean).mid(start, i - start)).append(QChar(kPopIsolate));
        if (!end)
            out.append(clean.at(i));
        start = i + 1;
    }
    out.append(QChar(kPopIsolate));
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
