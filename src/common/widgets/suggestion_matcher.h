#pragma once

#include <QList>
#include <QString>

// Matching of the name suggestion fields: a name is offered when, lower-cased and
// with its spaces removed, it contains the query treated the same way. Only the space
// character is removed; other separators such as the zero-width non-joiner stay.
namespace SuggestionMatcher {

QString key(const QString &text);

bool matches(const QString &name, const QString &query);

// The records whose name matches, in their given order.
template <class T, class NameOf>
QList<T> filter(const QList<T> &records, NameOf nameOf, const QString &query)
{
    const QString wanted = key(query);
    QList<T> result;
    for (const T &record : records) {
        if (key(nameOf(record)).contains(wanted))
            result.append(record);
    }
    return result;
}

} // namespace SuggestionMatcher
