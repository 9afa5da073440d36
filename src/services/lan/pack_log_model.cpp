#include "services/lan/pack_log_model.h"

#include <QColor>

#include "common/time/jalali_tools.h"
#include "constants/utils.h"

void PackLogModel::setPacks(const QList<Pack> &packs)
{
    beginResetModel();
    packs_ = packs;
    endResetModel();
}

int PackLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(packs_.size()); }

QString PackLogModel::deviceText(const Pack &pack)
{
    return pack.device && !pack.device->isEmpty() ? *pack.device : QStringLiteral("دستگاه گارسون");
}

QString PackLogModel::dateText(const Pack &pack)
{
    const QDateTime d = DateTimes::toQDateTime(pack.date);
    return utils::toPersianDigits(JalaliTools::formatDigits(d.date()) + QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss")));
}

QVariant PackLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= packs_.size())
        return {};
    const Pack &p = packs_.at(index.row());
    const bool server = p.device == QStringLiteral("Server");
    switch (role) {
    case Qt::DisplayRole:
        return deviceText(p) + QStringLiteral(" — ") + p.message.value_or(QString()) + QLatin1Char('\n') + dateText(p);
    case Qt::ForegroundRole:
        return server ? QColor(0x1E, 0x88, 0xE5) : QColor(0x2E, 0x7D, 0x32);
    case ServerRole:
        return server;
    case DeviceRole:
        return deviceText(p);
    case MessageRole:
        return p.message.value_or(QString());
    case DateRole:
        return dateText(p);
    default:
        return {};
    }
}
