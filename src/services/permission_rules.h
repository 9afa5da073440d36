#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The rules of the permission check, apart from where its inputs come from.
//
// A role is a map with "name" and "routes": the permission ids the role DENIES. A user
// whose type is "admin" or "ادمین" may do everything. While no staff user exists
// everything is allowed (the program is used by its owner alone). Once staff users
// exist, a guarded id (one of the permission table's 27 ids) is denied when nobody is
// logged in or when the user's type matches no stored role; other ids stay allowed.
namespace PermissionRules {

struct Entry {
    QString id;
    QString label;
};

// The 27 permission ids with their labels, in the order the role editor offers them:
// twenty route names, then seven action ids.
const QList<Entry> &permissionTable();
bool isGuardedId(const QString &id);

bool isAdministrator(const QString &userType);

struct Input {
    QVariantList roles;                     // the shop record's roles (maps), in order
    std::optional<QString> activeUserType;  // none when nobody is logged in
    bool staffExists = false;               // "user_db" holds at least one staff user
};

bool isAllowed(const Input &input, const QString &id);

} // namespace PermissionRules
