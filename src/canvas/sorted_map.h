#pragma once

// A map kept as one vector sorted by its keys. For the many small maps that are built once and
// then read (the ports of each device on the canvas), it costs an entry's own size where a tree
// costs a node and an allocation per entry. Adding in key order appends; adding elsewhere moves
// the entries after it, and any reference into the map is void after an addition.

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ws::canvas {

template <class K, class V>
class SortedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(size_t count) { entries_.reserve(count); }

  iterator find(const K& key) {
    const iterator at = lowerBound(entries_, key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
  }
  const_iterator find(const K& key) const {
    const const_iterator at = lowerBound(entries_, key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
  }
  size_t count(const K& key) const { return find(key) == end() ? 0 : 1; }
  V& at(const K& key) { return checked(find(key))->second; }
  const V& at(const K& key) const { return checked(find(key))->second; }
  // The value under the key, added as a default value when there was none.
  V& operator[](const K& key) {
    iterator at = lowerBound(entries_, key);
    if (at == entries_.end() || at->first != key) at = entries_.insert(at, value_type(key, V()));
    return at->second;
  }

 private:
  template <class Entries>
  static auto lowerBound(Entries& entries, const K& key) {
    if (!entries.empty() && entries.back().first < key) return entries.end();  // in key order
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const value_type& entry, const K& k) { return entry.first < k; });
  }
  template <class Iterator>
  Iterator checked(Iterator at) const {
    if (at == entries_.end()) throw std::out_of_range("SortedMap: no such key");
    return at;
  }

  std::vector<value_type> entries_;
};

}  // namespace ws::canvas
