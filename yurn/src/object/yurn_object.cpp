#include "object/yurn_object.h"

#include "box/box.h"
#include "object/yurn_list.h"
#include "util/errors.h"

namespace yurn {

YurnObject::~YurnObject()
{
    // Lists that still count this object only hold raw pointers to it through us;
    // they hold shared pointers to us, so none can outlive this object while linked.
}

void YurnObject::requireInitialized() const
{
    if (!boxRaw_)
        throw YurnError("This object is currently not in a box.");
}

void YurnObject::save()
{
    requireInitialized();
    auto b = box_.lock();
    if (!b)
        throw YurnError("Box has already been closed.");
    // The box holds the shared pointer of this very object under its key.
    Value stored = b->get(*key_);
    if (!stored.isObject() || stored.asObjectValue().object.get() != this)
        throw YurnError("This object is currently not in a box.");
    b->put(*key_, std::move(stored));
}

void YurnObject::deleteFromBox()
{
    requireInitialized();
    auto b = box_.lock();
    if (!b)
        throw YurnError("Box has already been closed.");
    b->deleteKey(*key_);
}

void YurnObject::checkBinding(const Key &key, const BoxImpl *box) const
{
    if (!boxRaw_)
        return;
    if (boxRaw_ != box)
        throw YurnError("The same instance of an YurnObject cannot be stored in two different boxes.");
    if (!(*key_ == key))
        throw YurnError("The same instance of an YurnObject cannot be stored with two different keys (\"" +
                        key_->toString() + "\" and \"" + key.toString() + "\").");
}

void YurnObject::init(const Key &key, const std::shared_ptr<BoxImpl> &box)
{
    checkBinding(key, box.get());
    box_ = box;
    boxRaw_ = box.get();
    key_ = key;
}

void YurnObject::dispose()
{
    if (listCounts_) {
        for (auto &[list, count] : *listCounts_)
            list->invalidate();
        listCounts_.reset();
    }
    box_.reset();
    boxRaw_ = nullptr;
    key_.reset();
}

void YurnObject::linkYurnList(YurnListImpl *list)
{
    requireInitialized();
    if (!listCounts_)
        listCounts_ = std::make_unique<std::map<YurnListImpl *, int>>();
    ++(*listCounts_)[list];
}

void YurnObject::unlinkYurnList(YurnListImpl *list)
{
    if (!listCounts_)
        return;
    auto it = listCounts_->find(list);
    if (it == listCounts_->end())
        return;
    if (--it->second <= 0)
        listCounts_->erase(it);
}

bool YurnObject::isInYurnList(const YurnListImpl *list) const
{
    return listCounts_ && listCounts_->count(const_cast<YurnListImpl *>(list)) > 0;
}

void YurnObject::forgetYurnList(YurnListImpl *list)
{
    if (listCounts_)
        listCounts_->erase(list);
}

} // namespace yurn
