#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The rules of the permission check, apart from where its inputs come from.
//
// A role is a map with "name" and "routes": the permission ids the role DENIES. A user
// whose type is "admin" or "ادمین" may do everything. While nobody is logged in and no
// staff user exists everything is allowed (the program is used by its owner alone);
// once staff users exist, nobody logged in may open no guarded id (one of the
// permission table's 27 ids). A logged-in user's role applies whether or not staff
// users are stored; with roles stored, a type that matches none of them is denied the
// sensitive ids (the staff and shop settings, the backup and every deletion).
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

// The staff screens, the shop settings, the backup and the seven deletions: what a new
// role denies besides the customer list, and what a type without a stored role may not do.
const QStringList &sensitiveIds();

struct Input {
    QVariantList roles;                     // the shop record's roles (maps), in order
    std::optional<QString> activeUserType;  // none when nobody is logged in
    bool staffExists = false;               // "user_db" holds at least one staff user
};

bool isAllowed(const Input &input, const QString &id);

// Program-wide changes (switching the edition): an administrator, or anyone while no
// staff user exists.
bool mayManageProgram(const Input &input);

} // namespace PermissionRules
