#include "constants/user_messages.h"

#include <QTextStream>

namespace UserMessages {

namespace {
SnackSink &sink()
{
    static SnackSink s;
    return s;
}
} // namespace

void setSnackSink(SnackSink s) { sink() = std::move(s); }

void showSnack(QObject *context, const QString &message, SnackType type)
{
    if (sink())
        sink()(context, message, type);
    else
        QTextStream(stdout) << enumText(type) << ": " << message << Qt::endl;
}

} // namespace UserMessages
