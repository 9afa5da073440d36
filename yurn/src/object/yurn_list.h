// YurnListImpl: a list of stored objects of one box, written as the box name and
// the objects' keys (type 12). A list read from a file resolves its objects from
// the open box at first use; keys the box no longer holds are skipped, and objects
// later deleted from the box drop out at the next use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "util/key.h"

namespace yurn {

class BoxImpl;
class TypeRegistry;
class YurnObject;

class YurnListImpl {
public:
    YurnListImpl(const TypeRegistry *engine, std::string boxName, std::vector<Key> keys);
    // An empty list of objects of an open box.
    explicit YurnListImpl(const std::shared_ptr<BoxImpl> &box);
    ~YurnListImpl();
    YurnListImpl(const YurnListImpl &) = delete;
    YurnListImpl &operator=(const YurnListImpl &) = delete;

    const std::string &boxName() const { return boxName_; }
    // YurnError "To use this list, you have to open the box "<name>" first."
    std::shared_ptr<BoxImpl> box();
    const std::vector<std::shared_ptr<YurnObject>> &delegate();
    std::size_t length() { return delegate().size(); }
    std::shared_ptr<YurnObject> at(std::size_t index) { return delegate().at(index); }

    void add(const std::shared_ptr<YurnObject> &object);
    void addAll(const std::vector<std::shared_ptr<YurnObject>> &objects);
    void set(std::size_t index, const std::shared_ptr<YurnObject> &object);
    void setLength(std::size_t length);

    // Called by an object that is disposed.
    void invalidate() { invalidated_ = true; }

private:
    void checkElementIsValid(const std::shared_ptr<YurnObject> &object);

    const TypeRegistry *engine_;
    std::string boxName_;
    std::vector<Key> keys_;
    std::weak_ptr<BoxImpl> box_;
    std::vector<std::shared_ptr<YurnObject>> delegate_;
    bool resolved_ = false;
    bool invalidated_ = false;
};

} // namespace yurn
