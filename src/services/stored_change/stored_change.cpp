#include "services/stored_change/stored_change.h"

#include <utility>

#include "constants/utils.h"

namespace {

using Key = std::pair<QString, QString>; // name, note

struct Counted {
    Key key;
    double before = 0;
    double after = 0;
};

QString lineName(const Key &key)
{
    const QString name = key.first.trimmed().isEmpty() ? QStringLiteral("بی‌نام") : key.first.trimmed();
    const QString note = key.second.trimmed();
    return note.isEmpty() ? name : name + QStringLiteral(" («") + note + QStringLiteral("»)");
}

void add(QList<Counted> &counts, const StoredChange::Line &line, bool after)
{
    const Key key{line.name.trimmed(), line.note.trimmed()};
    for (Counted &c : counts)
        if (c.key == key) {
            (after ? c.after : c.before) += line.quantity;
            return;
        }
    Counted c;
    c.key = key;
    (after ? c.after : c.before) = line.quantity;
    counts.append(c);
}

} // namespace

QStringList StoredChange::describe(const QList<Line> &before, const QList<Line> &after, const QList<Field> &fields)
{
    QList<Counted> counts;
    for (const Line &l : before)
        add(counts, l, false);
    for (const Line &l : after)
        add(counts, l, true);
    QStringList out;
    for (const Counted &c : counts) {
        if (c.before == c.after)
            continue;
        const QString name = lineName(c.key);
        if (c.before == 0)
            out << QStringLiteral("افزوده شد: ") + name + QStringLiteral(" × ") + utils::showNumber(c.after);
        else if (c.after == 0)
            out << QStringLiteral("برداشته شد: ") + name + QStringLiteral(" × ") + utils::showNumber(c.before);
        else
            out << name + QStringLiteral(": تعداد از ") + utils::showNumber(c.before) + QStringLiteral(" به ") +
                       utils::showNumber(c.after);
    }
    for (const Field &f : fields)
        if (f.before != f.after)
            out << f.label + QStringLiteral(": از ") + (f.before.isEmpty() ? QStringLiteral("—") : f.before) +
                       QStringLiteral(" به ") + (f.after.isEmpty() ? QStringLiteral("—") : f.after);
    return out;
}
