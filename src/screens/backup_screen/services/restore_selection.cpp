#include "screens/backup_screen/services/restore_selection.h"

#include "common/time/clock.h"
#include "screens/backup_screen/services/change_dates.h"
#include "common/time/jalali_tools.h"
#include "constants/utils.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/freed_pages.h"
#include "services/yurn_boxes.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace {

using Parts = RestoreSelection::Rows::Parts;

QString withTime(const std::optional<DateTime> &d)
{
    return d ? JalaliTools::formatDateTime(DateTimes::toQDateTime(*d).toLocalTime()) : QString();
}

std::optional<QDateTime> q(const std::optional<DateTime> &d)
{
    return d ? std::optional<QDateTime>(DateTimes::toQDateTime(*d)) : std::nullopt;
}

QString money(double v) { return utils::addSeparator(v); }

QString number(qint64 n) { return utils::toPersianDigits(QString::number(n)); }

// What each kind's row is made from. The dates: the one the lines show, then the one
// "only newer" compares.
Parts partsOf(const RawWare &r)
{
    return {r.wareId, r.wareName, {}, 0, r.cost, r.modifiedDate, r.modifiedDate, ChangeDates::stockOf(r)};
}
Parts partsOf(const Item &r)
{
    return {r.itemId, r.itemName, {}, 0, r.sale, r.modifiedDate, r.modifiedDate, ChangeDates::stockOf(r)};
}
Parts partsOf(const User &r)
{
    QStringList phones{r.phone.value_or(QString())};
    phones += r.phoneNumbers.value_or(QStringList());
    return {r.userId, r.fullName(), utils::showPhones(phones), 0, 0, r.modifiedDate, r.modifiedDate};
}
// A bill and an order show what is owed of them, as their lists and details read it.
Parts partsOf(const Bill &r) { return {r.billId, {}, {}, r.billNumber.value_or(0), r.owed(), r.modifiedDate, r.modifiedDate}; }
Parts partsOf(const Order &r)
{
    return {r.orderId, {}, {}, r.billNumber.value_or(0), OrderTools::owed(r.payable(), r.paymentSum()), r.modifiedDate,
            r.modifiedDate};
}
Parts partsOf(const Payment &r) { return {r.paymentId, r.method.value_or(QString()), {}, 0, r.amount, r.deliveryDate, r.chequeDate}; }
Parts partsOf(const Note &r)
{
    return {r.noteId.value_or(QString()), r.title, r.subTitle, 0, 0, r.registrationDate, r.registrationDate};
}

// The stored record's date that "only newer" compares, when a record of the id is stored.
template <class R>
std::optional<std::optional<QDateTime>> storedDate(yurn::Box<R> box, const QString &id)
{
    if (id.isEmpty() || id.toUtf8().size() > 255)
        return std::nullopt;
    const auto r = box.get(id.toStdString());
    if (!r)
        return std::nullopt;
    return q(partsOf(*r).compared);
}

std::optional<std::optional<QDateTime>> storedDateOf(RestoreSelection::Kind kind, const QString &id)
{
    switch (kind) {
    case RestoreSelection::wares: return storedDate(YurnBoxes::getRawWare(), id);
    case RestoreSelection::items: return storedDate(YurnBoxes::getItem(), id);
    case RestoreSelection::customers: return storedDate(YurnBoxes::getCustomers(), id);
    case RestoreSelection::bills: return storedDate(YurnBoxes::getBills(), id);
    case RestoreSelection::orders: return storedDate(YurnBoxes::getOrders(), id);
    case RestoreSelection::expenses: return storedDate(YurnBoxes::getExpenses(), id);
    case RestoreSelection::notes: return storedDate(YurnBoxes::getNotes(), id);
    }
    return std::nullopt;
}

// Whether a record of the id is stored (decodes nothing).
bool isStored(RestoreSelection::Kind kind, QStringView id)
{
    const QByteArray key = id.toUtf8();
    if (key.isEmpty() || key.size() > 255)
        return false;
    const std::string k = key.toStdString();
    switch (kind) {
    case RestoreSelection::wares: return YurnBoxes::getRawWare().containsKey(k);
    case RestoreSelection::items: return YurnBoxes::getItem().containsKey(k);
    case RestoreSelection::customers: return YurnBoxes::getCustomers().containsKey(k);
    case RestoreSelection::bills: return YurnBoxes::getBills().containsKey(k);
    case RestoreSelection::orders: return YurnBoxes::getOrders().containsKey(k);
    case RestoreSelection::expenses: return YurnBoxes::getExpenses().containsKey(k);
    case RestoreSelection::notes: return YurnBoxes::getNotes().containsKey(k);
    }
    return false;
}

// The change date of the record of the id stored in the kind's box, and whether one is
// stored; kinds without change dates give none.
std::optional<qint64> storedChange(RestoreSelection::Kind kind, const yurn::Key &key)
{
    switch (kind) {
    case RestoreSelection::wares: return ChangeDates::stored(YurnBoxes::getRawWare(), key);
    case RestoreSelection::items: return ChangeDates::stored(YurnBoxes::getItem(), key);
    case RestoreSelection::customers: return ChangeDates::stored(YurnBoxes::getCustomers(), key);
    case RestoreSelection::bills: return ChangeDates::stored(YurnBoxes::getBills(), key);
    case RestoreSelection::orders: return ChangeDates::stored(YurnBoxes::getOrders(), key);
    case RestoreSelection::expenses:
    case RestoreSelection::notes: break;
    }
    return std::nullopt;
}

// The stock of the record of the id stored in the kind's box; none for kinds without one.
std::optional<double> storedStock(RestoreSelection::Kind kind, const yurn::Key &key)
{
    switch (kind) {
    case RestoreSelection::wares: return ChangeDates::storedStock(YurnBoxes::getRawWare(), key);
    case RestoreSelection::items: return ChangeDates::storedStock(YurnBoxes::getItem(), key);
    case RestoreSelection::customers:
    case RestoreSelection::bills:
    case RestoreSelection::orders:
    case RestoreSelection::expenses:
    case RestoreSelection::notes: break;
    }
    return std::nullopt;
}

// Whether the kind's records carry a change date: its rows' compared date is then that.
bool hasChangeDates(RestoreSelection::Kind kind)
{
    return kind != RestoreSelection::expenses && kind != RestoreSelection::notes;
}

// The letter the kind goes by in the store's marks (ChangeDates::markKind).
char markKind(RestoreSelection::Kind kind)
{
    switch (kind) {
    case RestoreSelection::wares: return StoreMarks::wareKind;
    case RestoreSelection::items: return StoreMarks::itemKind;
    case RestoreSelection::customers: return StoreMarks::customerKind;
    case RestoreSelection::bills: return StoreMarks::billKind;
    case RestoreSelection::orders: return StoreMarks::orderKind;
    case RestoreSelection::expenses:
    case RestoreSelection::notes: break;
    }
    return 0;
}

template <class R>
void appendRows(RestoreSelection::Rows &to, const QList<R> &list)
{
    for (const R &r : list)
        to.add(partsOf(r));
}

} // namespace

QString RestoreSelection::tabTitle(Kind kind)
{
    switch (kind) {
    case wares: return QStringLiteral("کالاها");
    case items: return QStringLiteral("آیتم‌ها");
    case customers: return QStringLiteral("مشتری‌ها");
    case bills: return QStringLiteral("فاکتورها");
    case orders: return QStringLiteral("سفارشات");
    case expenses: return QStringLiteral("متفرقه");
    case notes: return QStringLiteral("یادداشت‌ها");
    }
    return QString();
}

QString RestoreSelection::kindLabel(Kind kind)
{
    switch (kind) {
    case wares: return QStringLiteral("کالاها");
    case items: return QStringLiteral("آیتم‌ها");
    case customers: return QStringLiteral("مشتری‌ها");
    case bills: return QStringLiteral("فاکتورها");
    case orders: return QStringLiteral("سفارشات");
    case expenses: return QStringLiteral("متفرقه");
    case notes: return QStringLiteral("یادداشت‌ها");
    }
    return QString();
}

// ------------------------------------------------------------------------------ rows

void RestoreSelection::Rows::add(const Parts &p)
{
    Entry e;
    e.at = m_texts.size();
    e.idLength = quint32(p.id.size());
    e.text1Length = quint32(p.text1.size());
    e.text2Length = quint32(p.text2.size());
    m_texts += p.id;
    m_texts += p.text1;
    m_texts += p.text2;
    e.number = p.number;
    e.amount = p.amount;
    if (p.shown) {
        e.hasShown = true;
        e.shownMicros = DateTimes::micros(*p.shown);
        e.shownUtc = DateTimes::isUtc(*p.shown);
    }
    if (p.compared) {
        e.hasCompared = true;
        e.comparedMicros = DateTimes::micros(*p.compared);
        e.comparedUtc = DateTimes::isUtc(*p.compared);
    }
    if (p.stock) {
        e.hasStock = true;
        e.stock = *p.stock;
    }
    m_entries.push_back(e);
}

void RestoreSelection::Rows::squeeze()
{
    m_texts.squeeze();
    m_entries.shrink_to_fit();
}

QStringView RestoreSelection::Rows::id(qsizetype i) const
{
    const Entry &e = m_entries[std::size_t(i)];
    return QStringView(m_texts).mid(e.at, e.idLength);
}

qsizetype RestoreSelection::Rows::indexOf(QStringView id) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (this->id(i) == id)
            return i;
    return -1;
}

std::optional<QDateTime> RestoreSelection::Rows::date(qsizetype i) const
{
    const Entry &e = m_entries[std::size_t(i)];
    if (!e.hasCompared)
        return std::nullopt;
    return DateTimes::toQDateTime(DateTimes::fromMicros(e.comparedMicros, e.comparedUtc));
}

RestoreSelection::Row RestoreSelection::Rows::at(qsizetype i) const
{
    const Entry &e = m_entries[std::size_t(i)];
    const QString text1 = text(e.at + e.idLength, e.text1Length);
    const QString text2 = text(e.at + e.idLength + e.text1Length, e.text2Length);
    const std::optional<DateTime> shown =
        e.hasShown ? std::optional<DateTime>(DateTimes::fromMicros(e.shownMicros, e.shownUtc)) : std::nullopt;
    Row row;
    row.id = id(i).toString();
    row.date = date(i);
    row.exists = e.exists;
    row.newer = e.newer;
    switch (m_kind) {
    case wares:
    case items:
        row.title = text1;
        row.line1 = QStringLiteral("قیمت: ") + money(e.amount);
        row.line2 = QStringLiteral("آخرین ویرایش: ") + withTime(shown);
        break;
    case customers:
        row.title = text1;
        row.line1 = QStringLiteral("تلفن: ") + text2;
        row.line2 = QStringLiteral("آخرین ویرایش: ") + withTime(shown);
        break;
    case bills:
        row.title = QStringLiteral("فاکتور ") + number(e.number);
        row.line1 = QStringLiteral("تاریخ: ")
                    + (shown ? JalaliTools::formatWords(DateTimes::toQDateTime(*shown).toLocalTime().date()) : QString());
        row.line2 = QStringLiteral("مبلغ: ") + money(e.amount);
        break;
    case orders:
        row.title = QStringLiteral("شماره سفارش ") + number(e.number);
        row.line1 = QStringLiteral("تاریخ: ") + withTime(shown);
        row.line2 = QStringLiteral("مبلغ : ") + money(e.amount);
        break;
    case expenses:
        row.title = QStringLiteral("نحوه پرداخت:") + text1;
        row.line1 = QStringLiteral("تاریخ: ") + withTime(shown);
        row.line2 = QStringLiteral("مبلغ: ") + money(e.amount);
        break;
    case notes:
        row.title = text1;
        row.line1 = text2;
        row.line2 = QStringLiteral("تاریخ ثبت: ") + withTime(shown);
        break;
    }
    return row;
}

// ------------------------------------------------------------------------------ selection

namespace {

RestoreSelection::Kind kindOf(BackupJsonReader::Section section)
{
    switch (section) {
    case BackupJsonReader::orders: return RestoreSelection::orders;
    case BackupJsonReader::bills: return RestoreSelection::bills;
    case BackupJsonReader::items: return RestoreSelection::items;
    case BackupJsonReader::wares: return RestoreSelection::wares;
    case BackupJsonReader::customers: return RestoreSelection::customers;
    case BackupJsonReader::notes: return RestoreSelection::notes;
    case BackupJsonReader::expenses: return RestoreSelection::expenses;
    case BackupJsonReader::sectionCount: break;
    }
    return RestoreSelection::wares;
}

} // namespace

std::shared_ptr<RestoreSelection::Preview> RestoreSelection::readPreview(const QString &path,
                                                                         const LoadBackupTools::Limits &limits,
                                                                         const ReadProgress &progress)
{
    auto preview = std::make_shared<Preview>();
    for (int k = 0; k < kindCount; ++k)
        preview->rows[k] = Rows(Kind(k));
    std::optional<Kind> reading;
    qint64 done = 0;
    qint64 total = 0;
    const auto read = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        if (progress)
            progress(reading, done, total);
    };
    const auto visit = [&](BackupJsonReader::Batch &b) {
        if (reading != kindOf(b.section)) {
            reading = kindOf(b.section);
            if (progress)
                progress(reading, done, total);
        }
        Rows &rows = preview->rows[kindOf(b.section)];
        preview->skipped += b.skipped;
        appendRows(rows, b.orders);
        appendRows(rows, b.bills);
        appendRows(rows, b.items);
        appendRows(rows, b.wares);
        appendRows(rows, b.customers);
        appendRows(rows, b.notes);
        appendRows(rows, b.expenses);
    };
    LoadBackupTools::ScanResult scanned = LoadBackupTools::scan(path, visit, limits, read);
    preview->ok = scanned.ok;
    preview->error = scanned.error;
    preview->detail = scanned.detail;
    preview->damage = scanned.damage;
    if (!scanned.ok) {
        for (int k = 0; k < kindCount; ++k)
            preview->rows[k] = Rows(Kind(k));
        return preview;
    }
    if (scanned.db) {
        // An unusual text, read whole: its container is held and its rows made from it.
        preview->held = std::move(scanned.db);
        preview->takenAt = LoadBackupTools::takenAtOf(path);
        preview->mark = LoadBackupTools::markOf(path);
        return preview;
    }
    for (Rows &rows : preview->rows)
        rows.squeeze();
    FreedPages::giveBack();
    preview->source = scanned.source;
    return preview;
}

void RestoreSelection::setPreview(Preview preview)
{
    if (preview.held) {
        setBackup(*preview.held, preview.takenAt, preview.mark);
        return;
    }
    clear();
    if (!preview.ok || !preview.source)
        return;
    m_source = preview.source;
    if (m_source->moves)
        m_moves = *m_source->moves;
    for (int k = 0; k < kindCount; ++k) {
        (*m_rows)[k] = std::move(preview.rows[k]);
        (*m_rows)[k].m_kind = Kind(k);
    }
    resetChoices();
    markStored();
}

void RestoreSelection::resetChoices()
{
    for (int k = 0; k < kindCount; ++k) {
        const Rows &rows = (*m_rows)[k];
        m_chosen[k].assign(std::size_t(rows.size()), true);
        // An id given twice shares one choice, kept at its first row.
        m_first[k].clear();
        QHash<QStringView, qint32> first;
        first.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto found = first.constFind(rows.id(i));
            if (found == first.constEnd()) {
                first.insert(rows.id(i), qint32(i));
                continue;
            }
            if (m_first[k].empty()) {
                m_first[k].resize(std::size_t(rows.size()));
                for (qsizetype j = 0; j < rows.size(); ++j)
                    m_first[k][std::size_t(j)] = qint32(j);
            }
            m_first[k][std::size_t(i)] = *found;
        }
    }
}

qsizetype RestoreSelection::firstOf(Kind kind, qsizetype row) const
{
    return m_first[kind].empty() ? row : qsizetype(m_first[kind][std::size_t(row)]);
}

LoadBackupTools::Choose RestoreSelection::chooser() const
{
    // The records come in the order of the rows: each is looked for at the row after the
    // one before it, and by its id only when it is not there.
    struct State {
        std::shared_ptr<const std::array<Rows, kindCount>> rows;
        std::array<std::vector<bool>, kindCount> chosen;
        std::array<qsizetype, kindCount> next{};
    };
    auto state = std::make_shared<State>();
    state->rows = m_rows;
    for (int k = 0; k < kindCount; ++k) {
        const qsizetype n = (*m_rows)[k].size();
        state->chosen[k].resize(std::size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            state->chosen[k][std::size_t(i)] = isChosenAt(Kind(k), i);
    }
    return [state](BackupJsonReader::Section section, const QString &id) {
        const Kind k = kindOf(section);
        const Rows &rows = (*state->rows)[k];
        qsizetype i = state->next[k];
        if (i >= rows.size() || rows.id(i) != id)
            i = rows.indexOf(id);
        if (i < 0)
            return false;
        state->next[k] = i + 1;
        return bool(state->chosen[k][std::size_t(i)]);
    };
}

void RestoreSelection::clear()
{
    m_backup.reset();
    m_moves.reset();
    m_source.reset();
    m_rows = std::make_shared<std::array<Rows, kindCount>>();
    for (int k = 0; k < kindCount; ++k) {
        (*m_rows)[k] = Rows(Kind(k));
        m_chosen[k].clear();
        m_first[k].clear();
    }
}

void RestoreSelection::setBackup(const DB &db, std::optional<qint64> takenAt,
                                 std::optional<StoreMarks::ArchiveMark> mark)
{
    clear();
    m_backup = db;
    m_moves.emplace();
    m_moves->setTakenAt(takenAt);
    m_moves->setMark(std::move(mark));
    m_moves->note(db);
    std::array<Rows, kindCount> &rows = *m_rows;
    appendRows(rows[wares], db.wares);
    appendRows(rows[items], db.items);
    appendRows(rows[customers], db.customers.value_or(QList<User>()));
    appendRows(rows[bills], db.bills);
    appendRows(rows[orders], db.orders);
    appendRows(rows[expenses], db.expenses.value_or(QList<Payment>()));
    appendRows(rows[notes], db.notes.value_or(QList<Note>()));
    resetChoices();
    markStored();
}

void RestoreSelection::markStored()
{
    if (m_moves)
        m_moves->readStore();
    for (int k = 0; k < kindCount; ++k) {
        Rows &rows = (*m_rows)[k];
        const bool dated = hasChangeDates(Kind(k));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            Rows::Entry &e = rows.m_entries[std::size_t(i)];
            e.exists = isStored(Kind(k), rows.id(i));
            e.newer = false;
            if (!e.exists)
                continue;
            const yurn::Key key(rows.id(i).toUtf8().toStdString());
            // Where the store's marks tell, they decide, whatever the dates say.
            if (m_moves && dated) {
                const std::optional<bool> byMarks = m_moves->lineage().changedSince(
                    markKind(Kind(k)), rows.id(i), storedChange(Kind(k), key), storedStock(Kind(k), key),
                    e.hasCompared ? std::optional<qint64>(e.comparedMicros / 1000) : std::nullopt,
                    e.hasStock ? std::optional<double>(e.stock) : std::nullopt);
                if (byMarks) {
                    e.newer = *byMarks;
                    continue;
                }
            }
            const bool byDate = dated && e.hasCompared;
            if (!byDate && !e.hasStock)
                continue;
            // The rows of a dated kind compare its change date; those of raw wares and items
            // their stock too.
            const std::optional<qint64> copyDate = byDate ? std::optional<qint64>(e.comparedMicros / 1000) : std::nullopt;
            const std::optional<qint64> storedDate = byDate ? storedChange(Kind(k), key) : std::nullopt;
            // A raw ware's stock that differs counts where the store moved it since the
            // backup (ChangeDates::StockMoves).
            const bool stockCounts = Kind(k) != wares || !m_moves || m_moves->movedInStore(rows.id(i).toString());
            e.newer = ChangeDates::changedSince(
                storedDate, e.hasStock && stockCounts ? storedStock(Kind(k), key) : std::nullopt, copyDate,
                e.hasStock && stockCounts ? std::optional<double>(e.stock) : std::nullopt);
        }
    }
}

std::optional<bool> RestoreSelection::wholeByItself(const QString &path) const
{
    return LoadBackupTools::wholeOf(path, m_moves ? m_moves->mark() : std::nullopt);
}

namespace {

// Whether a stored record the backup does not hold moves one of `wares`.
template <class R, class MovesOf>
bool movesAnyOf(const yurn::Box<R> &box, const RestoreSelection::Rows &held, const QSet<QString> &wares,
                MovesOf movesOf)
{
    QSet<QStringView> ids;
    ids.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i)
        ids.insert(held.id(i));
    for (const yurn::Key &key : box.keys()) {
        const QString id = QString::fromStdString(key.toString());
        if (ids.contains(id))
            continue;
        if (const std::shared_ptr<R> stored = box.get(key)) {
            const QHash<QString, double> moves = movesOf(*stored);
            for (auto it = moves.cbegin(); it != moves.cend(); ++it)
                if (it.value() != 0 && wares.contains(it.key()))
                    return true;
        }
    }
    return false;
}

} // namespace

bool RestoreSelection::stockDependsOnWhole(LoadBackupTools::NewerStored newer) const
{
    // The wares whose backup copies are written: the chosen ones, less, under "keep", those
    // whose stored copy was changed since.
    const Rows &wareRows = rows(wares);
    QSet<QString> written;
    for (qsizetype i = 0; i < wareRows.size(); ++i)
        if (firstOf(wares, i) == i && isChosenAt(wares, i)
            && (newer == LoadBackupTools::NewerStored::replace || !wareRows.newer(i)))
            written.insert(wareRows.id(i).toString());
    if (written.isEmpty())
        return false;
    return movesAnyOf(YurnBoxes::getOrders(), rows(orders), written,
                      [](const Order &o) { return OrderTools::consumption(o.items); })
           || movesAnyOf(YurnBoxes::getBills(), rows(bills), written,
                         [](const Bill &b) { return BillTools::effectOf(b).delta; });
}

RestoreSelection::WholeBeforeRestore RestoreSelection::wholeBeforeRestore(const QString &path,
                                                                         LoadBackupTools::NewerStored newer) const
{
    const std::optional<bool> told = wholeByItself(path);
    if (told)
        return {false, told};
    try {
        return {stockDependsOnWhole(newer), std::nullopt};
    } catch (const std::exception &) {
        return {true, std::nullopt}; // a store that cannot be read through is asked about
    }
}

int RestoreSelection::newerCount(Kind kind) const
{
    const Rows &rows = (*m_rows)[kind];
    int n = 0;
    for (qsizetype i = 0; i < rows.size(); ++i)
        n += rows.newer(i) ? 1 : 0;
    return n;
}

qint64 RestoreSelection::newerChosenCount(Kind kind) const
{
    const Rows &rows = (*m_rows)[kind];
    qint64 n = 0;
    for (qsizetype i = 0; i < rows.size(); ++i)
        n += rows.newer(i) && firstOf(kind, i) == i && isChosenAt(kind, i) ? 1 : 0;
    return n;
}

qint64 RestoreSelection::newerChosenCount() const
{
    qint64 n = 0;
    for (int k = 0; k < kindCount; ++k)
        n += newerChosenCount(Kind(k));
    return n;
}

void RestoreSelection::applyFilter(Kind kind)
{
    const Rows &rows = (*m_rows)[kind];
    if (!filterEnabled) {
        setAllChosen(kind, true);
        return;
    }
    if (onlyNew) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            setChosenAt(kind, i, !isStored(kind, rows.id(i)));
    } else if (onlyNewer) {
        const QDateTime now = Clock::now();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const auto stored = storedDateOf(kind, rows.id(i).toString());
            bool pick = true;
            if (stored && *stored)
                pick = **stored < rows.date(i).value_or(now);
            setChosenAt(kind, i, pick);
        }
    }
}

bool RestoreSelection::isChosenAt(Kind kind, qsizetype row) const
{
    return m_chosen[kind][std::size_t(firstOf(kind, row))];
}

void RestoreSelection::setChosenAt(Kind kind, qsizetype row, bool chosen)
{
    m_chosen[kind][std::size_t(firstOf(kind, row))] = chosen;
}

bool RestoreSelection::isChosen(Kind kind, const QString &id) const
{
    const qsizetype row = rows(kind).indexOf(id);
    return row < 0 || isChosenAt(kind, row);
}

void RestoreSelection::setChosen(Kind kind, const QString &id, bool chosen)
{
    const qsizetype row = rows(kind).indexOf(id);
    if (row >= 0)
        setChosenAt(kind, row, chosen);
}

void RestoreSelection::setAllChosen(Kind kind, bool chosen) { m_chosen[kind].assign(m_chosen[kind].size(), chosen); }

bool RestoreSelection::allChosen(Kind kind) const
{
    for (qsizetype i = 0; i < rows(kind).size(); ++i)
        if (!isChosenAt(kind, i))
            return false;
    return true;
}

int RestoreSelection::chosenCount(Kind kind) const
{
    int n = 0;
    for (qsizetype i = 0; i < rows(kind).size(); ++i)
        n += isChosenAt(kind, i) ? 1 : 0;
    return n;
}

qint64 RestoreSelection::recordCount() const
{
    qint64 n = 0;
    for (const Rows &rows : *m_rows)
        n += rows.size();
    return n;
}

namespace {

// The records of a list whose rows are chosen.
template <class R>
QList<R> chosenOf(const QList<R> &list, BackupJsonReader::Section section, const LoadBackupTools::Choose &choose)
{
    QList<R> out;
    for (const R &r : list)
        if (choose(section, LoadBackupTools::idOf(r)))
            out << r;
    return out;
}

} // namespace

DB RestoreSelection::chosenContainer() const
{
    DB out;
    const LoadBackupTools::Choose choose = chooser();
    if (m_source) {
        // Read again from the file, the chosen records only.
        QList<User> customers;
        QList<Note> notes;
        QList<Payment> expenses;
        const auto visit = [&](BackupJsonReader::Batch &b) {
            const auto take = [&](auto &to, const auto &list) { to += chosenOf(list, b.section, choose); };
            take(out.orders, b.orders);
            take(out.bills, b.bills);
            take(out.items, b.items);
            take(out.wares, b.wares);
            take(customers, b.customers);
            take(notes, b.notes);
            take(expenses, b.expenses);
        };
        if (!LoadBackupTools::scan(m_source->path, visit).ok)
            return DB();
        out.customers = customers;
        out.notes = notes;
        out.expenses = expenses;
        return out;
    }
    if (!m_backup)
        return out;
    using S = BackupJsonReader;
    const DB &db = *m_backup;
    out.databaseId = db.databaseId;
    out.wares = chosenOf(db.wares, S::wares, choose);
    out.items = chosenOf(db.items, S::items, choose);
    out.bills = chosenOf(db.bills, S::bills, choose);
    out.orders = chosenOf(db.orders, S::orders, choose);
    out.customers = db.customers ? std::optional(chosenOf(*db.customers, S::customers, choose)) : std::nullopt;
    out.expenses = db.expenses ? std::optional(chosenOf(*db.expenses, S::expenses, choose)) : std::nullopt;
    out.notes = db.notes ? std::optional(chosenOf(*db.notes, S::notes, choose)) : std::nullopt;
    return out;
}
