#pragma once

// The log of the LAN link as a list model: one row per envelope, in the order given
// (the screens pass it newest first). Each row reads "device — message" over the Jalali
// date and time in Persian digits; the server's own rows are told apart by ServerRole.

#include <QAbstractListModel>
#include <QList>

#include "models/server_models/pack.h"

class PackLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { ServerRole = Qt::UserRole + 1, DeviceRole, MessageRole, DateRole };
    using QAbstractListModel::QAbstractListModel;

    void setPacks(const QList<Pack> &packs);
    const QList<Pack> &packs() const { return packs_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The device name a row shows: the envelope's, or "دستگاه گارسون" without one.
    static QString deviceText(const Pack &pack);
    // The date with hours, minutes and seconds, Jalali, Persian digits.
    static QString dateText(const Pack &pack);

private:
    QList<Pack> packs_;
};
