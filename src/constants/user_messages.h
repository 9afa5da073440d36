#pragma once

#include <QString>

#include <functional>

#include "constants/enums.h"

class QObject;

// How code without widgets shows a short message to the user. The window installs a
// sink at start (the snack bar); without one, messages are printed to the console.
namespace UserMessages {

using SnackSink = std::function<void(QObject *context, const QString &message, SnackType type)>;
// A sink that also shows the detail under the message: for a failure, its cause and the
// way out (ErrorReasons). The window installs one. Setting either sink replaces the
// other.
using DetailedSnackSink =
    std::function<void(QObject *context, const QString &message, const QString &detail, SnackType type)>;

void setSnackSink(SnackSink sink);
void setDetailedSnackSink(DetailedSnackSink sink);
// Without a detailed sink, the plain one gets the message alone.
void showSnack(QObject *context, const QString &message, SnackType type = SnackType::normal,
               const QString &detail = QString());

} // namespace UserMessages
