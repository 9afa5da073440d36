#pragma once

#include <QString>

#include <optional>

#include "models/user.h"
#include "screens/user_screen/services/user_editor_rules.h"

// The active staff user and the remembered login (the shop record's remembered user,
// kept without credential). The active user is always taken from "user_db" by its id,
// so a renamed user or a changed role counts at once.
namespace StaffSession {

// The stored staff user of this id, or none.
std::optional<User> storedUser(const QString &userId);

// At start: the remembered user is replaced by the stored one; a remembered user that
// was deleted is forgotten (in the main program) and nobody is logged in.
void refreshRemembered();

// Logs the user in and remembers (or forgets) the login in the shop record. Throws when
// the shop record cannot be written; the user is then not logged in.
void logIn(const User &user, bool remember);

// Forgets the remembered login when it is this user's (a deleted user). Throws when the
// shop record cannot be written.
void forget(const QString &userId);

// The user editor's context now: the edition, whether staff exist, the active user,
// the stored roles and the edited user (taken afresh from "user_db" when stored).
UserEditorContext editorContext(const std::optional<User> &edited);

// Opens the user editor for a user (none: a new one) when the permission check and the
// editor's rules allow it; otherwise shows the access-denied dialog. True when opened.
bool openUserEditor(QObject *context, const std::optional<User> &user);

} // namespace StaffSession
