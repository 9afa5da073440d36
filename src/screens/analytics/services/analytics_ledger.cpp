#include "screens/analytics/services/analytics_ledger.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "box/held_values.h"
#include "constants/money_rule.h"
#include "models/bill.h"
#include "models/bill_figures.h"
#include "models/encoded_bill.h"
#include "models/encoded_order.h"
#include "models/encoded_payment.h"
#include "models/order.h"
#include "models/order_totals.h"
#include "models/ranking_key.h"
#include "models/payment.h"
#include "screens/analytics/services/bulk_memory.h"
#include "services/yurn_boxes.h"

namespace {

// The records read on one of the pool's threads at a time.
constexpr std::size_t kSlice = 128;

// The summed figures, by index, so that adding two days is one loop.
enum Figure {
    orderGross, orderDiscounts, orderTax,
    saleGross, saleDiscounts, saleTax,
    returnedSaleGross, returnedSaleDiscounts, returnedSaleTax,
    purchaseGross, purchaseDiscounts, returnedPurchaseGross, returnedPurchaseDiscounts,
    otherExpenses, otherIncomes, cash, pos, card, cheque,
    preSaleAmount, preCostAmount, returnedSalesCount, returnedPurchasesCount, preSaleCount, preCostCount,
    salesRounding, figureCount
};
using Figures = std::array<double, figureCount>;

void add(Figures &to, const Figures &from)
{
    for (int i = 0; i < figureCount; ++i)
        to[i] += from[i];
}

// The figures one record sets (at most nine of them: a returned sale bill's), kept small, as
// there is one for every record.
class RecordFigures {
public:
    double &operator[](int figure)
    {
        for (int i = 0; i < count_; ++i)
            if (index_[std::size_t(i)] == figure)
                return value_[std::size_t(i)];
        if (count_ == kMost)
            throw std::logic_error("a record sets more figures than the ledger keeps");
        index_[std::size_t(count_)] = std::uint8_t(figure);
        value_[std::size_t(count_)] = 0;
        return value_[std::size_t(count_++)];
    }
    void addTo(Figures &to) const
    {
        for (int i = 0; i < count_; ++i)
            to[index_[std::size_t(i)]] += value_[std::size_t(i)];
    }

private:
    static constexpr int kMost = 9;
    std::array<double, kMost> value_{};
    std::array<std::uint8_t, kMost> index_{};
    int count_ = 0;
};

// Who meets a user or a ranking entry first in the record-by-record calculation: orders,
// then sale bills, then returned sale bills, each in key order, lines in their order.
enum Tier { orderTier = 0, saleTier = 1, returnTier = 2 };

struct Entry;

struct Creator {
    int tier = 3;
    int line = 0;
    const Entry *entry = nullptr;

    bool before(const Creator &o) const;
};

// The box an entry's record is in.
enum Kind : std::uint8_t { orderKind, billKind, expenseKind };

struct RankLine {
    int rank;
    int line;
    double quantity;
    double amount;
};

// What one record adds. Not kept for each record: made from the record (its box's digest
// of it, its stored bytes or the record itself) when its day is summed again.
struct Contribution {
    int day = 0;
    std::int64_t at = 0;    // its own date
    std::int64_t first = 0; // its earliest and latest dates, for "all time"
    std::int64_t last = 0;
    RecordFigures figures;
    bool salesPoint = false;
    double sales = 0;
    double receipts = 0; // a receipt point when greater than 0
    int user = -1;
    double userAmount = 0;
    int tier = orderTier;
    QVarLengthArray<RankLine, 5> lines; // most records have a few lines: kept in place
};

struct UserPart {
    double amount = 0;
    Creator creator;
};

struct RankPart {
    double quantity = 0;
    double amount = 0;
    double returnedQuantity = 0;
    double returnedAmount = 0;
    bool created = false;
    Creator creator;
    std::size_t member = 0; // the creator's place among its day's members, while a day is summed
};

// A day's sale of a ranking entry (orders and sale bills), with its first line: one for
// every entry sold on every day, so kept small. The first line is told by its record's
// place among the day's members and its own place in that record, 16 bits each; one
// further away is kept apart, in the day's farFirsts.
struct DayRank {
    double quantity;
    double amount;
    int rank;
    std::uint32_t first; // member << 16 | line, or kFar

    static constexpr std::uint32_t kFar = ~std::uint32_t(0);
    static constexpr std::size_t kNear = 0xffff; // members and lines before this place are near
};
static_assert(sizeof(DayRank) == 24);

// A day's returns of a ranking entry (returned sale bills).
struct DayReturn {
    int rank;
    double quantity;
    double amount;
};

struct Day {
    explicit Day(std::pmr::memory_resource *memory)
        : members(memory), users(memory), ranks(memory), returns(memory), farFirsts(memory)
    {
    }

    std::pmr::vector<Entry *> members;
    bool dirty = true;
    Figures figures{};
    bool hasSales = false;
    double sales = 0;
    bool hasReceipts = false;
    double receipts = 0;
    bool hasDates = false;
    std::int64_t first = 0; // the members' earliest and latest dates, for "all time"
    std::int64_t last = 0;
    std::pmr::vector<std::pair<int, UserPart>> users; // by user number
    std::pmr::vector<DayRank> ranks;                   // by ranking number
    std::pmr::vector<DayReturn> returns;
    std::pmr::vector<std::pair<int, Creator>> farFirsts; // by ranking number

    // Who made a ranking entry's sale of the day: its first line (the day summed since its
    // members last changed).
    Creator firstOf(const DayRank &rank) const;
};

// None of the contributions (an entry keeps 24 bits of their places).
constexpr std::uint32_t kNotLoaded = (std::uint32_t(1) << 24) - 1;

// A record held: its box and its key, its place in key order and its day. What it adds
// is made from the record again when its day is summed (see Contribution). Kept small, as
// there is one for every record: the key is held in 16 bytes, an integer, a text of up
// to 15 bytes, or the text of an identifier in the form the program makes them (a UUID
// in lowercase) by its 16 bytes; only a longer text of another form is kept in a block
// of its own, made and given back by its Records.
struct Entry {
    enum Form : std::uint8_t { integerKey = 0, shortText = 1, uuidText = 2, longText = 3 };
    static constexpr std::size_t kUuidLength = 36;
    static constexpr std::size_t kShortest = 15; // the longest short text

    alignas(8) std::array<unsigned char, 16> key{};
    // Its place among its box's entries: greater for a greater key, so that entries are
    // put in key order by comparing two numbers.
    std::uint64_t place = 0;
    int day = 0;
    // While the boxes are first read: its contribution's place among those read.
    std::uint32_t loaded : 24 = kNotLoaded;
    // The box (two bits), the key's form (two) and a short text's length (four).
    std::uint32_t tag : 8 = 0;

    Kind kind() const { return Kind(tag & 3); }
    Form form() const { return Form((tag >> 2) & 3); }

    std::int64_t integer() const
    {
        std::int64_t value = 0;
        std::memcpy(&value, key.data(), sizeof value);
        return value;
    }
    // The key's text; a UUID's is spelled out into `buffer`.
    std::string_view text(std::array<char, kUuidLength> &buffer) const
    {
        switch (form()) {
        case shortText: return {reinterpret_cast<const char *>(key.data()), std::size_t(tag >> 4)};
        case uuidText: {
            static constexpr char kDigits[] = "0123456789abcdef";
            std::size_t at = 0;
            for (std::size_t i = 0; i < key.size(); ++i) {
                if (at == 8 || at == 13 || at == 18 || at == 23)
                    buffer[at++] = '-';
                buffer[at++] = kDigits[key[i] >> 4];
                buffer[at++] = kDigits[key[i] & 15];
            }
            return {buffer.data(), buffer.size()};
        }
        case longText: {
            const char *at = nullptr;
            std::uint32_t length = 0;
            std::memcpy(&at, key.data(), sizeof at);
            std::memcpy(&length, key.data() + sizeof at, sizeof length);
            return {at, length};
        }
        case integerKey: break;
        }
        return {};
    }
    yurn::Key keyOf() const
    {
        std::array<char, kUuidLength> buffer;
        return form() == integerKey ? yurn::Key(integer()) : yurn::Key(text(buffer));
    }
    // As yurn::compareKeys(keyOf(), k).
    int compare(const yurn::Key &k) const
    {
        if (form() == integerKey) {
            if (!k.isInt())
                return -1;
            const std::int64_t x = integer(), y = k.asInt();
            return x > y ? 1 : (x < y ? -1 : 0);
        }
        if (k.isInt())
            return 1;
        std::array<char, kUuidLength> buffer;
        return yurn::compareUtf16Order(text(buffer), k.asString());
    }
    bool is(const yurn::Key &k) const
    {
        if (form() == integerKey)
            return k.isInt() && integer() == k.asInt();
        std::array<char, kUuidLength> buffer;
        return k.isString() && text(buffer) == k.asString();
    }

    // The 16 bytes of a UUID's text in lowercase; false for any other text.
    static bool packUuid(std::string_view text, std::array<unsigned char, 16> &out)
    {
        if (text.size() != kUuidLength)
            return false;
        std::size_t nibble = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                if (c != '-')
                    return false;
                continue;
            }
            const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (value < 0)
                return false;
            out[nibble / 2] = nibble % 2 == 0 ? std::uint8_t(value << 4) : std::uint8_t(out[nibble / 2] | value);
            ++nibble;
        }
        return true;
    }
};
static_assert(sizeof(Entry) == 32);

// The first line's record is an order or a sale bill (returns make no sale).
Creator Day::firstOf(const DayRank &rank) const
{
    if (rank.first == DayRank::kFar) {
        for (const auto &[number, creator] : farFirsts)
            if (number == rank.rank)
                return creator;
        return {};
    }
    const Entry *e = members[rank.first >> 16];
    return {e->kind() == orderKind ? orderTier : saleTier, int(rank.first & 0xffff), e};
}

// A box's entries in key order. They are kept in blocks made a box's length at a time,
// where they stay while they are held (days and rankings point at them); a key taken
// out leaves its entry to the next new key.
class Records {
public:
    Records(Kind kind, std::pmr::memory_resource *memory)
        : kind_(kind), memory_(memory), byKey_(memory), blocks_(memory), spare_(memory)
    {
    }
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;
    ~Records() { clear(); }

    std::size_t size() const { return byKey_.size(); }
    bool empty() const { return byKey_.empty(); }
    std::pmr::vector<Entry *>::const_iterator begin() const { return byKey_.begin(); }
    std::pmr::vector<Entry *>::const_iterator end() const { return byKey_.end(); }
    const Entry &back() const { return *byKey_.back(); }

    // Room for `more` entries, made at once. With `early`, when the last block has too
    // little room, their block is made now by the pool's threads while this thread goes on
    // (each takes a part: the memory is fresh from the system, and the first touch of it
    // is most of the cost of making it).
    void reserve(std::size_t more, bool early = false)
    {
        byKey_.reserve(byKey_.size() + more);
        if (early && more > 0 && (blocks_.empty() || blocks_.back().length() - used_ < more)) {
            blocks_.emplace_back(more, blocks_.get_allocator(), true);
            used_ = 0;
            return;
        }
        nextBlock_ = std::max(nextBlock_, more);
    }

    void clear()
    {
        for (Entry *e : byKey_)
            dropKey(*e);
        byKey_.clear();
        spare_.clear();
        blocks_.clear();
        used_ = 0;
    }

    // The key's entry; none when absent.
    Entry *find(const yurn::Key &key) const
    {
        const auto it = lowerBound(key);
        return it != byKey_.end() && (*it)->is(key) ? *it : nullptr;
    }

    // A new entry of a key that is absent.
    Entry *insert(const yurn::Key &key)
    {
        if (byKey_.empty() || byKey_.back()->compare(key) < 0)
            return append(key);
        const auto at = lowerBound(key);
        const std::uint64_t before = at == byKey_.begin() ? 0 : (*std::prev(at))->place;
        Entry *e = make(key);
        const auto it = byKey_.insert(at, e);
        if ((*std::next(it))->place - before > 1) {
            e->place = before + ((*std::next(it))->place - before) / 2;
        } else {
            std::uint64_t place = 0;
            for (Entry *each : byKey_)
                each->place = place += kPlaceStep;
        }
        return e;
    }

    // A new entry of a key greater than every key held.
    Entry *append(const yurn::Key &key)
    {
        const std::uint64_t before = byKey_.empty() ? 0 : byKey_.back()->place;
        Entry *e = make(key);
        e->place = before + kPlaceStep;
        byKey_.push_back(e);
        return e;
    }

    void erase(Entry *e)
    {
        const auto it = lowerBound(e->keyOf());
        if (it != byKey_.end() && *it == e)
            byKey_.erase(it);
        dropKey(*e);
        *e = Entry{};
        spare_.push_back(e);
    }

private:
    // Places a step apart at the end, halfway between neighbours inside; all are
    // numbered again when two neighbours leave no room.
    static constexpr std::uint64_t kPlaceStep = std::uint64_t(1) << 32;
    
    std::pmr::vector<Entry *>::const_iterator lowerBound(const yurn::Key &key) const
    {
        return std::lower_bound(byKey_.begin(), byKey_.end(), key,
                                [](const Entry *e, const yurn::Key &k) { return e->compare(k) < 0; });
    }

    Entry *make(const yurn::Key &key)
    {
        Entry made;
        setKey(made, key);
        Entry *e = nullptr;
        if (!spare_.empty()) {
            e = spare_.back();
            spare_.pop_back();
        } else {
            if (blocks_.empty() || used_ == blocks_.back().length()) {
                try {
                    blocks_.emplace_back(std::max<std::size_t>(nextBlock_, 64), blocks_.get_allocator(), false);
                } catch (...) {
                    dropKey(made);
                    throw;
                }
                used_ = 0;
                nextBlock_ = 0;
            }
            Block &block = blocks_.back();
            if (used_ == 0)
                block.wait();
            e = &block[used_++];
        }
        *e = made;
        return e;
    }

    // The entry's key and tag for a key of this box: a long text of no UUID's form is
    // copied into a block of its own, from the ledger's memory.
    void setKey(Entry &e, const yurn::Key &key) const
    {
        e.key.fill(0);
        e.tag = kind_;
        if (key.isInt()) {
            const std::int64_t value = key.asInt();
            std::memcpy(e.key.data(), &value, sizeof value);
            return;
        }
        const std::string &text = key.asString();
        std::array<unsigned char, 16> uuid;
        if (text.size() <= Entry::kShortest) {
            std::memcpy(e.key.data(), text.data(), text.size());
            e.tag = kind_ | Entry::shortText << 2 | std::uint32_t(text.size()) << 4;
        } else if (Entry::packUuid(text, uuid)) {
            e.key = uuid;
            e.tag = kind_ | Entry::uuidText << 2;
        } else {
            const auto length = std::uint32_t(text.size());
            auto *at = static_cast<char *>(memory_->allocate(length, 1));
            std::memcpy(at, text.data(), length);
            std::memcpy(e.key.data(), &at, sizeof at);
            std::memcpy(e.key.data() + sizeof at, &length, sizeof length);
            e.tag = kind_ | Entry::longText << 2;
        }
    }

    void dropKey(Entry &e)
    {
        if (e.form() == Entry::longText) {
            std::array<char, Entry::kUuidLength> unused;
            const std::string_view text = e.text(unused);
            memory_->deallocate(const_cast<char *>(text.data()), text.size(), 1);
        }
        e.key.fill(0);
        e.tag = kind_;
    }

    // Entries made together, from the ledger's memory, in parts short enough to be cut
    // from its chunks (a block mapped alone would hold the rest of its last large page).
    // With `onPool` and more than a chunk's worth, the parts are made by the pool's
    // threads (making an entry takes no memory: it does not fail); wait() before the
    // first use.
    class Block {
    public:
        static constexpr std::size_t kPartShift = 14;
        static constexpr std::size_t kPartLength = std::size_t(1) << kPartShift;
        static_assert(kPartLength * sizeof(Entry) < BulkMemory::kPooled);

        Block(std::size_t length, std::pmr::polymorphic_allocator<Entry> memory, bool onPool)
            : memory_(memory), length_(length)
        {
            const bool ahead = onPool && length_ > BulkMemory::kChunk / sizeof(Entry);
            parts_.reserve((length_ + kPartLength - 1) / kPartLength);
            try {
                for (std::size_t from = 0; from < length_; from += kPartLength) {
                    const std::size_t n = std::min(kPartLength, length_ - from);
                    Entry *part = memory_.allocate(n);
                    parts_.push_back(part);
                    if (ahead)
                        making_.push_back(QtConcurrent::run([part, n] { std::uninitialized_default_construct_n(part, n); }));
                    else
                        std::uninitialized_default_construct_n(part, n);
                }
            } catch (...) {
                wait();
                release(); // what is made there holds nothing
                throw;
            }
        }
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;
        ~Block()
        {
            wait();
            release();
        }
        void wait()
        {
            for (QFuture<void> &f : making_)
                f.waitForFinished();
            making_.clear();
        }
        std::size_t length() const { return length_; }
        Entry &operator[](std::size_t i) { return parts_[i >> kPartShift][i & (kPartLength - 1)]; }

    private:
        static_assert(std::is_trivially_destructible_v<Entry>);
        void release()
        {
            for (std::size_t i = 0; i < parts_.size(); ++i)
                memory_.deallocate(parts_[i], std::min(kPartLength, length_ - i * kPartLength));
            parts_.clear();
        }

        std::pmr::polymorphic_allocator<Entry> memory_;
        std::size_t length_;
        std::vector<Entry *> parts_;
        std::vector<QFuture<void>> making_;
    };

    Kind kind_;
    std::pmr::memory_resource *memory_;
    std::pmr::vector<Entry *> byKey_;
    std::pmr::list<Block> blocks_;
    std::size_t used_ = 0; // of the last block
    std::size_t nextBlock_ = 0;
    std::pmr::vector<Entry *> spare_;
};

// The same tier is the same box.
bool Creator::before(const Creator &o) const
{
    if (tier != o.tier)
        return tier < o.tier;
    if (!entry || !o.entry)
        return entry != nullptr;
    if (entry != o.entry)
        return entry->place < o.entry->place;
    return line < o.line;
}

// A text's UTF-8 bytes with their hash, worked out where the bytes are read (on any
// thread), and its number when it was known there; the look-up on this thread then
// only takes the number, or compares the bytes of a text not known then.
struct HashedBytes {
    std::string_view bytes;
    std::size_t hash = 0;
    int id = -1; // none known

    static std::size_t hashOf(std::string_view s) { return std::hash<std::string_view>()(s); }
    HashedBytes() = default;
    explicit HashedBytes(std::string_view s) : bytes(s), hash(hashOf(s)) {}
    bool empty() const { return bytes.empty(); }
};

// The numbers of texts by their UTF-8 bytes, looked up without making a string: one
// open table of (hash, number, text) slots, probed in turn, over the texts' bytes kept
// together (a copy is two blocks of memory).
class IdsByBytes {
public:
    // The text's number; none (-1) when it has none yet.
    int find(const HashedBytes &text) const
    {
        if (slots_.empty())
            return -1;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = text.hash & mask; slots_[i].id >= 0; i = (i + 1) & mask) {
            const Slot &s = slots_[i];
            if (s.hash == text.hash && std::string_view(bytes_).substr(s.offset, s.length) == text.bytes)
                return s.id;
        }
        return -1;
    }

    // The text's number, made by `make` from the text on its first look-up.
    template <class Make>
    int idOf(const HashedBytes &text, Make make)
    {
        if (const int id = find(text); id >= 0)
            return id;
        const int id = make(QString::fromUtf8(text.bytes.data(), qsizetype(text.bytes.size())));
        ++count_;
        if (count_ * 2 > slots_.size())
            grow();
        place({text.hash, id, bytes_.size(), text.bytes.size()});
        bytes_.append(text.bytes);
        return id;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        int id = -1; // none in the slot
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    void place(const Slot &slot)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = slot.hash & mask;
        while (slots_[i].id >= 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }

    void grow()
    {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, slots_.size() * 2)));
        for (const Slot &s : old)
            if (s.id >= 0)
                place(s);
    }

    std::vector<Slot> slots_; // a power of two long, at most half full
    std::string bytes_;
    std::size_t count_ = 0;
};

using OrderSumming::isMethod;

// The ranking keys an OrderPart makes itself, as its Text points at them.
template <class Text>
struct KeyText {
    using type = std::string;
};
template <>
struct KeyText<const QString *> {
    using type = QString;
};

// What an order adds, before its day and the numbers of its user and its lines' entries
// are looked up: made from the order alone, so that it can be made on any thread. Text
// points at an Order's own texts, or is a view into the stored bytes of an order read
// from them or into its digest's totals; the lines' keys made from an order or from its
// bytes are the part's own (`keys`, never grown past the room made for them, so that
// what points at them stays valid).
template <class Text>
struct OrderPart {
    struct Line {
        Text key; // the ranking entry (RankingKey)
        double quantity = 0;
        OrderTotals::ByUnit amount{}; // its figure less its discount, in each unit
    };
    std::int64_t at = 0;    // the order date
    std::int64_t first = 0; // the earliest and latest dates, payments' included
    std::int64_t last = 0;
    std::array<OrderTotals::Shown, 2> shown{}; // the order's figures, in each unit
    double cash = 0, pos = 0, card = 0, cheque = 0;
    std::optional<Text> user; // the staff user's name; none without a user
    QVarLengthArray<Line, 8> lines;
    std::vector<typename KeyText<Text>::type> keys;
};

// Valid while the order lives.
OrderPart<const QString *> orderPart(const Order &order)
{
    OrderPart<const QString *> part;
    part.keys.reserve(std::size_t(order.items.size()));
    OrderSumming::sum(part, DateTimes::micros(order.orderDate), order.items, order.payments,
                      [&part](const Item &line, double quantity, const OrderTotals::ByUnit &amount) {
                          part.keys.push_back(RankingKey::of(line.itemId, line.itemName, line.sale));
                          part.lines.append({&part.keys.back(), quantity, amount});
                      });
    if (order.user)
        part.user = &order.user->name;
    return part;
}

// Valid while the totals live (the order's digest keeps them).
void partOf(OrderPart<HashedBytes> &part, const OrderTotals &t)
{
    part.at = t.at;
    part.first = t.first;
    part.last = t.last;
    part.shown = t.shown;
    part.cash = t.cash;
    part.pos = t.pos;
    part.card = t.card;
    part.cheque = t.cheque;
    part.lines.clear();
    for (std::size_t i = 0; i < t.lines.size(); ++i)
        part.lines.append({HashedBytes(t.key(i)), t.lines[i].quantity, t.lines[i].amount});
    if (const auto user = t.user())
        part.user = HashedBytes(*user);
    else
        part.user.reset();
}

void sumOrder(OrderPart<HashedBytes> &part, const EncodedOrder &order)
{
    part.lines.clear();
    part.keys.clear();
    part.keys.reserve(std::size_t(order.items.size()));
    OrderSumming::sum(part, order.orderMicros, order.items, order.payments,
                      [&part](const EncodedOrder::Line &line, double quantity, const OrderTotals::ByUnit &amount) {
                          part.keys.push_back(RankingKey::of(line.itemId, line.itemName, line.sale));
                          part.lines.append({HashedBytes(part.keys.back()), quantity, amount});
                      });
    if (order.userName)
        part.user = HashedBytes(*order.userName);
    else
        part.user.reset();
}

std::int64_t micros(const DateTime &d) { return DateTimes::micros(d); }

// The type of a call operator's first parameter.
template <class F>
struct FirstArgument;
template <class C, class R, class A, class... Rest>
struct FirstArgument<R (C::*)(A, Rest...) const> {
    using type = A;
};

// Periods shorter than this many days chart every record; longer ones a point per day.
constexpr int kDaysOfRecordPoints = 3;

QString userName(const std::optional<User> &user)
{
    if (!user || user->name.isEmpty())
        return AnalyticsCalculator::unknownUser();
    return user->name;
}

bool isSaleBill(const Bill &bill) { return bill.type.value_or(QString()) == QLatin1String("sale"); }

template <class Parts, class Merge>
void mergeInto(Parts &parts, std::vector<qsizetype> &places, int id, Merge merge)
{
    if (std::size_t(id) >= places.size())
        places.resize(std::size_t(id) + 1, -1);
    qsizetype &slot = places[std::size_t(id)];
    if (slot < 0) {
        slot = qsizetype(parts.size());
        parts.push_back({id, {}});
    }
    merge(parts[std::size_t(slot)].second);
}

} // namespace

struct AnalyticsLedger::Impl {
    // Where the entries and the days' sums are kept (made first, gone last): blocks from
    // kGrain bytes on (the days' members and sums) are cut to their length.
    mutable BulkMemory memory{BulkMemory::kGrain};
    Records orders{orderKind, &memory}, bills{billKind, &memory}, expenses{expenseKind, &memory};
    std::map<int, Day> days;
    // The unit the days' figures are summed in: the shop currency's, set on the main
    // thread before any summing (useUnit).
    MoneyRule::Unit unit = MoneyRule::Unit::whole;
    // Records put with no box to read them from again (putOrder and the others, not the
    // boxes' changes), by their entries.
    QHash<const Entry *, std::shared_ptr<const void>> kept;
    // While the boxes are first read: the contributions of the records read, by
    // Entry::loaded, so that each day is summed without making them again.
    std::pmr::vector<Contribution> *loading = nullptr;
    // Where the first reading keeps what it needs only meanwhile.
    std::pmr::memory_resource *readingMemory = nullptr;
    QHash<QString, int> userIds;
    QStringList userNames;
    QHash<QString, int> rankIds;
    mutable QHash<std::int64_t, std::pair<int, int>> offsets; // by UTC day
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::vector<yurn::Subscription> subscriptions;
    // Where records read from their bytes are read whole when asked for.
    yurn::Box<Order> orderBox;
    yurn::Box<Bill> billBox;
    yurn::Box<Payment> expenseBox;
    IdsByBytes rankIdsByBytes;
    IdsByBytes userIdsByBytes;
    // Copies of the two for the pool's threads while they read a block of bytes (made
    // when none is reading).
    IdsByBytes knownRanks;
    IdsByBytes knownUsers;
    // The pool's calls backing memory prepared ahead (gone before the memory).
    struct BackingAhead {
        std::vector<QFuture<void>> calls;
        BackingAhead() = default;
        BackingAhead(const BackingAhead &) = delete;
        BackingAhead &operator=(const BackingAhead &) = delete;
        ~BackingAhead()
        {
            for (QFuture<void> &f : calls)
                f.waitForFinished();
        }
    };
    mutable BackingAhead backing;
    std::vector<std::uint8_t> bytesScratch; // of contributionOf()
    mutable std::vector<qsizetype> userSlots; // scratch of sum(): a day's part of each number, or -1
    mutable std::vector<qsizetype> rankSlots;
    mutable std::vector<std::pair<int, UserPart>> userScratch; // scratch of sum(): the day's parts
    mutable std::vector<std::pair<int, RankPart>> rankScratch;

    // Memory for what is made next, taken from the system ahead and backed by the pool's
    // threads while this thread goes on: the first touch of memory fresh from the system
    // is most of what a ledger's first reading and summing of a large store costs. Only
    // when it is much.
    static void prepareMemory(std::size_t bytes, BulkMemory &memory, BackingAhead &backing)
    {
        if (bytes < 4 * BulkMemory::kChunk)
            return;
        std::erase_if(backing.calls, [](const QFuture<void> &f) { return f.isFinished(); });
        for (const auto &[at, length] : memory.prepare(bytes)) {
            backing.calls.push_back(QtConcurrent::run([at = at, length = length] { BulkMemory::backAhead(at, length); }));
        }
    }
    void prepareMemory(std::size_t bytes) const { prepareMemory(bytes, memory, backing); }

    // The local day of a moment, and the moment of a local day's noon. The offset from UTC
    // is looked up once per UTC day (a day that changes its offset is worked out moment by
    // moment), so neither asks the time-zone rules per record.
    static constexpr std::int64_t kMicrosPerDay = std::int64_t(86400) * 1000000;
    static constexpr std::int64_t kJulianOfEpoch = 2440588; // 1970-01-01

    static std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

    // The offsets (seconds) at the start and at the end of a UTC day.
    std::pair<int, int> offsetsOf(std::int64_t utcDay) const
    {
        auto it = offsets.constFind(utcDay);
        if (it != offsets.constEnd())
            return *it;
        const qint64 start = utcDay * 86400000;
        const std::pair<int, int> both{
            zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)),
            zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start + 86400000 - 1, Qt::UTC))};
        offsets.insert(utcDay, both);
        return both;
    }

    int dayOf(std::int64_t at) const
    {
        const auto [first, last] = offsetsOf(floorDiv(at, kMicrosPerDay));
        if (first == last)
            return int(kJulianOfEpoch + floorDiv(at + std::int64_t(first) * 1000000, kMicrosPerDay));
        return int(QDateTime::fromMSecsSinceEpoch(floorDiv(at, 1000)).date().toJulianDay());
    }

    QDateTime noonOf(int day) const
    {
        const std::int64_t noon = (day - kJulianOfEpoch) * kMicrosPerDay + kMicrosPerDay / 2;
        const auto [first, last] = offsetsOf(floorDiv(noon, kMicrosPerDay));
        if (first != last)
            return QDateTime(QDate::fromJulianDay(day), QTime(12, 0));
        return QDateTime::fromMSecsSinceEpoch(noon / 1000 - qint64(first) * 1000, Qt::UTC);
    }

    int userId(const QString &name)
    {
        auto it = userIds.constFind(name);
        if (it != userIds.constEnd())
            return *it;
        userNames << name;
        return *userIds.insert(name, int(userNames.size() - 1));
    }

    int rankId(const QString &key)
    {
        auto it = rankIds.constFind(key);
        if (it != rankIds.constEnd())
            return *it;
        return *rankIds.insert(key, int(rankIds.size()));
    }

    int rankOf(const QString *key) { return rankId(*key); }
    int rankOf(const QString &key) { return rankId(key); }
    int rankOf(std::string_view key) { return rankOf(HashedBytes(key)); }
    int rankOf(const HashedBytes &key)
    {
        if (key.id >= 0)
            return key.id;
        return rankIdsByBytes.idOf(key, [this](const QString &text) { return rankId(text); });
    }
    int userOf(const std::optional<const QString *> &name)
    {
        return !name || (*name)->isEmpty() ? userId(AnalyticsCalculator::unknownUser()) : userId(**name);
    }
    int userOf(const std::optional<std::string_view> &name)
    {
        return name ? userOf(std::optional<HashedBytes>(HashedBytes(*name))) : userOf(std::optional<HashedBytes>());
    }
    int userOf(const std::optional<HashedBytes> &name)
    {
        if (!name || name->empty())
            return userId(AnalyticsCalculator::unknownUser());
        if (name->id >= 0)
            return name->id;
        return userIdsByBytes.idOf(*name, [this](const QString &text) { return userId(text); });
    }

    Contribution of(const Order &order)
    {
        return of(orderPart(order));
    }

    // An order's contribution: its part with its day and its user's and lines' numbers.
    template <class Text>
    Contribution of(const OrderPart<Text> &part)
    {
        Contribution c;
        c.at = part.at;
        c.first = part.first;
        c.last = part.last;
        c.day = dayOf(c.at);
        RecordFigures &f = c.figures;
        // The order's figures as its screens and papers show them, in the unit summed in;
        // its rounding counts with its sum, so its net is what its rows come to.
        const OrderTotals::Shown &shown = part.shown[OrderTotals::indexOf(unit)];
        f[orderGross] = shown.sum + shown.rounding;
        f[orderDiscounts] = shown.discounts;
        f[orderTax] = shown.tax;
        f[salesRounding] = shown.rounding;
        f[cash] = part.cash;
        f[pos] = part.pos;
        f[card] = part.card;
        f[cheque] = part.cheque;
        c.salesPoint = true;
        c.sales = shown.sum + shown.rounding - shown.discounts;
        c.receipts = part.cash + part.pos + part.card + part.cheque;
        c.user = userOf(part.user);
        c.userAmount = c.sales;
        c.tier = orderTier;
        c.lines.reserve(std::size_t(part.lines.size()));
        int i = 0;
        for (const auto &line : part.lines)
            c.lines.push_back({rankOf(line.key), i++, line.quantity, line.amount[OrderTotals::indexOf(unit)]});
        return c;
    }

    Contribution of(const Bill &bill)
    {
        return ofBill(bill, micros(bill.billDate), isSaleBill(bill), bill.isReturned.value_or(false),
                      bill.preBill.value_or(false), bill.purchases,
                      [](const Purchase &line) {
                          return RankingKey::of(line.wareId.value_or(QString()), line.wareName, line.effectivePrice());
                      },
                      [&] { return userId(userName(bill.user)); });
    }

    Contribution of(const EncodedBill &bill)
    {
        return ofBill(bill, bill.billMicros, bill.type && *bill.type == "sale", bill.isReturned.value_or(false),
                      bill.preBill.value_or(false), bill.purchases,
                      [](const EncodedBill::Line &line) {
                          return RankingKey::of(line.wareId.value_or(std::string_view()), line.wareName, line.effectivePrice());
                      },
                      [&] { return userOf(bill.userName); });
    }

    // A bill's contribution, from a Bill or from one read from its bytes: both have the
    // same sums (EncodedBill works them out as Bill does).
    template <class B, class Lines, class KeyOf, class UserOf>
    Contribution ofBill(const B &bill, std::int64_t at, bool sale, bool returned, bool preBill, const Lines &purchases,
                        KeyOf keyOf, UserOf userOfBill)
    {
        Contribution c;
        c.first = c.last = c.at = at;
        c.day = dayOf(c.first);
        RecordFigures &f = c.figures;
        // The bill's figures as its screens and papers show them, in the unit summed in;
        // its rounding counts with its sum. The lines rank by their figures.
        QVarLengthArray<double, 8> lineAmounts;
        const BillSumming::Figures shown =
            BillSumming::of(bill, unit, [&lineAmounts](const auto &, const MoneyRule::Line &l) {
                lineAmounts.append(l.amount - l.discount);
            });
        const double gross = shown.sum + shown.rounding;
        const double discounts = shown.discount;
        const double net = gross - discounts;
        if (preBill) {
            f[sale ? preSaleAmount : preCostAmount] = net;
            f[sale ? preSaleCount : preCostCount] = 1;
            return c;
        }
        if (!sale) {
            f[returned ? returnedPurchaseGross : purchaseGross] = gross;
            f[returned ? returnedPurchaseDiscounts : purchaseDiscounts] = discounts;
            if (returned)
                f[returnedPurchasesCount] = 1;
            return c;
        }
        const double sign = returned ? -1 : 1;
        f[returned ? returnedSaleGross : saleGross] = gross;
        f[returned ? returnedSaleDiscounts : saleDiscounts] = discounts;
        f[returned ? returnedSaleTax : saleTax] = shown.tax;
        f[salesRounding] = sign * shown.rounding;
        f[cash] = sign * bill.cashSum();
        f[pos] = sign * bill.atmSum();
        f[card] = sign * bill.cardSum();
        f[cheque] = sign * bill.chequeSum();
        if (returned)
            f[returnedSalesCount] = 1;
        c.salesPoint = true;
        c.sales = sign * net;
        if (!returned)
            c.receipts = bill.atmSum() + bill.cashSum() + bill.chequeSum() + bill.cardSum();
        c.user = userOfBill();
        c.userAmount = sign * net;
        c.tier = returned ? returnTier : saleTier;
        c.lines.reserve(std::size_t(purchases.size()));
        int i = 0;
        for (const auto &line : purchases) {
            c.lines.push_back({rankOf(keyOf(line)), i, line.quantity, lineAmounts[i]});
            ++i;
        }
        return c;
    }

    Contribution of(const Payment &expense)
    {
        return ofExpense(micros(expense.deliveryDate), expense.amount, expense.type, expense.method);
    }

    Contribution of(const EncodedPayment &expense)
    {
        return ofExpense(expense.deliveryMicros, expense.amount, expense.type, expense.method);
    }

    // An expense's or income's contribution, from a Payment or from one read from its bytes.
    template <class Text>
    Contribution ofExpense(std::int64_t at, double signedAmount, const std::optional<Text> &type,
                           const std::optional<Text> &method)
    {
        Contribution c;
        c.first = c.last = c.at = at;
        c.day = dayOf(c.first);
        const double amount = std::abs(signedAmount);
        if (!isMethod(type, QStringLiteral("sale"))) {
            c.figures[otherExpenses] = amount;
            return c;
        }
        c.figures[otherIncomes] = amount;
        c.figures[isMethod(method, PayMethod::atm)      ? pos
                  : isMethod(method, PayMethod::card)   ? card
                  : isMethod(method, PayMethod::cheque) ? cheque
                                                        : cash] = amount;
        c.receipts = amount;
        return c;
    }

    void leave(Entry &e)
    {
        auto it = days.find(e.day);
        if (it == days.end())
            return;
        auto &members = it->second.members;
        members.erase(std::remove(members.begin(), members.end(), &e), members.end());
        it->second.dirty = true;
        if (members.empty())
            days.erase(it);
    }

    // The key's entry, out of its day, made when absent; none when `keep` is false (the
    // key is then taken out). `last`: keys read in box order go to the end, without a search.
    Entry *enter(Records &records, const yurn::Key &key, bool keep, bool last)
    {
        const bool atEnd = last && (records.empty() || records.back().compare(key) < 0);
        if (Entry *e = atEnd ? nullptr : records.find(key)) {
            leave(*e);
            if (keep)
                return e;
            kept.remove(e);
            records.erase(e);
            return nullptr;
        }
        if (!keep)
            return nullptr;
        return atEnd ? records.append(key) : records.insert(key);
    }

    // The entry in its day, with the contribution just made of its record: kept while
    // the boxes are first read, else only its day.
    void settle(Entry &e, Contribution &&c)
    {
        e.day = c.day;
        e.loaded = kNotLoaded;
        if (loading && loading->size() < kNotLoaded) {
            e.loaded = std::uint32_t(loading->size());
            loading->push_back(std::move(c));
        }
        // While the boxes are first read the days' members grow in the reading's memory;
        // they are then copied to their length (keepDays).
        Day &day = days.try_emplace(e.day, loading ? readingMemory : &memory).first->second;
        day.members.push_back(&e);
        day.dirty = true;
    }

    // `keep`: the record is kept, as no box will give it again (else its box is read
    // when its day is summed again).
    template <class R>
    void put(Records &records, const yurn::Key &key, std::shared_ptr<const R> record, bool keep, bool last = false)
    {
        Entry *e = enter(records, key, record != nullptr, last);
        if (!e)
            return;
        if (keep)
            kept.insert(e, record);
        else
            kept.remove(e);
        settle(*e, of(*record));
    }

    // A record read from its stored bytes, in box order.
    template <class Read>
    void putRead(Records &records, const yurn::Key &key, const Read &read)
    {
        Entry *e = enter(records, key, true, true);
        kept.remove(e);
        settle(*e, of(read));
    }

    // An entry's record: the one kept, else read from its box. None when the box no
    // longer holds the key or cannot read it.
    template <class R>
    std::shared_ptr<const R> recordOf(const Entry &e, const yurn::Box<R> &box) const
    {
        if (auto it = kept.constFind(&e); it != kept.constEnd())
            return std::static_pointer_cast<const R>(*it);
        if (box && box.isOpen()) {
            try {
                return box.get(e.keyOf());
            } catch (const std::exception &) {
            }
        }
        return nullptr;
    }
    std::shared_ptr<const Order> orderOf(const Entry &e) const { return recordOf(e, orderBox); }
    std::shared_ptr<const Bill> billOf(const Entry &e) const { return recordOf(e, billBox); }
    std::shared_ptr<const Payment> expenseOf(const Entry &e) const { return recordOf(e, expenseBox); }

    // What an entry's record adds: the one made while the boxes are first read, else made
    // now into `scratch` from the record kept, the order box's digest of it, its stored
    // bytes or the record read from its box. None when its box no longer holds it (its
    // change is on its way).
    const Contribution *contributionOf(const Entry &e, Contribution &scratch)
    {
        if (loading && e.loaded != kNotLoaded)
            return &(*loading)[e.loaded];
        if (!kept.contains(&e)) {
            yurn::HeldValue held;
            switch (e.kind()) {
            case orderKind:
                if (orderBox && orderBox.isOpen()) {
                    try {
                        const std::shared_ptr<const void> digest = orderBox.raw().digest(e.keyOf());
                        const auto *d = static_cast<const OrderDigest *>(digest.get());
                        if (const auto totals = d ? d->totals() : std::nullopt) {
                            OrderPart<HashedBytes> part;
                            partOf(part, *totals);
                            scratch = of(part);
                            return &scratch;
                        }
                    } catch (const std::exception &) {
                    }
                }
                if (heldBytes(orderBox, e, held, bytesScratch)) {
                    EncodedOrder order;
                    if (order.read(held.encoded, held.size, held.registry)) {
                        OrderPart<HashedBytes> part;
                        sumOrder(part, order);
                        scratch = of(part);
                        return &scratch;
                    }
                }
                break;
            case billKind:
                if (heldBytes(billBox, e, held, bytesScratch)) {
                    EncodedBill bill;
                    if (bill.read(held.encoded, held.size, held.registry)) {
                        scratch = of(bill);
                        return &scratch;
                    }
                }
                break;
            case expenseKind:
                if (heldBytes(expenseBox, e, held, bytesScratch)) {
                    EncodedPayment expense;
                    if (expense.read(held.encoded, held.size, held.registry)) {
                        scratch = of(expense);
                        return &scratch;
                    }
                }
                break;
            }
        }
        switch (e.kind()) {
        case orderKind:
            if (const auto order = orderOf(e)) {
                scratch = of(*order);
                return &scratch;
            }
            break;
        case billKind:
            if (const auto bill = billOf(e)) {
                scratch = of(*bill);
                return &scratch;
            }
            break;
        case expenseKind:
            if (const auto expense = expenseOf(e)) {
                scratch = of(*expense);
                return &scratch;
            }
            break;
        }
        return nullptr;
    }

    // Sums one day's members again, each one's contribution made anew (or taken from those
    // made while the boxes are first read).
    void sum(Day &day)
    {
        day.figures.fill(0);
        day.hasSales = day.hasReceipts = day.hasDates = false;
        day.sales = day.receipts = 0;
        auto &users = userScratch;
        auto &ranks = rankScratch;
        users.clear();
        ranks.clear();
        userSlots.assign(std::size_t(userNames.size()), -1);
        rankSlots.resize(std::size_t(rankIds.size()), -1);
        // Room for the entries a day usually has (the scratch keeps it for the next day).
        ranks.reserve(std::min(day.members.size() * 4, rankSlots.size()));
        users.reserve(std::min(day.members.size(), userSlots.size()));
        Contribution scratch;
        for (std::size_t member = 0; member < day.members.size(); ++member) {
            const Entry *e = day.members[member];
            const Contribution *made = contributionOf(*e, scratch);
            if (!made)
                continue;
            const Contribution &c = *made;
            c.figures.addTo(day.figures);
            day.first = day.hasDates ? std::min(day.first, c.first) : c.first;
            day.last = day.hasDates ? std::max(day.last, c.last) : c.last;
            day.hasDates = true;
            if (c.salesPoint) {
                day.hasSales = true;
                day.sales += c.sales;
            }
            if (c.receipts > 0) {
                day.hasReceipts = true;
                day.receipts += c.receipts;
            }
            if (c.user >= 0) {
                const Creator by{c.tier, 0, e};
                mergeInto(users, userSlots, c.user, [&](UserPart &u) {
                    u.amount += c.userAmount;
                    if (by.before(u.creator))
                        u.creator = by;
                });
            }
            for (const RankLine &line : c.lines) {
                const Creator by{c.tier, line.line, e};
                mergeInto(ranks, rankSlots, line.rank, [&](RankPart &r) {
                    if (c.tier == returnTier) {
                        r.returnedQuantity += line.quantity;
                        r.returnedAmount += line.amount;
                        return;
                    }
                    r.quantity += line.quantity;
                    r.amount += line.amount;
                    if (!r.created || by.before(r.creator)) {
                        r.created = true;
                        r.creator = by;
                        r.member = member;
                    }
                });
            }
        }
        std::size_t sold = 0, returned = 0, far = 0;
        for (const auto &[id, part] : ranks) {
            rankSlots[std::size_t(id)] = -1;
            sold += part.created;
            returned += part.returnedQuantity != 0 || part.returnedAmount != 0;
            far += part.created && (part.member >= DayRank::kNear || std::size_t(part.creator.line) >= DayRank::kNear);
        }
        // Each made to its length: the days of a large store hold many of them.
        std::pmr::vector<DayRank> dayRanks(day.ranks.get_allocator());
        dayRanks.reserve(sold);
        std::pmr::vector<DayReturn> dayReturns(day.returns.get_allocator());
        dayReturns.reserve(returned);
        std::pmr::vector<std::pair<int, Creator>> farFirsts(day.farFirsts.get_allocator());
        farFirsts.reserve(far);
        for (const auto &[id, part] : ranks) {
            if (part.created) {
                const bool near = part.member < DayRank::kNear && std::size_t(part.creator.line) < DayRank::kNear;
                dayRanks.push_back({part.quantity, part.amount, id,
                                    near ? std::uint32_t(part.member) << 16 | std::uint32_t(part.creator.line) : DayRank::kFar});
                if (!near)
                    farFirsts.push_back({id, part.creator});
            }
            if (part.returnedQuantity != 0 || part.returnedAmount != 0)
                dayReturns.push_back({id, part.returnedQuantity, part.returnedAmount});
        }
        day.ranks = std::move(dayRanks);
        day.returns = std::move(dayReturns);
        day.farFirsts = std::move(farFirsts);
        std::pmr::vector<std::pair<int, UserPart>> dayUsers(day.users.get_allocator());
        dayUsers.assign(users.begin(), users.end());
        day.users = std::move(dayUsers);
        day.dirty = false;
    }

    // The days made while the boxes are first read, made again in the ledger's memory, each
    // with room for its members only, before they are summed.
    void keepDays()
    {
        std::map<int, Day> kept;
        for (const auto &[number, day] : days) {
            Day &made = kept.try_emplace(kept.end(), number, &memory)->second;
            made.members.assign(day.members.begin(), day.members.end());
        }
        days.swap(kept);
    }

    // Sums again every day not summed since its members changed.
    void sumDirty(std::map<int, Day>::iterator from, std::map<int, Day>::iterator to)
    {
        for (auto it = from; it != to; ++it)
            if (it->second.dirty)
                sum(it->second);
    }

    // The records in box order, for a period that is not made of whole days.
    template <class R>
    std::vector<std::shared_ptr<R>> listOf(const Records &records) const
    {
        std::vector<std::shared_ptr<R>> out;
        out.reserve(records.size());
        for (const Entry *each : records) {
            std::shared_ptr<const R> record;
            if constexpr (std::is_same_v<R, Order>)
                record = orderOf(*each);
            else if constexpr (std::is_same_v<R, Bill>)
                record = billOf(*each);
            else
                record = expenseOf(*each);
            if (record)
                out.push_back(std::const_pointer_cast<R>(std::move(record)));
        }
        return out;
    }

    // The bytes an entry's record is still held in by its box, when it was made from them,
    // read from the box file into `scratch` (false too when the file no longer holds them).
    template <class R>
    static bool heldBytes(const yurn::Box<R> &box, const Entry &e, yurn::HeldValue &held,
                          std::vector<std::uint8_t> &scratch)
    {
        if (!box || !box.isOpen())
            return false;
        try {
            yurn::HeldValue inBox;
            if (!yurn::heldValue(box.raw(), e.keyOf(), inBox) || !inBox.isStored())
                return false;
            held = yurn::loadHeld(inBox, scratch);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }

    static QString text(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

    // A ranking entry's name, category and unit, from its first line: read from the
    // record's bytes when the box still holds them, else from the record.
    ItemSaleRank describe(const Creator &creator) const
    {
        ItemSaleRank entry;
        yurn::HeldValue held;
        std::vector<std::uint8_t> scratch;
        const bool isKept = kept.contains(creator.entry);
        if (creator.tier == orderTier && !isKept && heldBytes(orderBox, *creator.entry, held, scratch)) {
            EncodedOrder::LineTexts t;
            if (EncodedOrder::lineTexts(held.encoded, held.size, held.registry, creator.line, t)) {
                entry.name = text(t.itemName);
                entry.category = t.category.empty() ? QStringLiteral("بدون دسته‌بندی") : text(t.category);
                entry.unit = t.unit.empty() ? QStringLiteral("عدد") : text(t.unit);
                entry.isMenuItem = true;
                return entry;
            }
        } else if (creator.tier != orderTier && !isKept && heldBytes(billBox, *creator.entry, held, scratch)) {
            EncodedBill::LineTexts t;
            if (EncodedBill::lineTexts(held.encoded, held.size, held.registry, creator.line, t)) {
                entry.name = text(t.wareName);
                entry.category = QStringLiteral("کالا/فروش");
                entry.unit = t.unit.empty() ? QStringLiteral("عدد") : text(t.unit);
                entry.isMenuItem = false;
                return entry;
            }
        }
        if (creator.tier == orderTier) {
            const std::shared_ptr<const Order> order = orderOf(*creator.entry);
            entry.isMenuItem = true;
            if (!order || creator.line >= order->items.size()) { // taken out of the box meanwhile
                entry.category = QStringLiteral("بدون دسته‌بندی");
                entry.unit = QStringLiteral("عدد");
                return entry;
            }
            const Item &line = order->items[creator.line];
            entry.name = line.itemName;
            entry.category = line.category.isEmpty() ? QStringLiteral("بدون دسته‌بندی") : line.category;
            entry.unit = line.unit.isEmpty() ? QStringLiteral("عدد") : line.unit;
            entry.isMenuItem = true;
        } else {
            const std::shared_ptr<const Bill> bill = billOf(*creator.entry);
            entry.category = QStringLiteral("کالا/فروش");
            entry.isMenuItem = false;
            if (!bill || creator.line >= bill->purchases.size()) { // taken out of the box meanwhile
                entry.unit = QStringLiteral("عدد");
                return entry;
            }
            const Purchase &line = bill->purchases[creator.line];
            entry.name = line.wareName;
            entry.category = QStringLiteral("کالا/فروش");
            entry.unit = line.unit.isEmpty() ? QStringLiteral("عدد") : line.unit;
            entry.isMenuItem = false;
        }
        return entry;
    }

    // Sums every day again when the shop's currency counts in another unit than the
    // days were summed in.
    void useUnit(MoneyRule::Unit now)
    {
        if (now == unit)
            return;
        unit = now;
        for (auto &[number, day] : days)
            day.dirty = true;
    }

    // Returns whose entry no sale of the period made (a return at another price than the
    // sale's) are taken off the first entry of their ware, as the record-by-record pass
    // takes them; those of a ware not sold in the period stay out.
    void returnsAtOtherPrices(std::vector<RankPart> &ranks) const
    {
        const auto stray = [](const RankPart &r) { return !r.created && (r.returnedQuantity != 0 || r.returnedAmount != 0); };
        if (std::none_of(ranks.begin(), ranks.end(), stray))
            return;
        std::vector<QString> wares(ranks.size());
        for (auto it = rankIds.cbegin(); it != rankIds.cend(); ++it)
            if (std::size_t(it.value()) < wares.size())
                wares[std::size_t(it.value())] = RankingKey::ware(it.key());
        QHash<QString, std::size_t> first;
        for (std::size_t id = 0; id < ranks.size(); ++id) {
            if (!ranks[id].created)
                continue;
            auto it = first.find(wares[id]);
            if (it == first.end())
                first.insert(wares[id], id);
            else if (ranks[id].creator.before(ranks[*it].creator))
                *it = id;
        }
        for (std::size_t id = 0; id < ranks.size(); ++id) {
            if (!stray(ranks[id]))
                continue;
            const auto to = first.constFind(wares[id]);
            if (to == first.constEnd())
                continue;
            ranks[*to].returnedQuantity += std::exchange(ranks[id].returnedQuantity, 0);
            ranks[*to].returnedAmount += std::exchange(ranks[id].returnedAmount, 0);
        }
    }

    AnalyticsSummary summary(int firstDay, int lastDay)
    {
        AnalyticsSummary s;
        Figures f{};
        const auto from = days.lower_bound(firstDay);
        const auto to = days.upper_bound(lastDay);
        sumDirty(from, to);
        std::vector<UserPart> users(std::size_t(userNames.size()));
        std::vector<bool> userSeen(users.size(), false);
        std::vector<int> userOrder;
        std::vector<RankPart> ranks(std::size_t(rankIds.size()));
        std::vector<bool> rankSeen(ranks.size(), false);
        std::vector<int> rankOrder;
        Contribution scratch;
        for (auto it = from; it != to; ++it) {
            Day &day = it->second;
            add(f, day.figures);
            if (lastDay - firstDay < kDaysOfRecordPoints) {
                // A few days: a point per record, at its own time.
                for (const Entry *e : day.members) {
                    const Contribution *c = contributionOf(*e, scratch);
                    if (!c)
                        continue;
                    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(c->at / 1000 - (c->at % 1000 < 0 ? 1 : 0), Qt::UTC);
                    if (c->salesPoint)
                        s.salesPoints.append({c->sales, moment});
                    if (c->receipts > 0)
                        s.receiptPoints.append({c->receipts, moment});
                }
            } else {
                const QDateTime noon = noonOf(it->first);
                if (day.hasSales)
                    s.salesPoints.append({day.sales, noon});
                if (day.hasReceipts)
                    s.receiptPoints.append({day.receipts, noon});
            }
            for (const auto &[id, part] : day.users) {
                UserPart &u = users[std::size_t(id)];
                if (!userSeen[std::size_t(id)]) {
                    userSeen[std::size_t(id)] = true;
                    userOrder.push_back(id);
                }
                u.amount += part.amount;
                if (part.creator.before(u.creator))
                    u.creator = part.creator;
            }
            for (const DayRank &part : day.ranks) {
                RankPart &r = ranks[std::size_t(part.rank)];
                if (!rankSeen[std::size_t(part.rank)]) {
                    rankSeen[std::size_t(part.rank)] = true;
                    rankOrder.push_back(part.rank);
                }
                r.quantity += part.quantity;
                r.amount += part.amount;
                const Creator by = day.firstOf(part);
                if (!r.created || by.before(r.creator)) {
                    r.created = true;
                    r.creator = by;
                }
            }
            for (const DayReturn &part : day.returns) {
                RankPart &r = ranks[std::size_t(part.rank)];
                r.returnedQuantity += part.quantity;
                r.returnedAmount += part.amount;
            }
        }
        returnsAtOtherPrices(ranks);

        s.returnedSalesCount = int(f[returnedSalesCount]);
        s.returnedPurchasesCount = int(f[returnedPurchasesCount]);
        s.preSaleCount = int(f[preSaleCount]);
        s.preSaleAmount = f[preSaleAmount];
        s.preCostCount = int(f[preCostCount]);
        s.preCostAmount = f[preCostAmount];
        s.cashTotal = f[cash];
        s.posTotal = f[pos];
        s.cardTotal = f[card];
        s.chequeTotal = f[cheque];
        s.otherExpenses = f[otherExpenses];
        s.otherIncomes = f[otherIncomes];
        s.ordersNet = f[orderGross] - f[orderDiscounts];
        s.saleBillsNet = f[saleGross] - f[saleDiscounts];
        s.returnedSalesNet = f[returnedSaleGross] - f[returnedSaleDiscounts];
        s.totalDiscounts = f[orderDiscounts] + f[saleDiscounts] - f[returnedSaleDiscounts];
        s.totalTax = f[orderTax] + f[saleTax] - f[returnedSaleTax];
        s.netSales = s.ordersNet + s.saleBillsNet - s.returnedSalesNet;
        s.salesRounding = f[salesRounding];
        s.purchasesNet = f[purchaseGross] - f[purchaseDiscounts];
        s.returnedPurchasesNet = f[returnedPurchaseGross] - f[returnedPurchaseDiscounts];
        s.totalCosts = (s.purchasesNet - s.returnedPurchasesNet) + s.otherExpenses;
        s.netProfit = s.netSales + s.otherIncomes - s.totalCosts;
        s.treasuryTotal = s.cashTotal + s.posTotal + s.cardTotal + s.chequeTotal;

        // Users and ranking entries in the order the record-by-record pass meets them.
        std::sort(userOrder.begin(), userOrder.end(), [&](int a, int b) {
            return users[std::size_t(a)].creator.before(users[std::size_t(b)].creator);
        });
        for (int id : userOrder)
            s.userSales.append({userNames[id], users[std::size_t(id)].amount});

        rankOrder.erase(std::remove_if(rankOrder.begin(), rankOrder.end(),
                                       [&](int id) { return !ranks[std::size_t(id)].created; }),
                        rankOrder.end());
        std::sort(rankOrder.begin(), rankOrder.end(), [&](int a, int b) {
            return ranks[std::size_t(a)].creator.before(ranks[std::size_t(b)].creator);
        });
        QList<ItemSaleRank> ranking;
        ranking.reserve(qsizetype(rankOrder.size()));
        for (int id : rankOrder) {
            const RankPart &r = ranks[std::size_t(id)];
            ItemSaleRank entry = describe(r.creator);
            entry.quantity = r.quantity - r.returnedQuantity;
            entry.amount = r.amount - r.returnedAmount;
            ranking.append(std::move(entry));
        }
        std::stable_sort(ranking.begin(), ranking.end(),
                         [](const ItemSaleRank &a, const ItemSaleRank &b) { return a.amount > b.amount; });
        shareSold(ranking);
        s.itemRanking = std::move(ranking);
        return s;
    }

    // A box's value as held, with the key it is held under (both valid until the box is
    // written).
    struct Held {
        const yurn::Key *key;
        yurn::HeldValue value;
        std::shared_ptr<const void> digest; // the box's digest of the record, when asked for
    };

    // With `digests`, each with the box's digest of its record (the same walk of the
    // box's index, in the same key order).
    std::pmr::vector<Held> heldOf(const yurn::BoxImpl &box, bool digests)
    {
        std::pmr::vector<Held> held(readingMemory);
        held.reserve(box.length());
        yurn::forEachHeld(box, [&](const yurn::Key &key, const yurn::HeldValue &value) {
            held.push_back({&key, value, nullptr});
            return true;
        });
        if (digests) {
            std::size_t i = 0;
            box.forEachDigest([&](const yurn::Key &key, const std::shared_ptr<const void> &digest) {
                if (i >= held.size() || held[i].key != &key)
                    return false; // not the same walk: the records are read from their bytes
                held[i++].digest = digest;
                return true;
            });
        }
        return held;
    }

    // Runs work(from, to) over a range in slices, taken in turn by the pool's threads and,
    // once it has nothing else to do, by the thread that waits for them.
    template <class Work>
    class InSlices {
    public:
        explicit InSlices(Work work) : work_(std::move(work)) {}
        InSlices(const InSlices &) = delete;
        InSlices &operator=(const InSlices &) = delete;
        // The pool's work refers to what is here: waited for on every way out.
        ~InSlices()
        {
            try {
                wait();
            } catch (...) { // thrown to the caller already, or on the way out with another
            }
        }

        // Starts [begin, end) on the pool's threads, without waiting.
        void start(std::size_t begin, std::size_t end)
        {
            end_ = end;
            next_.store(begin);
            const int helpers = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
            for (int i = 0; i < helpers; ++i)
                running_.push_back(QtConcurrent::run([this] { take(); }));
        }

        // Takes slices with the pool's threads until none is left, then waits for theirs.
        void finish()
        {
            take();
            wait();
        }

    private:
        void take()
        {
            for (std::size_t from = next_.fetch_add(kSlice); from < end_; from = next_.fetch_add(kSlice))
                work_(from, std::min(from + kSlice, end_));
        }

        // Waits for every thread's part, then throws the first failure of one.
        void wait()
        {
            std::exception_ptr failed;
            for (QFuture<void> &f : running_) {
                try {
                    f.waitForFinished();
                } catch (...) {
                    if (!failed)
                        failed = std::current_exception();
                }
            }
            running_.clear();
            if (failed)
                std::rethrow_exception(failed);
        }

        Work work_;
        std::size_t end_ = 0;
        std::atomic<std::size_t> next_{0};
        std::vector<QFuture<void>> running_;
    };

    // Orders, bills and other expenses: each one taken from the box's digest of it when
    // the digest holds what is needed (fromDigest), else read from its bytes when the box
    // holds it so (readOne), decoded only when they hold a form read otherwise. The
    // digests are taken and the bytes read from the box file and checked on the pool's
    // threads a block at a time, the next block while this thread takes in the one read
    // before, in key order, and this thread then helps with what is left of it (the box
    // is not written meanwhile: nothing here writes it, and this thread waits for the
    // pool before it returns).
    template <class R, class ReadOne, class FromDigest>
    void loadRead(const yurn::Box<R> &box, Records &records, ReadOne readOne, FromDigest fromDigest)
    {
        using Read = std::remove_reference_t<typename FirstArgument<decltype(&ReadOne::operator())>::type>;
        constexpr bool digests = !std::is_same_v<FromDigest, std::nullptr_t>;
        // The entries' block is made while the box's index is walked.
        records.reserve(box.length(), true);
        const std::pmr::vector<Held> held = heldOf(box.raw(), digests);
        struct Slot {
            bool read = false;
            Read value; // points into its slice's bytes or into its digest
        };
        // A slice's records' bytes, read from the box file together.
        struct SliceBytes {
            std::vector<yurn::HeldValue> stored;
            std::vector<yurn::HeldValue> loaded;
            std::vector<std::uint8_t> bytes;
        };
        // Small enough that the slices' bytes stay a few megabytes.
        constexpr std::size_t kBlock = 1024;
        static_assert(kBlock % kSlice == 0);
        // Two blocks' room: the one being read and the one being taken in.
        std::pmr::vector<Slot> reads(std::min(2 * kBlock, held.size()), readingMemory);
        std::vector<SliceBytes> slices(2 * kBlock / kSlice);
        // Their room is made here, by this thread, more than a slice takes (the reads of
        // a small box file take much of it at once): made by a pool's thread, it stays
        // with that thread's heap once given back, megabytes of it for the rest of the run.
        constexpr std::size_t kSliceRoom = std::size_t(2) << 20;
        for (SliceBytes &slice : slices) {
            slice.bytes.reserve(kSliceRoom);
            slice.stored.reserve(kSlice);
            slice.loaded.reserve(kSlice);
        }
        const auto readBlock = [&held, &reads, &slices, readOne, fromDigest](std::size_t from, std::size_t to) {
            // Taken from their digests where they have what is needed; the others read
            // from the box file into the slice's bytes with as few reads as their places
            // allow, each record's frame checked (what is read points into those bytes
            // until it is taken in); a record whose bytes the file no longer holds is left
            // to the box, whose read reports it.
            SliceBytes &slice = slices[(from % (2 * kBlock)) / kSlice];
            slice.stored.clear();
            std::array<std::uint16_t, kSlice> fromBytes; // the slice's places of those read from bytes
            std::size_t count = 0;
            for (std::size_t i = from; i < to; ++i) {
                Slot &slot = reads[i % (2 * kBlock)];
                slot.read = false;
                const Held &h = held[i];
                if constexpr (digests) {
                    if (!h.value.decoded && h.value.isStored() && h.digest && fromDigest(slot.value, h.digest.get())) {
                        slot.read = true;
                        continue;
                    }
                }
                slice.stored.push_back(h.value);
                fromBytes[count++] = std::uint16_t(i - from);
            }
            if (count == 0)
                return;
            yurn::loadHeldMany(slice.stored, slice.bytes, slice.loaded);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = from + fromBytes[k];
                const yurn::HeldValue &v = slice.loaded[k];
                Slot &slot = reads[i % (2 * kBlock)];
                if (v.isStored() && !v.inFile) {
                    try {
                        slot.read = readOne(slot.value, v);
                    } catch (const yurn::YurnError &) {
                    }
                }
            }
        };
        InSlices<decltype(readBlock)> reading(readBlock);
        if (!held.empty())
            reading.start(0, std::min(kBlock, held.size()));
        std::vector<yurn::Key> decode;
        for (std::size_t begin = 0; begin < held.size(); begin += kBlock) {
            const std::size_t end = std::min(begin + kBlock, held.size());
            reading.finish();
            knownRanks = rankIdsByBytes;
            knownUsers = userIdsByBytes;
            if (end < held.size())
                reading.start(end, std::min(end + kBlock, held.size()));
            for (std::size_t i = begin; i < end; ++i) {
                const Held &h = held[i];
                const Slot &slot = reads[i % (2 * kBlock)];
                if (h.value.decoded)
                    put(records, *h.key, std::shared_ptr<const R>(yurn::Box<R>::Traits::fromValue(*h.value.decoded)), false,
                        true);
                else if (slot.read)
                    putRead(records, *h.key, slot.value);
                else
                    decode.push_back(*h.key);
            }
        }
        for (const yurn::Key &key : decode)
            put(records, key, std::shared_ptr<const R>(box.get(key)), false);
    }

};

AnalyticsLedger::AnalyticsLedger(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {}

AnalyticsLedger::~AnalyticsLedger() = default;

void AnalyticsLedger::putOrder(const yurn::Key &key, std::shared_ptr<const Order> order)
{
    d->put(d->orders, key, std::move(order), true);
}

void AnalyticsLedger::putBill(const yurn::Key &key, std::shared_ptr<const Bill> bill)
{
    d->put(d->bills, key, std::move(bill), true);
}

void AnalyticsLedger::putExpense(const yurn::Key &key, std::shared_ptr<const Payment> expense)
{
    d->put(d->expenses, key, std::move(expense), true);
}

void AnalyticsLedger::clear()
{
    d->subscriptions.clear();
    d->orderBox = {};
    d->billBox = {};
    d->expenseBox = {};
    d->days.clear();
    d->kept.clear();
    d->orders.clear();
    d->bills.clear();
    d->expenses.clear();
}

std::size_t AnalyticsLedger::recordCount() const { return d->orders.size() + d->bills.size() + d->expenses.size(); }

bool AnalyticsLedger::followStore()
{
    clear();
    d->unit = MoneyRule::unitOf(); // the days read now are summed in it
    yurn::Box<Order> orders = YurnBoxes::getOrders();
    yurn::Box<Bill> bills = YurnBoxes::getBills();
    yurn::Box<Payment> expenses = YurnBoxes::getExpenses();
    if (!orders || !bills || !expenses || !orders.isOpen() || !bills.isOpen() || !expenses.isOpen())
        return false;
    const auto watch = [this](auto box, Records &records) {
        d->subscriptions.push_back(box.watch([this, box, &records](const yurn::BoxEvent &event) {
            // The box's current record of the key: an event may come after later changes.
            // It is not kept: the box gives it again when its day is summed.
            using Record = typename decltype(box.get(event.key))::element_type;
            std::shared_ptr<const Record> record;
            try {
                if (box.isOpen())
                    record = box.get(event.key);
            } catch (const std::exception &) {
            }
            d->put(records, event.key, std::move(record), false);
            emit changed();
        }));
    };
    watch(orders, d->orders);
    watch(bills, d->bills);
    watch(expenses, d->expenses);
    d->orderBox = orders;
    d->billBox = bills;
    d->expenseBox = expenses;
    // What the first reading needs only meanwhile (the walks of the boxes' indexes, the
    // records' contributions until every day is summed) is in memory of its own, given
    // back to the system at once when it is done.
    struct Reading {
        BulkMemory memory;
        Impl::BackingAhead backing; // ends before the memory goes
        std::pmr::vector<Contribution> contributions{&memory};
        Impl *d;
        explicit Reading(Impl *impl) : d(impl)
        {
            d->loading = &contributions;
            d->readingMemory = &memory;
        }
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;
        ~Reading()
        {
            d->loading = nullptr;
            d->readingMemory = nullptr;
        }
    } reading(d.get());
    const std::size_t count = orders.length() + bills.length() + expenses.length();
    Impl::prepareMemory(count * sizeof(Contribution) + orders.length() * sizeof(Impl::Held), reading.memory,
                        reading.backing);
    reading.contributions.reserve(count);
    // The entries.
    d->prepareMemory(count * sizeof(Entry));
    // The numbers of the user and the lines' entries known when the block was started.
    const auto lookUp = [known = d.get()](OrderPart<HashedBytes> &part) {
        for (auto &line : part.lines)
            line.key.id = known->knownRanks.find(line.key);
        if (part.user)
            part.user->id = known->knownUsers.find(*part.user);
    };
    try {
        d->loadRead(
            orders, d->orders,
            [lookUp](OrderPart<HashedBytes> &part, const yurn::HeldValue &v) {
                EncodedOrder order;
                if (!order.read(v.encoded, v.size, v.registry))
                    return false;
                sumOrder(part, order);
                lookUp(part);
                return true;
            },
            [lookUp](OrderPart<HashedBytes> &part, const void *digest) {
                const auto totals = static_cast<const OrderDigest *>(digest)->totals();
                if (!totals)
                    return false;
                partOf(part, *totals);
                lookUp(part);
                return true;
            });
        d->loadRead(
            bills, d->bills,
            [](EncodedBill &bill, const yurn::HeldValue &v) { return bill.read(v.encoded, v.size, v.registry); }, nullptr);
        d->loadRead(
            expenses, d->expenses,
            [](EncodedPayment &expense, const yurn::HeldValue &v) { return expense.read(v.encoded, v.size, v.registry); },
            nullptr);
        d->keepDays();
    } catch (...) {
        clear(); // nothing is kept of the reading's memory
        throw;
    }
    // Every day summed while the contributions are at hand; then only the sums are kept.
    d->sumDirty(d->days.begin(), d->days.end());
    for (const Records *records : {&d->orders, &d->bills, &d->expenses})
        for (Entry *e : *records)
            e->loaded = kNotLoaded;
    return true;
}

bool AnalyticsLedger::ensureFollowing()
{
    const bool open = YurnBoxes::isOpen(YurnBoxes::orderDb) && YurnBoxes::isOpen(YurnBoxes::billDb)
                      && YurnBoxes::isOpen(YurnBoxes::expenseDb);
    if (open && d->orderBox && d->billBox && d->expenseBox && d->orderBox.isOpen() && d->billBox.isOpen()
        && d->expenseBox.isOpen() && d->orderBox.impl() == YurnBoxes::getOrders().impl()
        && d->billBox.impl() == YurnBoxes::getBills().impl() && d->expenseBox.impl() == YurnBoxes::getExpenses().impl())
        return true;
    if (!open) {
        clear();
        return false;
    }
    return followStore();
}

AnalyticsLedger &AnalyticsLedger::shared()
{
    static QPointer<AnalyticsLedger> ledger;
    if (!ledger)
        ledger = new AnalyticsLedger(QCoreApplication::instance());
    return *ledger;
}

AnalyticsSummary AnalyticsLedger::summary(const ReportPeriod &period) const
{
    d->useUnit(MoneyRule::unitOf());
    const bool wholeDays = period.start.isValid() && period.end.isValid()
                           && period.start == period.start.date().startOfDay()
                           && period.end == period.end.date().startOfDay();
    if (!wholeDays) {
        return AnalyticsCalculator::calculate(d->listOf<Order>(d->orders), d->listOf<Bill>(d->bills),
                                              d->listOf<Payment>(d->expenses), period);
    }
    return d->summary(int(period.start.date().toJulianDay()), int(period.end.date().toJulianDay()) - 1);
}

ReportPeriod AnalyticsLedger::allTime(const QDateTime &now) const
{
    bool any = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    d->sumDirty(d->days.begin(), d->days.end());
    for (const auto &[number, day] : d->days) {
        if (!day.hasDates)
            continue;
        first = any ? std::min(first, day.first) : day.first;
        last = any ? std::max(last, day.last) : day.last;
        any = true;
    }
    return any ? AnalyticsPeriod::allTimeBetween(first, last, now) : AnalyticsPeriod::forPreset(DatePreset::last30Days, now);
}
