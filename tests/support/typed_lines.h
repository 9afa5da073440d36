#pragma once

// How the lines a typed name was laid out on read, in the documents and on the screens.

#include <QString>
#include <QStringList>

namespace typed_lines {

// Where the lines a name was laid out on do not read as the name: each line is the name's
// next whole words (a cut one ends in "…" after whole letters of it), so that joined by
// spaces they give the name back. Empty when they do.
inline QString nameMisread(const QString &name, const QStringList &lines)
{
    const QString ellipsis(QChar(0x2026));
    qsizetype at = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const bool cut = line.endsWith(ellipsis);
        if (cut && i + 1 != lines.size())
            return QStringLiteral("an ellipsis before the last line");
        if (cut)
            line.chop(1);
        if (line.isEmpty() || !name.mid(at).startsWith(line))
            return QStringLiteral("line \"%1\" is not the name's next words").arg(lines[i]);
        at += line.size();
        if (cut)
            return at < name.size() ? QString() : QStringLiteral("a whole name marked as cut");
        if (i + 1 < lines.size()) {
            if (at >= name.size() || name[at] != QLatin1Char(' '))
                return QStringLiteral("a word broken after \"%1\"").arg(lines[i]);
            ++at;
        }
    }
    return at == name.size() ? QString() : QStringLiteral("the name ends early");
}

} // namespace typed_lines
