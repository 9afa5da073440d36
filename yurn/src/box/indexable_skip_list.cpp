/*
 * Holds frames in nodes reached two ways: a linear-probing hash table answers lookups by key, and
 * skip list links give key order and positions. Outside bulk mode insert links a new node at once;
 * in bulk mode it only enters it in the table and in pending_, and endBulk sorts, merges and
 * relinks everything. remove works in both modes, taking the node out of the table first and out
 * of the links only if it was linked. Table and links share the same nodes, which the list owns
 * and frees.
 */
#include "box/indexable_skip_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace yurn {

IndexableSkipList::Pending IndexableSkipList::pendingOf(Node *n)
{
    Pending e{0, false, true, n};
    const Key &k = n->key();
    if (k.isInt()) {
        // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFF...FF
        // and 0 becomes 0x8000...00, so -1 sorts first.
        e.prefix = static_cast<std::uint64_t>(k.asInt()) ^ 0x8000000000000000ULL;
        return e;
    }
    e.isText = true;
    const std::string &s = k.asString();
    // Shorter texts are padded with zero bytes: "ab" gives 0x6162000000000000.
    const std::size_t m = std::min<std::size_t>(s.size(), 8);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto c = i < m ? static_cast<unsigned char>(s[i]) : 0;
        if (c >= 0x80)
            e.fast = false; // UTF-16 order may differ from byte order beyond ASCII
        e.prefix = (e.prefix << 8) | c;
    }
    return e;
}

// Integers sort before texts, and an integer's prefix is its whole value. Texts fall back to
// compareKeys when prefixes are equal, as with "longtext1" and "longtext2", or when either has a
// non-ASCII byte among its first eight. The resulting order must agree with compareKeys, because
// endBulk merges by that.
inline bool IndexableSkipList::pendingLess(const Pending &a, const Pending &b)
{
    if (a.isText != b.isText)
        return !a.isText;
    if (!a.isText)
        return a.prefix < b.prefix;
    if (a.fast && b.fast && a.prefix != b.prefix)
        return a.prefix < b.prefix;
    return compareKeys(a.node->key(), b.node->key()) < 0;
}

IndexableSkipList::IndexableSkipList()
    : head_(makeNode(Frame(), kMaxHeight - 1)), random_(std::random_device{}())
{
    // The table size stays a power of two, so that `hash & mask_` picks a slot.
    table_.resize(16);
    mask_ = 15;
}

IndexableSkipList::~IndexableSkipList()
{
    freeAll();
    destroyNode(head_);
}

void IndexableSkipList::freeAll()
{
    Node *n = head_->links()[0].next;
    while (n) {
        Node *nx = n->links()[0].next;
        destroyNode(n);
        n = nx;
    }
    // Nodes waiting in pending_ are not reachable through the links, and those removed during bulk
    // mode are still owned here.
    for (const Pending &p : pending_)
        destroyNode(p.node);
    pending_.clear();
}

void IndexableSkipList::clear()
{
    freeAll();
    for (int i = 0; i < kMaxHeight; ++i)
        head_->links()[i].next = nullptr;
    height_ = 1;
    length_ = 0;
    table_.assign(16, Slot{});
    mask_ = 15;
    used_ = 0;
}

// Counts random bits up to the first 1, so each further level is half as likely: a first bit of 1
// gives level 0, bits 0 then 1 give level 1. The result is at most kMaxHeight - 1.
int IndexableSkipList::randomLevel()
{
    int level = 0;
    for (;;) {
        if (bitsLeft_ == 0) {
            bits_ = random_();
            bitsLeft_ = 64;
        }
        const bool stop = bits_ & 1;
        bits_ >>= 1;
        --bitsLeft_;
        if (stop || level >= kMaxHeight - 1)
            return level;
        ++level;
    }
}

// ---------------------------------------------------------------- hash index


IndexableSkipList::Slot *IndexableSkipList::findSlot(const Key &key, std::uint64_t hash) const
{
    // Probes until an empty slot ends the search. insert and reserve keep the table at most half
    // full, so there is one. Comparing hashes first spares most key comparisons.
    std::size_t i = hash & mask_;
    for (;;) {
        const Slot &s = table_[i];
        if (!s.node)
            return nullptr;
        if (s.hash == hash && s.node->key() == key)
            return const_cast<Slot *>(&s);
        i = (i + 1) & mask_;
    }
}

// The node must be in the table and still have its key, since the search starts from the key's
// hash and stops only at the node.
void IndexableSkipList::hashErase(Node *node)
{
    std::size_t i = hashOf(node->key()) & mask_;
    while (table_[i].node != node)
        i = (i + 1) & mask_;
    // Backward-shift deletion keeps every probe sequence unbroken.
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & mask_;
        if (!table_[j].node)
            break;
        const std::size_t home = table_[j].hash & mask_;
        // True when the entry's home lies after the hole i and up to j, going round the table's
        // end; such an entry must stay, as probes for it never pass the hole. With i = 3 and j =
        // 5, home 4 stays, while home 2 moves into slot 3 and leaves slot 5 as the new hole.
        const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (between)
            continue;
        table_[i] = table_[j];
        i = j;
    }
    table_[i] = Slot{};
    --used_;
}

void IndexableSkipList::growTable() { rehash(table_.size() * 2); }

void IndexableSkipList::rehash(std::size_t size)
{
    std::vector<Slot> old = std::move(table_);
    table_.assign(size, Slot{});
    mask_ = size - 1;
    for (const Slot &s : old) {
        if (!s.node)
            continue;
        // The stored hash is enough: the keys are already distinct, so none is read or compared.
        // Slot pointers taken earlier are no longer valid.
        std::size_t i = s.hash & mask_;
        while (table_[i].node)
            i = (i + 1) & mask_;
        table_[i] = s;
    }
}

// ---------------------------------------------------------------- lookups

IndexableSkipList::Node *IndexableSkipList::getNode(const Key &key) const
{
    Slot *s = findSlot(key, hashOf(key));
    return s ? s->node : nullptr;
}

IndexableSkipList::Node *IndexableSkipList::getNodeAt(std::size_t index) const
{
    if (index >= length_)
        throw std::out_of_range("RangeError (index): Index out of range: index should be less than " +
                                std::to_string(length_) + ": " + std::to_string(index));
    const Node *x = head_;
    // The head counts as rank 0, so index 4 is rank 5. A link's width is stored in the node it
    // leads to: after a step to a node of width 3, 2 remain, and lower levels cover them.
    std::size_t remaining = index + 1;
    for (int l = height_ - 1; l >= 0; --l) {
        while (x->links()[l].next && x->links()[l].next->links()[l].width <= remaining) {
            remaining -= x->links()[l].next->links()[l].width;
            x = x->links()[l].next;
        }
    }
    return const_cast<Node *>(x);
}

// ---------------------------------------------------------------- changes

IndexableSkipList::Node *IndexableSkipList::makeNode(Frame &&frame, int level)
{
    static_assert(alignof(Node) >= alignof(Link) && sizeof(Node) % alignof(Link) == 0);
    static_assert(kMaxHeight <= INT16_MAX);
    // Node and links share one block, so `level` is fixed for as long as the node is linked. Links
    // need no destructor call, which is why destroyNode runs only the node's.
    void *memory = ::operator new(sizeof(Node) + sizeof(Link) * (static_cast<std::size_t>(level) + 1));
    auto *node = new (memory) Node{std::move(frame), 0, static_cast<std::int16_t>(level)};
    new (static_cast<char *>(memory) + sizeof(Node)) Link[static_cast<std::size_t>(level) + 1];
    return node;
}

void IndexableSkipList::destroyNode(Node *node)
{
    node->~Node();
    ::operator delete(node);
}

std::optional<Frame> IndexableSkipList::insert(Frame frame, Frame **stored, std::uint32_t mark,
                                               std::uint32_t *previousMark)
{
    const std::uint64_t hash = hashOf(frame.key);
    // One probe finds the key or the free slot a new key takes.
    if ((used_ + 1) * 2 > table_.size())
        growTable();
    std::size_t slot = hash & mask_;
    for (;;) {
        Slot &s = table_[slot];
        if (!s.node)
            break;
        if (s.hash == hash && s.node->key() == frame.key) {
            // A known key keeps its node, links and position; only frame and mark change. This
            // also holds for nodes pending in bulk mode, whose sort key stays right because the
            // key is equal.
            std::optional<Frame> old(std::move(s.node->frame));
            s.node->frame = std::move(frame);
            if (previousMark)
                *previousMark = s.node->mark;
            s.node->mark = mark;
            if (stored)
                *stored = &s.node->frame;
            return old;
        }
        slot = (slot + 1) & mask_;
    }
    int level = randomLevel();
    Node *node;
    // No height limit applies here: relinkAll derives the height from the highest node it links.
    if (bulk_) {
        node = makeNode(std::move(frame), level);
        pending_.push_back(pendingOf(node));
    } else {
        // Keeps the rise to one level, which is all linkNode makes room for.
        if (level >= height_)
            level = height_;
        node = makeNode(std::move(frame), level);
        linkNode(node);
    }
    node->mark = mark;
    table_[slot] = Slot{hash, node};
    ++used_;
    ++length_;
    if (stored)
        *stored = &node->frame;
    return std::nullopt;
}

void IndexableSkipList::linkNode(Node *node)
{
    Node *update[kMaxHeight];
    std::size_t rank[kMaxHeight];
    if (node->level >= height_) {
        update[height_] = head_;
        rank[height_] = 0;
        ++height_;
    }
    Node *x = head_;
    for (int l = height_ - 1; l >= 0; --l) {
        // rank[l] becomes the position of update[l], the last node before the new one on level l;
        // each level continues from where the one above stopped.
        rank[l] = l == height_ - 1 ? 0 : rank[l + 1];
        while (x->links()[l].next && compareKeys(node->key(), x->links()[l].next->key()) > 0) {
            rank[l] += x->links()[l].next->links()[l].width;
            x = x->links()[l].next;
        }
        update[l] = x;
    }
    const std::size_t position = rank[0] + 1; // 1-based rank of the new node
    for (int l = 0; l <= node->level; ++l) {
        Link &prev = update[l]->links()[l];
        node->links()[l].next = prev.next;
        // The new node splits the link it lands in. If the predecessor has rank 1, the next node
        // width 4 and the new position is 4, the new node gets width 3 and the next one 4 + 1 - 3
        // = 2.
        node->links()[l].width = position - rank[l];
        if (prev.next)
            prev.next->links()[l].width = prev.next->links()[l].width + 1 - node->links()[l].width;
        prev.next = node;
    }
    // Links passing over the new node on higher levels now span one more step.
    for (int l = node->level + 1; l < height_; ++l) {
        if (update[l]->links()[l].next)
            update[l]->links()[l].next->links()[l].width += 1;
    }
    node->linked = true;
}

// Finds the neighbours by key, so the node must still hold its frame.
void IndexableSkipList::unlinkNode(Node *node)
{
    Node *update[kMaxHeight];
    Node *x = head_;
    for (int l = height_ - 1; l >= 0; --l) {
        while (x->links()[l].next && compareKeys(node->key(), x->links()[l].next->key()) > 0)
            x = x->links()[l].next;
        update[l] = x;
    }
    for (int l = 0; l < height_; ++l) {
        if (l <= node->level) {
            Link &prev = update[l]->links()[l];
            prev.next = node->links()[l].next;
            // The two links around the node become one, less the step that disappears: widths 3
            // and 2 give 4.
            if (prev.next)
                prev.next->links()[l].width += node->links()[l].width - 1;
        } else if (update[l]->links()[l].next) {
            update[l]->links()[l].next->links()[l].width -= 1;
        }
    }
    // Lowers the height by one at most. After a bulk relink the levels below may be empty too;
    // walks simply pass through those.
    if (node->level == height_ - 1 && height_ > 1 && !head_->links()[height_ - 1].next)
        --height_;
    node->linked = false;
}

std::optional<Frame> IndexableSkipList::remove(const Key &key, std::uint32_t *previousMark)
{
    Slot *s = findSlot(key, hashOf(key));
    if (!s)
        return std::nullopt;
    Node *node = s->node;
    if (previousMark)
        *previousMark = node->mark;
    // Must come while the key is still in the frame, and ends the use of `s`, since the erase may
    // move other entries into its slot.
    hashErase(node);
    // Unlinking finds the node's neighbours by its key: take the frame out only after.
    const bool linked = node->linked;
    if (linked)
        unlinkNode(node);
    std::optional<Frame> old(std::move(node->frame));
    if (linked)
        destroyNode(node);
    else
        node->level = -1; // still listed in pending_; freed by endBulk
    --length_;
    return old;
}

void IndexableSkipList::reserve(std::size_t entries)
{
    if (bulk_)
        pending_.reserve(pending_.size() + entries);
    // Doubles until the table stays at most half full: 100 new keys in an empty table of 16 slots
    // lead to 256.
    std::size_t size = table_.size();
    while ((used_ + entries) * 2 > size)
        size *= 2;
    if (size != table_.size())
        rehash(size);
}

void IndexableSkipList::endBulk()
{
    bulk_ = false;
    std::vector<Pending> fresh = std::move(pending_);
    pending_ = {};
    // Removed nodes go before the sort, since their frames, keys included, have been moved out.
    std::erase_if(fresh, [](const Pending &p) {
        if (p.node->level >= 0)
            return false;
        destroyNode(p.node); // removed again while in bulk mode
        return true;
    });
    // Nodes linked before bulk mode were kept in order by remove, so without new ones there is
    // nothing to relink.
    if (fresh.empty())
        return;
    std::sort(fresh.begin(), fresh.end(), [](const Pending &a, const Pending &b) { return pendingLess(a, b); });
    // Merge with the nodes already linked, then relink every level.
    std::vector<Node *> all;
    all.reserve(length_);
    std::size_t i = 0;
    for (Node *n = head_->links()[0].next; n; n = n->links()[0].next) {
        // Equal keys cannot meet here: the hash index turned a repeated insert into a replacement.
        while (i < fresh.size() && compareKeys(fresh[i].node->key(), n->key()) < 0)
            all.push_back(fresh[i++].node);
        all.push_back(n);
    }
    while (i < fresh.size())
        all.push_back(fresh[i++].node);
    relinkAll(all);
}

void IndexableSkipList::relinkAll(std::vector<Node *> &sorted)
{
    // One pass in key order: each node is linked behind the last node seen at each
    // of its levels.
    Node *prev[kMaxHeight];
    std::size_t prevRank[kMaxHeight];
    for (int l = 0; l < kMaxHeight; ++l) {
        // Every level starts at the head with rank 0, so a level's first node gets its own rank as
        // width.
        prev[l] = head_;
        prevRank[l] = 0;
    }
    int top = 0;
    std::size_t rank = 0;
    constexpr std::size_t ahead = 8; // nodes lie all over the heap: ask for them early
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + ahead < sorted.size()) {
            prefetchLine(sorted[i + ahead]);
            prefetchLine(sorted[i + ahead] + 1); // its links
        }
        Node *n = sorted[i];
        ++rank;
        const int level = n->level;
        top = std::max(top, level);
        for (int l = 0; l <= level; ++l) {
            prev[l]->links()[l].next = n;
            // The distance from the previous node on this level: ranks 3 and 7 give width 4.
            n->links()[l].width = rank - prevRank[l];
            prev[l] = n;
            prevRank[l] = rank;
        }
        n->linked = true;
    }
    // Ends each level and cuts links left from before the pass. Levels that got no node still have
    // the head in prev, so the head's link is cleared there.
    for (int l = 0; l < kMaxHeight; ++l)
        prev[l]->links()[l].next = nullptr;
    height_ = top + 1;
}

// Returns false in bulk mode, when order and positions are not maintained. Otherwise it checks
// order, widths, counts and that the hash index finds each linked node. Every upper level retraces
// the level-0 chain, so the cost grows with height times length.
bool IndexableSkipList::checkInvariants() const
{
    if (height_ < 1 || height_ > kMaxHeight || bulk_)
        return false;
    std::size_t count = 0;
    for (const Node *n = head_->links()[0].next; n; n = n->links()[0].next) {
        if (n->links()[0].width != 1)
            return false;
        if (n->links()[0].next && compareKeys(n->key(), n->links()[0].next->key()) >= 0)
            return false;
        if (n->level >= height_ || getNode(n->key()) != n)
            return false;
        ++count;
    }
    if (count != length_ || used_ != length_)
        return false;
    for (int l = 1; l < height_; ++l) {
        const Node *prev = head_;
        for (const Node *n = head_->links()[l].next; n; n = n->links()[l].next) {
            std::size_t steps = 0;
            const Node *w = prev;
            // Counts the real level-0 steps between neighbours on this level; reaching the end
            // first means the node is out of order or missing from level 0.
            while (w != n) {
                w = w->links()[0].next;
                if (!w)
                    return false;
                ++steps;
            }
            if (steps != n->links()[l].width)
                return false;
            prev = n;
        }
    }
    // Levels at or above the height must be empty, as linkNode starts using them without clearing
    // them.
    for (int l = height_; l < kMaxHeight; ++l)
        if (head_->links()[l].next)
            return false;
    return true;
}

} // namespace yurn
