/*
 * Corrects raw ware stock after a restore by keeping two sums of moves by ware id and writing the
 * outcome as one batch. Before each batch is stored, writing() compares every order or bill copy
 * with the one it replaces and adds the difference to m_storeCopies, while leftOut() only
 * remembers what a skipped record moves. finish() turns those, and stored records the archive does
 * not hold, into m_archiveCopies. Which sum a ware takes depends on whether its own copy was
 * written, which is settled only after the last batch, so finish() comes last.
 */
#include "screens/backup_screen/services/stock_agreement.h"

#include "screens/backup_screen/services/change_dates.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/yurn_boxes.h"

namespace {

// What a record moves the wares' stock by.
QHash<QString, double> movesOf(const Order &r)
{
    // Consumption counts what is used as positive, so it is negated: an order using 0.2 of a ware
    // moves its stock by -0.2.
    QHash<QString, double> moves = OrderTools::consumption(r.items);
    for (double &v : moves)
        v = -v;
    return moves;
}
QHash<QString, double> movesOf(const Bill &r) { return BillTools::effectOf(r).delta; }

// When the record was made (its order or bill date), in milliseconds.
qint64 madeAt(const Order &r) { return DateTimes::micros(r.orderDate) / 1000; }
qint64 madeAt(const Bill &r) { return DateTimes::micros(r.billDate) / 1000; }

// The same version: both carry the same change date.
bool sameVersion(std::optional<qint64> a, std::optional<qint64> b) { return a && b && *a == *b; }

} // namespace

void StockAgreement::add(Moves &to, const Moves &moves, double sign)
{
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        if (it.value() != 0)
            to[it.key()] += sign * it.value();
}

// The id also joins the archive's ids, so that addBeyond does not count the stored record a second
// time as one the archive lacks.
void StockAgreement::leftOut(const Order &r)
{
    m_archiveOrders.insert(r.orderId);
    m_leftOutOrders.insert(r.orderId, {movesOf(r), ChangeDates::of(r)});
}

void StockAgreement::leftOut(const Bill &r)
{
    m_archiveBills.insert(r.billId);
    m_leftOutBills.insert(r.billId, {movesOf(r), ChangeDates::of(r)});
}

// Must run before the entries are stored, since box.get has to return the record being replaced.
// If the copy moves milk by -0.3 and the stored one by -0.2, the sum gets -0.1; with none stored
// it gets the full -0.3.
template <class R>
void StockAgreement::writingMoves(const yurn::Box<R> &box,
                                  const std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> &entries,
                                  QSet<QString> &held)
{
    for (const auto &[key, copy] : entries) {
        held.insert(QString::fromStdString(key.toString()));
        // A missing change date on either side never counts as the same version, so both records
        // are then compared by their moves.
        if (sameVersion(ChangeDates::stored(box, key), ChangeDates::of(*copy)))
            continue;
        add(m_storeCopies, movesOf(*copy), 1);
        if (const std::shared_ptr<R> stored = box.get(key))
            add(m_storeCopies, movesOf(*stored), -1);
    }
}

void StockAgreement::writing(const yurn::Box<Order> &box,
                             const std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> &entries)
{
    writingMoves(box, entries, m_archiveOrders);
}

void StockAgreement::writing(const yurn::Box<Bill> &box,
                             const std::vector<std::pair<yurn::Key, std::shared_ptr<Bill>>> &entries)
{
    writingMoves(box, entries, m_archiveBills);
}

void StockAgreement::writing(const yurn::Box<RawWare> &,
                             const std::vector<std::pair<yurn::Key, std::shared_ptr<RawWare>>> &entries)
{
    for (const auto &entry : entries)
        m_writtenWares.insert(entry.second->wareId);
}

namespace {

// Moves `to` by what the stored records move beyond the archive's copies left out, and by
// what every stored record the archive does not hold moves (`others`), or, without `others`,
// each of those made after `madeAfter` (read only where changed after it).
template <class R>
void addBeyond(const yurn::Box<R> &box, const QHash<QString, StockAgreement::LeftOut> &left,
               const QSet<QString> &held, bool others, std::optional<qint64> madeAfter, QHash<QString, double> &to)
{
    const auto add = [&to](const QHash<QString, double> &moves, double sign) { StockAgreement::add(to, moves, sign); };
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        const QByteArray id = it.key().toUtf8();
        // The limit is in UTF-8 bytes, not characters, and is checked before a key is made.
        if (id.isEmpty() || id.size() > 255)
            continue;
        const yurn::Key key(id.toStdString());
        if (sameVersion(ChangeDates::stored(box, key), it->date))
            continue;
        // The written ware's stock already includes this archive record, so its move is taken out
        // and the stored one's put in: -0.3 archived and -0.2 stored give +0.1, and with none
        // stored the whole 0.3 comes back.
        add(it->moves, -1);
        if (const std::shared_ptr<R> stored = box.get(key))
            add(movesOf(*stored), 1);
    }
    if (!others && !madeAfter)
        return;
    for (const yurn::Key &key : box.keys()) {
        if (held.contains(QString::fromStdString(key.toString())))
            continue;
        // Here madeAfter is set, as the return above ensures. The change date spares reading older
        // records; one without a date is passed over, and an old order merely edited later is
        // dropped by the madeAt test below.
        if (!others) {
            const std::optional<qint64> changed = ChangeDates::stored(box, key);
            if (!changed || *changed <= *madeAfter)
                continue;
        }
        if (const std::shared_ptr<R> stored = box.get(key))
            if (others || madeAt(*stored) > *madeAfter)
                add(movesOf(*stored), 1);
    }
}

} // namespace

// Call once: the sums are not cleared, so a second call would move the stock again.
void StockAgreement::finish()
{
    if (!m_sawWares)
        return;
    // m_archiveCopies only concerns wares that were written, so without them the stored orders and
    // bills need not be read.
    if (!m_writtenWares.isEmpty()) {
        addBeyond(YurnBoxes::getOrders(), m_leftOutOrders, m_archiveOrders, m_whole, m_madeAfter, m_archiveCopies);
        addBeyond(YurnBoxes::getBills(), m_leftOutBills, m_archiveBills, m_whole, m_madeAfter, m_archiveCopies);
    }
    // Each ware takes from one sum only, so the second loop never overwrites an entry of the
    // first.
    Moves delta;
    for (auto it = m_storeCopies.cbegin(); it != m_storeCopies.cend(); ++it)
        if (!m_writtenWares.contains(it.key()) && it.value() != 0)
            delta.insert(it.key(), it.value());
    for (auto it = m_archiveCopies.cbegin(); it != m_archiveCopies.cend(); ++it)
        if (m_writtenWares.contains(it.key()) && it.value() != 0)
            delta.insert(it.key(), it.value());
    if (delta.isEmpty())
        return;
    yurn::Box<RawWare> wares = YurnBoxes::getRawWare();
    std::vector<std::pair<yurn::Key, std::shared_ptr<RawWare>>> moved;
    for (const OrderTools::WareChange &change : OrderTools::applyDelta(delta)) {
        if (change.after == change.before)
            continue;
        const yurn::Key key(change.wareId.toUtf8().toStdString());
        const std::shared_ptr<RawWare> stored = wares.get(key);
        if (!stored)
            continue;
        // Changes a copy, leaving the object the box handed out untouched; all fields but the
        // quantity stay as read.
        auto ware = std::make_shared<RawWare>(*stored);
        ware->quantity = change.after;
        moved.emplace_back(key, std::move(ware));
    }
    if (!moved.empty())
        wares.putAll(moved);
}
