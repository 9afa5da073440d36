#pragma once

#include <QString>

#include <functional>

class QObject;

// The permission check that every guarded screen and deletion passes.
namespace UserTools {

// Whether the active user may open this route or perform this action. Reads the roles
// from the shop record, the active user from the user state and whether staff users
// exist from "user_db". A denial with `show` opens the access-denied dialog over the
// current screen (without waiting for it).
bool userPermission(QObject *context, const QString &permissionId, bool show = true);

// Whether the active user may make program-wide changes (switch the edition): an
// administrator, or anyone while no staff user exists. A refusal with `show` opens the
// access-denied dialog.
bool managesProgram(QObject *context, bool show = true);

// Shows the access-denied dialog over the current screen, for refusals decided elsewhere
// (the staff editor's own rules).
void showDenial(QObject *context);

// How a denial is shown; the window installs the access-denied dialog.
using DenialPresenter = std::function<void(QObject *context)>;
void setDenialPresenter(DenialPresenter presenter);

} // namespace UserTools
