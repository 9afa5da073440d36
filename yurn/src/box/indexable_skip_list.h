// IndexableSkipList: the live frames of a box by key, in key order.
//
// Lookup by position walks the skip list (each link carries its width, the level-0
// steps it spans, so positions take logarithmic time); lookup by key goes through a
// hash index of the same nodes. Up to 12 levels; a new node rises at most one level
// above the current top.
//
// Bulk mode (beginBulk/endBulk) serves large batches and the replay at opening:
// new keys are only entered into the hash index, and endBulk sorts them and relinks
// every level in one pass. Positions and iteration are only valid outside bulk mode.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "binary/frame.h"

namespace yurn {

class IndexableSkipList {
public:
    static constexpr int kMaxHeight = 12;

    struct Node;
    struct Link {
        Node *next = nullptr;
        std::size_t width = 0;
    };
    // One key's node: its level + 1 links lie right behind it, in the same block.
    struct Node {
        Frame frame;
        std::uint32_t mark = 0; // the batch that last wrote this node
        std::int16_t level = 0; // -1: removed in bulk mode, freed by endBulk
        bool linked = false;
        const Key &key() const { return frame.key; }
        Link *links() { return reinterpret_cast<Link *>(reinterpret_cast<char *>(this) + sizeof(Node)); }
        const Link *links() const
        {
            return reinterpret_cast<const Link *>(reinterpret_cast<const char *>(this) + sizeof(Node));
        }
    };

    IndexableSkipList();
    ~IndexableSkipList();
    IndexableSkipList(const IndexableSkipList &) = delete;
    IndexableSkipList &operator=(const IndexableSkipList &) = delete;

    // Stores the frame under its key. Returns the previous frame of the key, if any;
    // *stored points at the frame as held by the list. The node takes `mark`;
    // *previousMark receives the mark of the node it replaced.
    std::optional<Frame> insert(Frame frame, Frame **stored = nullptr, std::uint32_t mark = 0,
                                std::uint32_t *previousMark = nullptr);
    std::optional<Frame> remove(const Key &key, std::uint32_t *previousMark = nullptr);
    Node *getNode(const Key &key) const;
    // Asks the processor to fetch the index slot of the key with that hash
    // (Key::hash), so that a later insert or lookup of the key need not wait for it.
    void prefetch(std::size_t keyHash) const { prefetchLine(table_.data() + (mix(keyHash) & mask_)); }
    Frame *find(const Key &key) const
    {
        Node *n = getNode(key);
        return n ? &n->frame : nullptr;
    }
    // std::out_of_range when index is not below length().
    Node *getNodeAt(std::size_t index) const;
    void clear();

    void beginBulk() { bulk_ = true; }
    // Makes room in the hash index for that many more keys.
    void reserve(std::size_t entries);
    void endBulk();
    bool inBulk() const { return bulk_; }

    std::size_t length() const { return length_; }
    int height() const { return height_; }
    Node *first() const { return head_->links()[0].next; }
    static Node *next(const Node *n) { return n->links()[0].next; }

    // Checks every invariant (tests).
    bool checkInvariants() const;

private:
    // Starts loading the cache line that holds `p`.
    static void prefetchLine(const void *p)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(p)));
#else
        __builtin_prefetch(p);
#endif
    }

    struct Slot {
        std::uint64_t hash = 0;
        Node *node = nullptr;
    };
    // A node waiting for endBulk, with a sort key taken while its key was at hand.
    struct Pending {
        std::uint64_t prefix; // integers: value + 2^63; texts: first 8 bytes, big-endian
        bool isText;
        bool fast; // where prefixes differ, their order is the key order
        Node *node;
    };
    static Pending pendingOf(Node *node);
    static bool pendingLess(const Pending &a, const Pending &b);

    int randomLevel();
    void freeAll();
    static Node *makeNode(Frame &&frame, int level);
    static void destroyNode(Node *node);
    void linkNode(Node *node);
    void unlinkNode(Node *node);
    void relinkAll(std::vector<Node *> &sorted);

    static std::uint64_t hashOf(const Key &key) { return mix(key.hash()); }
    static std::uint64_t mix(std::uint64_t x)
    {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return x;
    }
    Slot *findSlot(const Key &key, std::uint64_t hash) const;
    void hashErase(Node *node);
    void growTable();
    void rehash(std::size_t size);

    Node *head_; // no key; links at every level
    int height_ = 1;
    std::size_t length_ = 0;
    std::mt19937_64 random_;
    std::uint64_t bits_ = 0;
    int bitsLeft_ = 0;

    std::vector<Slot> table_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;

    bool bulk_ = false;
    std::vector<Pending> pending_; // bulk mode: nodes not linked yet (or removed: level < 0)
};

} // namespace yurn
