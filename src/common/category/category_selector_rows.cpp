#include "common/category/category_selector_rows.h"

#include "constants/bidi_text.h"
#include "providers/ware_provider.h"

CategorySelectorRows CategorySelectorRows::build(const QStringList &groups, const QString &query)
{
    CategorySelectorRows rows;
    const QString lowered = query.toLower();
    const QString wanted = query.trimmed().toLower();
    bool exact = false;
    for (const QString &name : groups) {
        const QString lower = name.toLower();
        if (lower.contains(lowered))
            rows.names.append(name);
        if (!wanted.isEmpty() && lower == wanted)
            exact = true;
    }
    // "همه" stands for every group and is never stored, so it is never offered.
    if (!wanted.isEmpty() && !exact && query.trimmed() != WareProvider::allGroups)
        rows.addName = query.trimmed();
    if (rows.names.isEmpty() && exact)
        rows.note = takenNote;
    return rows;
}

QString CategorySelectorRows::addText(const QString &name)
{
    // The typed name is a run of its own: "Mocha!" keeps its "!" after its letters.
    return QStringLiteral("افزودن \"%1\" به عنوان دسته جدید").arg(BidiText::isolate(name));
}
