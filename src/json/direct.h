#pragma once

// Reading a record straight from the JSON text, without a parsed tree: the way every document the
// program writes is read. Each value goes into its field as the parser meets it. Whatever the
// reading rules would make less than plain (a key that differs only in letter case, a key given
// twice, a wrong type, a number beyond what a field holds, invalid UTF-8, a malformed text) makes
// the direct read give up, and the caller reads the text the long way, through the pruned tree,
// which settles such texts with the rules' results and error texts.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/layout.h"

namespace ws::json {

struct Binding;

// How a field of a record is read directly: where it lies in the record and, for a nested record
// or a collection of them, how its elements are made.
struct FieldBinding {
  enum class Kind {
    Text,
    SharedText,
    Int,
    Real,
    Bool,
    Time,
    Texts,      // a list of texts, made anew
    TextMap,    // a map of texts that may be absent
    TextTable,  // a map of texts that is always there, replaced when read
    Object,     // a nested record, read into the one that is there
    Optional,   // a nested record that may be absent, made anew
    List,       // a list of records, made anew
    Records,    // a map of shared records by id
  };
  std::string_view key;
  Kind kind = Kind::Text;
  size_t offset = 0;  // of the field within its record
  const Binding* record = nullptr;
  // Collections of records: prepares the field for its elements and returns it; adds an element
  // (under a key for Records) and returns the record to read it into, or null when the key is
  // already there.
  void* (*open)(void* field) = nullptr;
  void* (*add)(void* collection, std::string_view key) = nullptr;
  bool (*has)(const void* collection, std::string_view key) = nullptr;
  // What one element costs beyond its text (the record, and the node or slot that holds it).
  size_t cost = 0;
};

struct Binding {
  std::vector<FieldBinding> fields;
};

// The outcome of a direct read.
enum class Direct {
  Read,         // the record holds what the text says
  Declined,     // the text needs the reading rules' full treatment; the record is to be discarded
  OutOfMemory,  // what the read makes would take more than its allowance
};

// Reads the first JSON value of text into the record that binding describes. Charges what it
// makes against `allowance` bytes.
Direct ReadDirect(std::string_view text, const Binding& binding, void* record, uint64_t allowance);

// Builds the bindings of a layout.
class BindingBook {
 public:
  template <class T>
  const Binding& Record() {
    Binding& binding = bindings_.emplace_back();
    T blank{};
    Walker fields(*this, binding, &blank);
    Layout(fields, blank);
    return binding;
  }

 private:
  using Kind = FieldBinding::Kind;

  class Walker {
   public:
    Walker(BindingBook& book, Binding& binding, const void* base)
        : book_(book), binding_(binding), base_(static_cast<const char*>(base)) {}

    void Text(std::string_view key, const std::string& s, Empty = Empty::Write) {
      add(key, Kind::Text, &s);
    }
    // Bound as itself: read as a std::string, it would be the pooled text's address.
    void Text(std::string_view key, const SharedText& s, Empty = Empty::Write) {
      add(key, Kind::SharedText, &s);
    }
    void Int(std::string_view key, const int64_t& v) { add(key, Kind::Int, &v); }
    void Real(std::string_view key, const double& v) { add(key, Kind::Real, &v); }
    void Bool(std::string_view key, const bool& v, Empty = Empty::Write) {
      add(key, Kind::Bool, &v);
    }
    void Time(std::string_view key, const ws::Time& t) { add(key, Kind::Time, &t); }
    void Texts(std::string_view key, const std::vector<std::string>& list, Empty) {
      add(key, Kind::Texts, &list);
    }
    void TextMap(std::string_view key, const Maybe<StringMap>& m) { add(key, Kind::TextMap, &m); }
    void TextMap(std::string_view key, const StringMap& m, Empty) { add(key, Kind::TextTable, &m); }
    template <class T>
    void Object(std::string_view key, const T& rec) {
      add(key, Kind::Object, &rec).record = &book_.Record<T>();
    }
    template <class T>
    void Object(std::string_view key, const std::optional<T>& rec) {
      FieldBinding& f = add(key, Kind::Optional, &rec);
      f.record = &book_.Record<T>();
      f.open = [](void* field) -> void* {
        return &static_cast<std::optional<T>*>(field)->emplace();
      };
      f.cost = sizeof(T);
    }
    template <class T>
    void List(std::string_view key, const Maybe<std::vector<T>>& list) {
      FieldBinding& f = add(key, Kind::List, &list);
      f.record = &book_.Record<T>();
      f.open = [](void* field) -> void* {
        return &static_cast<Maybe<std::vector<T>>*>(field)->emplace();
      };
      f.add = [](void* list, std::string_view) -> void* {
        return &static_cast<std::vector<T>*>(list)->emplace_back();
      };
      f.cost = sizeof(T);
    }
    template <class T>
    void List(std::string_view key, const std::vector<T>& list, Empty) {
      FieldBinding& f = add(key, Kind::List, &list);
      f.record = &book_.Record<T>();
      f.open = [](void* field) -> void* {
        auto* v = static_cast<std::vector<T>*>(field);
        v->clear();
        return v;
      };
      f.add = [](void* list, std::string_view) -> void* {
        return &static_cast<std::vector<T>*>(list)->emplace_back();
      };
      f.cost = sizeof(T);
    }
    template <class T>
    void Records(std::string_view key, const Maybe<RecordMap<T>>& m, std::string_view) {
      FieldBinding& f = add(key, Kind::Records, &m);
      f.record = &book_.Record<T>();
      f.open = [](void* field) -> void* {
        return &Ensure(*static_cast<Maybe<RecordMap<T>>*>(field));
      };
      f.add = [](void* map, std::string_view id) -> void* {
        auto& records = *static_cast<RecordMap<T>*>(map);
        auto [at, made] = records.try_emplace(std::string(id));
        if (!made) return nullptr;
        at->second = std::make_shared<T>();
        return at->second.get();
      };
      f.has = [](const void* map, std::string_view id) {
        return static_cast<const RecordMap<T>*>(map)->contains(std::string(id));
      };
      f.cost = sizeof(T) + ShapeBook::kHeld;
    }

   private:
    FieldBinding& add(std::string_view key, Kind kind, const void* field) {
      FieldBinding& f = binding_.fields.emplace_back();
      f.key = key;
      f.kind = kind;
      f.offset = static_cast<size_t>(static_cast<const char*>(field) - base_);
      return f;
    }

    BindingBook& book_;
    Binding& binding_;
    const char* base_;
  };

  // Bindings point at each other, so they never move once made.
  std::deque<Binding> bindings_;
};

}  // namespace ws::json
