#pragma once

#include <QList>
#include <optional>
#include <utility>

// A small map that keeps its keys in the order in which they were first inserted, for the
// settings maps whose order is part of their stored and JSON form.
template <class K, class V>
class OrderedMap
{
public:
    using Entry = std::pair<K, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry &e : entries)
            insert(e.first, e.second);
    }

    // Sets the value of a key; a new key goes to the end.
    void insert(const K &key, const V &value)
    {
        for (Entry &e : entries_) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        entries_.append({key, value});
    }
    bool contains(const K &key) const { return find(key).has_value(); }
    std::optional<V> find(const K &key) const
    {
        for (const Entry &e : entries_)
            if (e.first == key)
                return e.second;
        return std::nullopt;
    }
    V value(const K &key, const V &fallback = V()) const { return find(key).value_or(fallback); }

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const OrderedMap &) const = default;

private:
    QList<Entry> entries_;
};
