#pragma once

#include <QString>

#include <functional>

#include "constants/enums.h"

class QObject;

// News of a kind (what it tells: "confirmed", "refused: <reason>"): the newest of a kind
// replaces the one of its kind still shown or waiting to show. The window installs the
// sink; setting a snack sink (UserMessages) clears it, and without one the news is shown
// as a snack.
namespace UserMessages {

using NoticeSink = std::function<void(QObject *context, const QString &kind, const QString &message, SnackType type)>;

void setNoticeSink(NoticeSink sink);
void showNotice(QObject *context, const QString &kind, const QString &message, SnackType type = SnackType::normal);

} // namespace UserMessages
