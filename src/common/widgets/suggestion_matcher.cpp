/*
 * Reduces both texts to one key, so an empty or all-space query matches every name.
 */
#include "common/widgets/suggestion_matcher.h"

namespace SuggestionMatcher {

QString key(const QString &text)
{
    QString k = text.toLower();
    k.remove(u' ');
    return k;
}

bool matches(const QString &name, const QString &query) { return key(name).contains(key(query)); }

} // namespace SuggestionMatcher
