// YurnObject: the base of every stored record.
//
// A record put directly under a key of a box is bound to that box and key, so it
// can save or delete itself later:
//
//   auto note = std::make_shared<Note>();
//   notes.put(note->noteId, Value::object(note)); // binds note to the box and key
//   note->text = "...";
//   note->save();          // puts it again under the same key
//   note->deleteFromBox(); // deletes its key
//
// A bound object can be put again only under the same key of the same box
// (YurnError otherwise). Putting another object under its key, deleting the key
// or clearing the box unbinds it; save/deleteFromBox then throw
// "This object is currently not in a box.". Records embedded in other records
// (the payments of an order) are never bound. Copies of a record are unbound.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "util/key.h"

namespace yurn {

class BoxImpl;
class YurnListImpl;

class YurnObject {
public:
    YurnObject() = default;
    YurnObject(const YurnObject &) {}
    YurnObject(YurnObject &&) noexcept {}
    YurnObject &operator=(YurnObject &&) noexcept { return *this; }
    YurnObject &operator=(const YurnObject &) { return *this; }
    virtual ~YurnObject();

    // The box it is stored in (nullptr when not in a box, or when that box is gone).
    std::shared_ptr<BoxImpl> box() const { return box_.lock(); }
    const std::optional<Key> &key() const { return key_; }
    bool isInBox() const { return boxRaw_ != nullptr; }

    // Puts this object again under its key; returns when it is on disk.
    void save();
    // Deletes its key from its box; returns when that is on disk.
    void deleteFromBox();

    // ---- used by the engine only
    // Throws YurnError when the object is bound to another box or another key.
    void checkBinding(const Key &key, const BoxImpl *box) const;
    void init(const Key &key, const std::shared_ptr<BoxImpl> &box);
    void dispose();
    void linkYurnList(YurnListImpl *list);
    void unlinkYurnList(YurnListImpl *list);
    bool isInYurnList(const YurnListImpl *list) const;
    bool isInAnyYurnList() const { return listCounts_ && !listCounts_->empty(); }
    void forgetYurnList(YurnListImpl *list); // the list is being destroyed

private:
    void requireInitialized() const;

    std::weak_ptr<BoxImpl> box_;
    const BoxImpl *boxRaw_ = nullptr;
    std::optional<Key> key_;
    std::unique_ptr<std::map<YurnListImpl *, int>> listCounts_; // made when first linked
};

} // namespace yurn
