#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include "models/user.h"

// Who may do what in the staff user editor, the role choices it offers, and the record
// it saves. Only an administrator (or anyone while no staff user exists) adds users,
// edits others, picks roles, sets others' passwords and opens the role editor; others
// edit only themselves and keep their role. The order-taker edition edits its own user
// with the waiter role alone.
struct UserEditorContext {
    bool waiterEdition = false;
    bool staffExists = false;               // "user_db" holds a user
    std::optional<User> active;             // the logged-in user
    std::optional<User> edited;             // none for a new user
    std::optional<QList<QVariantMap>> roles; // the shop record's roles
};

// What the editor's form holds when it is saved.
struct UserForm {
    QString name;
    QString userName;
    QString email;
    QString phone; // as typed
    QString description;
    QString userType;
    std::optional<QString> newPassword; // set through the set-password panel in this edit
    std::optional<QString> image;       // the kept picture's path
};

namespace UserEditorRules {

bool isAdministrator(const std::optional<User> &user);

// The active user may manage every staff user: an administrator, or anyone while no
// staff user exists (the first account).
bool managesStaff(const UserEditorContext &ctx);

// Whether the editor may be opened for ctx.edited (or a new user).
bool mayOpen(const UserEditorContext &ctx);
bool mayPickRole(const UserEditorContext &ctx);
bool maySetPassword(const UserEditorContext &ctx);
bool mayOpenRoleEditor(const UserEditorContext &ctx);
// The delete button: an existing user who is not the administrator, for a manager.
bool showsDelete(const UserEditorContext &ctx);

// The roles offered, in order.
QStringList roleChoices(const UserEditorContext &ctx);
// A role as a person reads it: the Persian label of a built-in key, and the order-taker's
// role, which user records, the shop's roles and order-takers store without its
// non-joiner ("سفارشگیر"), written with it. What is stored and compared stays as it is.
QString shownRole(const QString &type);
QStringList shownRoles(const QStringList &types);
// The role shown at first: the edited user's, or the first choice.
QString initialRole(const UserEditorContext &ctx);

// The message under the phone field, or none when the phone is usable.
std::optional<QString> phoneError(const QString &typed);

// A refusal of the whole save, shown to the user; none when it may be saved.
std::optional<QString> saveError(const UserEditorContext &ctx, const UserForm &form);

// The record to store: the stored one (`stored`, when editing) with the form's fields,
// so that fields the form does not show are kept. The password is hashed from the new
// one when set; otherwise the stored hash is kept. `now` stamps the dates.
User build(const UserEditorContext &ctx, const std::optional<User> &stored, const UserForm &form,
           const DateTime &now, const QString &newId,
           int iterations = User::defaultPasswordIterations);

inline constexpr const char *adminPasswordMessage = "برای ادمین رمز ورود ضروری است";

} // namespace UserEditorRules
