/*
 * Keeps the store's archive marks in one checksummed binary file and uses them to judge whether a
 * stored record changed after an archive's copy of it. readState hashes the records into a map of
 * key to fingerprint, and record and adopt pair that map with the newest mark. Both read the file,
 * change the ledger and replace the file under the same lock, whereas read takes no lock. Lineage
 * settles on one kind from a mark and a ledger, and changedSince answers by that kind.
 */
#include "screens/backup_screen/services/store_marks.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QUuid>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "io/env.h"
#include "registry/yurn.h"
#include "screens/backup_screen/services/change_dates.h"
#include "services/large_write/large_write.h"
#include "services/yurn_boxes.h"

namespace StoreMarks {

namespace {

constexpr quint32 kMagic = 0x564b4d31; // "VKM1"
// Bounds the list on reading as well as on writing: decode and fromText refuse a longer one, so
// with a lower limit a ledger holding more marks would count as none.
constexpr qsizetype kKeptMarks = 64;
constexpr const char *kTemporary = ".writing";

yurn::Env &env() { return yurn::Yurn::instance().env(); }

// Two writers of archives at once record their marks one after the other.
std::mutex &writing()
{
    static std::mutex m;
    return m;
}

// FNV-1a, 64 bits: the same on every run and machine.
quint64 fnv(const void *data, std::size_t size, quint64 h = 14695981039346656037ULL)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

// A mark: 32 hexadecimal digits.
bool isMark(QStringView s)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    return shape.match(s).hasMatch();
}

QString newMark() { return QUuid::createUuid().toString(QUuid::Id128); }

QByteArray encode(const Ledger &l)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << l.store << l.archives << quint32(l.newest.size());
    for (auto it = l.newest.cbegin(); it != l.newest.cend(); ++it)
        out << it.key() << it.value();
    // The sum is computed before it is appended, so it covers the bytes from the magic to the last
    // pair.
    out << fnv(bytes.constData(), std::size_t(bytes.size()));
    return bytes;
}

std::optional<Ledger> decode(const QByteArray &bytes)
{
    if (bytes.size() < qsizetype(sizeof(quint64)) + 4)
        return std::nullopt;
    const qsizetype body = bytes.size() - qsizetype(sizeof(quint64));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 count = 0;
    Ledger l;
    in >> magic;
    if (magic != kMagic)
        return std::nullopt;
    in >> l.store >> l.archives >> count;
    // A pair takes 16 bytes, so a body of 160 bytes can hold 10 at most. Checking this before
    // reserve keeps a damaged count from asking for a huge allocation.
    if (in.status() != QDataStream::Ok || !isMark(l.store) || l.archives.size() > kKeptMarks
        || qsizetype(count) > body / 16)
        return std::nullopt;
    for (const QString &a : l.archives)
        if (!isMark(a))
            return std::nullopt;
    l.newest.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint64 key = 0;
        quint64 value = 0;
        in >> key >> value;
        l.newest.insert(key, value);
    }
    quint64 sum = 0;
    in >> sum;
    if (in.status() != QDataStream::Ok || !in.atEnd() || sum != fnv(bytes.constData(), std::size_t(body)))
        return std::nullopt;
    return l;
}

// Writes the file whole or not at all: under a temporary name, synced, renamed over the
// file, the folder synced.
void writeWhole(const std::string &at, const QByteArray &bytes)
{
    LargeWrite::writeFileWhole(at, fileName, std::string_view(bytes.constData(), std::size_t(bytes.size())), kTemporary);
}

std::optional<Ledger> readAt(const std::string &at)
{
    // A missing, unreadable or damaged file gives none alike: record then starts a new identity,
    // and adopt takes over the archive's.
    try {
        const std::string path = yurn::joinPath(at, fileName);
        if (!env().fileExists(path))
            return std::nullopt;
        const std::vector<std::uint8_t> bytes = env().readFile(path);
        return decode(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

template <class R>
void addStates(State &state, char kind, const yurn::Box<R> &box, bool stocked)
{
    for (const yurn::Key &key : box.keys()) {
        const QString id = QString::fromStdString(key.toString());
        state.insert(keyOf(kind, id), fingerprint(ChangeDates::stored(box, key),
                                                  stocked ? ChangeDates::storedStock(box, key) : std::nullopt));
    }
}

// Whether the two copies differ in what a change of theirs changes.
bool differ(std::optional<qint64> storedDate, std::optional<double> storedStock, std::optional<qint64> copyDate,
            std::optional<double> copyStock)
{
    // Dates compare as optionals, so a date on one side alone is a difference. Stock counts only
    // where both sides have one: with equal dates, 5 against none does not differ, 5 against 4
    // does.
    return storedDate != copyDate || (storedStock && copyStock && *storedStock != *copyStock);
}

} // namespace

QByteArray text(const ArchiveMark &mark)
{
    return "store=" + mark.store.toLatin1() + " archive=" + mark.archive.toLatin1() + " before="
           + mark.before.join(QLatin1Char(',')).toLatin1() + (mark.whole ? " whole=1" : " whole=0");
}

std::optional<ArchiveMark> fromText(QByteArrayView text)
{
    const QList<QByteArray> parts = text.toByteArray().split(' ');
    if (parts.size() != 4 || !parts[0].startsWith("store=") || !parts[1].startsWith("archive=")
        || !parts[2].startsWith("before=") || (parts[3] != "whole=1" && parts[3] != "whole=0"))
        return std::nullopt;
    ArchiveMark m;
    m.whole = parts[3] == "whole=1";
    m.store = QString::fromLatin1(parts[0].sliced(6));
    m.archive = QString::fromLatin1(parts[1].sliced(8));
    const QByteArray before = parts[2].sliced(7);
    // Splitting an empty array gives one empty part, which isMark would refuse, and a store's
    // first archive has no marks before it.
    if (!before.isEmpty())
        for (const QByteArray &b : before.split(','))
            m.before << QString::fromLatin1(b);
    if (!isMark(m.store) || !isMark(m.archive) || m.before.size() > kKeptMarks)
        return std::nullopt;
    for (const QString &b : m.before)
        if (!isMark(b))
            return std::nullopt;
    return m;
}

quint64 fingerprint(std::optional<qint64> changeDate, std::optional<double> stock)
{
    // One flag byte and eight value bytes for the date, then the same for the stock. The flags
    // keep a missing value apart from a zero, which would otherwise hash alike.
    unsigned char bytes[18] = {};
    bytes[0] = changeDate ? 1 : 0;
    const qint64 date = changeDate.value_or(0);
    std::memcpy(bytes + 1, &date, sizeof date);
    bytes[9] = stock ? 1 : 0;
    // Negative zero equals zero but has other bits, so both are written as 0.0.
    const double s = stock && *stock != 0 ? *stock : 0.0;
    std::memcpy(bytes + 10, &s, sizeof s);
    return fnv(bytes, sizeof bytes);
}

quint64 keyOf(char kind, QStringView id)
{
    const QByteArray utf8 = id.toUtf8();
    // The hash of the kind's letter seeds that of the id, so a bill and an order with the same id
    // get different keys in the one State.
    return fnv(utf8.constData(), std::size_t(utf8.size()), fnv(&kind, 1));
}

std::shared_ptr<const State> readState()
{
    auto state = std::make_shared<State>();
    addStates(*state, wareKind, YurnBoxes::getRawWare(), true);
    addStates(*state, itemKind, YurnBoxes::getItem(), true);
    addStates(*state, customerKind, YurnBoxes::getCustomers(), false);
    addStates(*state, billKind, YurnBoxes::getBills(), false);
    addStates(*state, orderKind, YurnBoxes::getOrders(), false);
    return state;
}

std::string folder() { return yurn::parentFolder(YurnBoxes::getRawWare().raw().path()); }

ArchiveMark record(const State &state, const std::string &at)
{
    // Held from the read to the write: otherwise two writers could start from the same ledger, and
    // the later write would drop the other's mark.
    const std::lock_guard lock(writing());
    Ledger l = readAt(at).value_or(Ledger{});
    if (l.store.isEmpty())
        l.store = newMark();
    l.archives << newMark();
    while (l.archives.size() > kKeptMarks)
        l.archives.removeFirst();
    // The state must belong to the last mark in the list, since Lineage compares against it when
    // an archive carries that mark.
    l.newest = state;
    writeWhole(at, encode(l));
    return {l.store, l.archives.last(), l.archives.mid(0, l.archives.size() - 1)};
}

std::optional<Ledger> read() { return readAt(folder()); }

bool adopt(const ArchiveMark &mark, const State &state, const std::string &at)
{
    const std::lock_guard lock(writing());
    const std::optional<Ledger> had = readAt(at);
    if (had && had->store != mark.store)
        return false;
    // The store wrote the archive: its marks already place it, and those of the archives it
    // wrote later still tell what it changed after each of them.
    if (had && had->archives.contains(mark.archive))
        return true;
    Ledger l = had.value_or(Ledger{});
    l.store = mark.store;
    // Marks already held keep their place and unknown ones follow: a ledger of A, B and an archive
    // E with A, D before it give A, B, D, E.
    for (const QString &b : mark.before)
        if (!l.archives.contains(b))
            l.archives << b;
    l.archives << mark.archive;
    while (l.archives.size() > kKeptMarks)
        l.archives.removeFirst();
    l.newest = state;
    writeWhole(at, encode(l));
    return true;
}

Lineage::Lineage(const std::optional<ArchiveMark> &mark, const std::optional<Ledger> &ledger)
{
    if (!mark) {
        m_kind = Kind::unmarked;
        return;
    }
    // The kind stays byDates. The test for an empty list also guards the call of last() below.
    if (!ledger || ledger->store != mark->store || ledger->archives.isEmpty())
        return;
    // With a ledger of A, B: archive A was written by this store; archive C carrying A, B makes
    // the store the older one; archive C carrying A alone sets them apart, as it lacks B.
    if (ledger->archives.contains(mark->archive)) {
        m_kind = Kind::storeWroteIt;
    } else if (mark->before.contains(ledger->archives.last())) {
        m_kind = Kind::storeIsOlder;
        m_newest = std::make_shared<const State>(ledger->newest);
    } else {
        m_kind = Kind::apart;
    }
}

std::optional<bool> Lineage::changedSince(char kind, QStringView id, std::optional<qint64> storedDate,
                                          std::optional<double> storedStock, std::optional<qint64> copyDate,
                                          std::optional<double> copyStock) const
{
    switch (m_kind) {
    case Kind::byDates: return std::nullopt;
    case Kind::storeWroteIt:
    case Kind::apart:
    case Kind::unmarked: return differ(storedDate, storedStock, copyDate, copyStock);
    case Kind::storeIsOlder: {
        if (!differ(storedDate, storedStock, copyDate, copyStock))
            return false;
        const auto was = m_newest->constFind(keyOf(kind, id));
        // A record with no state at the mark counts as changed. If its date was 100 at the mark
        // and the copy has 200, then with the stock unchanged a stored 100 gives false and a
        // stored 150 gives true.
        return was == m_newest->constEnd() || *was != fingerprint(storedDate, storedStock);
    }
    }
    return std::nullopt;
}

} // namespace StoreMarks
