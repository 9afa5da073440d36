/*
 * Filters and sorts staff users for the list, and converts phone numbers between the stored and
 * the shown form. Both halves work on values alone: filterList changes its own copy of the list,
 * and display() relies on normalize() to recognise a mobile number.
 */
#include "screens/user_screen/services/staff_tools.h"

#include <algorithm>

#include "constants/utils.h"

namespace {

// Search text and names must both pass through here to match: "Ali Reza" becomes "alireza".
QString folded(const QString &text)
{
    QString out = text.toLower();
    out.remove(QLatin1Char(' '));
    return out;
}

} // namespace

namespace UserTools {

QStringList userSortLabels()
{
    return {QStringLiteral("تاریخ ویرایش"), QStringLiteral("تاریخ ثبت"), QStringLiteral("حروف الفبا")};
}

QList<User> filterList(QList<User> users, const std::optional<QString> &search, const QString &sort)
{
    if (search && !search->isEmpty()) {
        const QString needle = folded(*search);
        QList<User> kept;
        for (const User &u : users) {
            // A search of blanks alone folds to an empty needle, which every name contains, so
            // nobody is dropped.
            if (folded(u.userName.value_or(QString())).contains(needle) || folded(u.name).contains(needle))
                kept.append(u);
        }
        users = kept;
    }
    if (sort == QStringLiteral("حروف الفبا")) {
        // Stable sorts leave users with equal keys in the order they came in.
        std::stable_sort(users.begin(), users.end(), [](const User &a, const User &b) { return a.name < b.name; });
    } else if (sort == QStringLiteral("تاریخ ثبت")) {
        std::stable_sort(users.begin(), users.end(), [](const User &a, const User &b) {
            return DateTimes::micros(a.createDate) > DateTimes::micros(b.createDate);
        });
    } else if (sort == QStringLiteral("تاریخ ویرایش")) {
        std::stable_sort(users.begin(), users.end(), [](const User &a, const User &b) {
            return DateTimes::micros(a.modifiedDate) > DateTimes::micros(b.modifiedDate);
        });
    }
    return users;
}

} // namespace UserTools

namespace StaffPhone {

std::optional<QString> normalize(const QString &typed)
{
    // Digits are converted before the zero test, so "۰۹۱۲۰۰۰۰۰۰۱" becomes "09120000001" and then
    // "9120000001". A second leading zero would stay and fail the length check.
    QString number = utils::toLatinDigits(typed.trimmed());
    if (number.startsWith(QLatin1Char('0')))
        number.remove(0, 1);
    if (number.size() != 10 || !number.startsWith(QLatin1Char('9')))
        return std::nullopt;
    // Length and first character alone would let "9abcdefghi" through.
    for (const QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return number;
}

QString display(const std::optional<QString> &stored)
{
    const QString text = stored.value_or(QString()).trimmed();
    if (const auto number = normalize(text))
        return QLatin1Char('0') + *number;
    return text;
}

} // namespace StaffPhone
