#pragma once

// The boxes as the person knows them: a message that names a box names what it holds
// ("آیتم‌ها"), not only its file ("item_db").

#include <QString>

namespace BoxNames {

// What a box holds, as the person knows it ("آیتم‌ها" for "item_db"); a name of no box
// of the program comes back as it is.
QString dataName(const QString &box);

// A box named to the person in a message: what it holds, then its file's name for
// whoever looks for the file ("داده‌های «آیتم‌ها» (item_db)"); a name of no box of the
// program alone, in guillemets.
QString shownName(const QString &box);

} // namespace BoxNames
