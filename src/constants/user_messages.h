#pragma once

#include <QString>

#include <functional>

#include "constants/enums.h"

class QObject;

// How code without widgets shows a short message to the user. The window installs a
// sink at start (the snack bar); without one, messages are printed to the console.
namespace UserMessages {

using SnackSink = std::function<void(QObject *context, const QString &message, SnackType type)>;

void setSnackSink(SnackSink sink);
void showSnack(QObject *context, const QString &message, SnackType type = SnackType::normal);

} // namespace UserMessages
