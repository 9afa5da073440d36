#pragma once

// The log of the LAN link: one line per envelope sent or received, with the moment the
// line entered the log (envelopes such as the server's own keep an old date of their own)
// and, for an order the server refused, the reason. PackLogModel shows the lines as a
// list (the screens pass them newest first): "device — message", a refusal mark, and the
// line's Jalali date and time in Persian digits; the server's own rows are told apart by
// ServerRole and refused orders by RefusedRole.

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include "models/server_models/pack.h"

// A line keeps what the log shows of its envelope, not its payload: its texts are cut at
// maxText characters (a real one is a line), so what a device sends never makes the log
// of a long run heavy. A log keeps its last maxLines lines.
struct LanLogLine {
    static constexpr qsizetype maxText = 1000;
    static constexpr qsizetype maxLines = 5000;

    Pack pack;       // without its object
    QDateTime at;    // when the line entered the log
    QString refusal; // why the server refused this order; empty otherwise

    static LanLogLine now(const Pack &pack, const QString &refusal = QString());
    // Appends the line to the log, dropping the oldest beyond maxLines.
    static void append(QList<LanLogLine> &log, LanLogLine line);
    bool refused() const { return !refusal.isEmpty(); }
};

class PackLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { ServerRole = Qt::UserRole + 1, DeviceRole, MessageRole, DateRole, RefusedRole };
    using QAbstractListModel::QAbstractListModel;

    // Colours for a dark list (the server page) or a light one.
    void setDarkBackground(bool dark) { dark_ = dark; }
    void setLines(const QList<LanLogLine> &lines);
    const QList<LanLogLine> &lines() const { return lines_; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The device name a row shows: the envelope's, or "دستگاه گارسون" without one.
    static QString deviceText(const Pack &pack);
    // The line's moment with hours, minutes and seconds, Jalali, Persian digits.
    static QString dateText(const LanLogLine &line);
    // A message as a row shows it: the server's confirmation "سفارش 9دریافت شد" reads
    // "سفارش ۹ دریافت شد"; any other text as it came.
    static QString readable(const QString &message);
    // The message a row shows, with "رد شد: <reason>" after a refused order's.
    static QString messageText(const LanLogLine &line);

    // The lines newest first; with a filter, only those whose device or message holds it
    // (case-insensitive, blanks around the filter ignored).
    static QList<LanLogLine> shown(const QList<LanLogLine> &log, const QString &filter = QString());

private:
    QList<LanLogLine> lines_;
    bool dark_ = false;
};
