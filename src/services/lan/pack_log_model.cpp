#include "services/lan/pack_log_model.h"

#include <QColor>
#include <QRegularExpression>

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "constants/utils.h"

namespace {
std::optional<QString> clipped(const std::optional<QString> &text)
{
    if (!text || text->size() <= LanLogLine::maxText)
        return text;
    return text->left(LanLogLine::maxText) + QStringLiteral("…");
}
} // namespace

LanLogLine LanLogLine::now(const Pack &pack, const QString &refusal)
{
    Pack kept;
    kept.type = clipped(pack.type);
    kept.message = clipped(pack.message);
    kept.device = clipped(pack.device);
    kept.date = pack.date;
    kept.packId = *clipped(pack.packId);
    return LanLogLine{kept, Clock::now(), refusal};
}

void LanLogLine::append(QList<LanLogLine> &log, LanLogLine line)
{
    if (log.size() >= maxLines)
        log.remove(0, log.size() - maxLines + 1);
    log.append(std::move(line));
}

void PackLogModel::setLines(const QList<LanLogLine> &lines)
{
    beginResetModel();
    lines_ = lines;
    endResetModel();
}

int PackLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(lines_.size()); }

QString PackLogModel::deviceText(const Pack &pack)
{
    return pack.device && !pack.device->isEmpty() ? *pack.device : QStringLiteral("دستگاه گارسون");
}

QString PackLogModel::dateText(const LanLogLine &line)
{
    const QDateTime d = line.at;
    return utils::toPersianDigits(JalaliTools::formatDigits(d.date()) + QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss")));
}

QString PackLogModel::readable(const QString &message)
{
    // The confirmation's wire text runs the number into its words ("سفارش 9دریافت شد").
    static const QRegularExpression confirmation(QStringLiteral("^سفارش (\\d+)دریافت شد$"));
    const QRegularExpressionMatch m = confirmation.match(message);
    if (!m.hasMatch())
        return message;
    return QStringLiteral("سفارش ") + utils::toPersianDigits(m.captured(1)) + QStringLiteral(" دریافت شد");
}

QString PackLogModel::messageText(const LanLogLine &line)
{
    const QString message = readable(line.pack.message.value_or(QString()));
    if (!line.refused())
        return message;
    return message + QStringLiteral("  ✕ رد شد: ") + line.refusal;
}

QList<LanLogLine> PackLogModel::shown(const QList<LanLogLine> &log, const QString &filter)
{
    const QString f = filter.trimmed().toLower();
    QList<LanLogLine> out;
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        if (!f.isEmpty() && !it->pack.device.value_or(QString()).toLower().contains(f) && !messageText(*it).toLower().contains(f)
            && !it->pack.message.value_or(QString()).toLower().contains(f))
            continue;
        out.append(*it);
    }
    return out;
}

QVariant PackLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    const LanLogLine &line = lines_.at(index.row());
    const Pack &p = line.pack;
    const bool server = p.device == QStringLiteral("Server");
    switch (role) {
    case Qt::DisplayRole:
        return deviceText(p) + QStringLiteral(" — ") + messageText(line) + QLatin1Char('\n') + dateText(line);
    case Qt::ForegroundRole:
        if (line.refused())
            return dark_ ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28);
        if (server)
            return dark_ ? QColor(0x90, 0xCA, 0xF9) : QColor(0x15, 0x65, 0xC0);
        return dark_ ? QColor(0xA5, 0xD6, 0xA7) : QColor(0x2E, 0x7D, 0x32);
    case ServerRole:
        return server;
    case DeviceRole:
        return deviceText(p);
    case MessageRole:
        return messageText(line);
    case DateRole:
        return dateText(line);
    case RefusedRole:
        return line.refused();
    default:
        return {};
    }
}
