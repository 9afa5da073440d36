#include "object/yurn_list.h"

#include "box/box.h"
#include "object/yurn_object.h"
#include "registry/type_registry.h"
#include "util/errors.h"

namespace yurn {

YurnListImpl::YurnListImpl(const TypeRegistry *engine, std::string boxName, std::vector<Key> keys)
    : engine_(engine), boxName_(std::move(boxName)), keys_(std::move(keys))
{
}

YurnListImpl::YurnListImpl(const std::shared_ptr<BoxImpl> &box)
    : engine_(nullptr), boxName_(box->name()), box_(box), resolved_(true)
{
}

YurnListImpl::~YurnListImpl()
{
    for (const auto &o : delegate_)
        o->forgetYurnList(this);
}

std::shared_ptr<BoxImpl> YurnListImpl::box()
{
    if (auto b = box_.lock())
        return b;
    std::shared_ptr<BoxImpl> b = engine_ ? engine_->getBoxWithoutCheckInternal(boxName_) : nullptr;
    if (!b)
        throw YurnError("To use this list, you have to open the box \"" + boxName_ + "\" first.");
    box_ = b;
    return b;
}

const std::vector<std::shared_ptr<YurnObject>> &YurnListImpl::delegate()
{
    if (invalidated_) {
        std::vector<std::shared_ptr<YurnObject>> kept;
        for (auto &o : delegate_) {
            if (o->isInYurnList(this))
                kept.push_back(o);
        }
        delegate_ = std::move(kept);
        invalidated_ = false;
        return delegate_;
    }
    if (resolved_)
        return delegate_;
    auto b = box();
    std::vector<std::shared_ptr<YurnObject>> objects;
    for (const Key &k : keys_) {
        if (!b->containsKey(k))
            continue;
        const Value v = b->get(k);
        if (!v.isObject() || !v.asObjectValue().object)
            continue;
        auto o = v.asObjectValue().object;
        o->linkYurnList(this);
        objects.push_back(std::move(o));
    }
    delegate_ = std::move(objects);
    resolved_ = true;
    return delegate_;
}

void YurnListImpl::checkElementIsValid(const std::shared_ptr<YurnObject> &object)
{
    if (!object || object->box() != box())
        throw YurnError("YurnObjects needs to be in the box \"" + boxName_ + "\".");
}

void YurnListImpl::add(const std::shared_ptr<YurnObject> &object)
{
    checkElementIsValid(object);
    delegate();
    object->linkYurnList(this);
    delegate_.push_back(object);
}

void YurnListImpl::addAll(const std::vector<std::shared_ptr<YurnObject>> &objects)
{
    delegate();
    for (const auto &o : objects)
        checkElementIsValid(o);
    for (const auto &o : objects)
        o->linkYurnList(this);
    delegate_.insert(delegate_.end(), objects.begin(), objects.end());
}

void YurnListImpl::set(std::size_t index, const std::shared_ptr<YurnObject> &object)
{
    checkElementIsValid(object);
    auto &list = const_cast<std::vector<std::shared_ptr<YurnObject>> &>(delegate());
    if (index >= list.size())
        throw std::out_of_range("RangeError (index): Index out of range: index should be less than " +
                                std::to_string(list.size()) + ": " + std::to_string(index));
    object->linkYurnList(this);
    auto old = list[index];
    list[index] = object;
    old->unlinkYurnList(this);
}

void YurnListImpl::setLength(std::size_t length)
{
    auto &list = const_cast<std::vector<std::shared_ptr<YurnObject>> &>(delegate());
    if (length > list.size())
        throw std::invalid_argument("A list of stored objects cannot grow by setting its length.");
    for (std::size_t i = length; i < list.size(); ++i)
        list[i]->unlinkYurnList(this);
    list.resize(length);
}

} // namespace yurn
