#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "models/user.h"

// The staff list's search and sort, and the phone rule of staff users.
namespace UserTools {

// Sort labels of the staff list, in the order the menu offers them.
QStringList userSortLabels();

// Keeps the users whose user name or name contains the search text (compared in lower
// case without blanks), then sorts by the label: "حروف الفبا" by name, "تاریخ ثبت" and
// "تاریخ ویرایش" newest first; any other label keeps the given order.
QList<User> filterList(QList<User> users, const std::optional<QString> &search, const QString &sort);

} // namespace UserTools

namespace StaffPhone {

// The number a staff user's phone is kept and texted as: Persian or Arabic digits read
// as digits, one leading "0" dropped; it must then be "9" and nine more digits. None
// for anything else.
std::optional<QString> normalize(const QString &typed);

// The phone as a person writes it, whatever form it was kept in: a mobile number with
// its leading "0" ("09120000001"); any other text as it stands, an empty text for none.
// Latin digits; screens turn them into Persian digits where they show figures.
QString display(const std::optional<QString> &stored);

} // namespace StaffPhone
