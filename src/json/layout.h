#pragma once

// A record's JSON form is written down once, as a layout, and walked three ways: to write the
// record, to read it, and to tell the pruned parse which keys a reader looks at. A layout lists
// the fields in the order they are written:
//
//   template <class Walk>
//   void Layout(Walk& w, Like<Text> auto& t) {
//     w.Text("id", t.ID);
//     w.Text("text", t.Text);
//     w.Real("pos_x", t.PosX);
//     w.Real("pos_y", t.PosY);
//   }
//
// The reader reads the fields in the same order, so its first error is the first bad field in
// file order. Layouts are found by argument-dependent lookup: each is declared in the namespace
// of its record type or in ws::json, never in an unnamed namespace.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/pruned.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/diagram.h"

namespace ws::json {

// A layout's record parameter: the record itself when reading, const when writing.
template <class P, class T>
concept Like = std::same_as<std::remove_const_t<P>, T>;

// What is written for a field holding its empty value ("", false, an empty list or map).
enum class Empty {
  Write,  // the empty value itself
  Omit,   // nothing: the key is left out
  Null,   // null
};

// Writes a record's fields into an open object.
class LayoutWriter {
 public:
  explicit LayoutWriter(Writer& w) : w_(w) {}

  void Text(std::string_view key, const std::string& s, Empty empty = Empty::Write) {
    if (s.empty() && empty == Empty::Omit) return;
    w_.Key(key);
    if (s.empty() && empty == Empty::Null) {
      w_.Null();
    } else {
      w_.String(s);
    }
  }
  void Int(std::string_view key, int64_t v) { w_.KeyInt(key, v); }
  void Real(std::string_view key, double v) { w_.KeyReal(key, v); }
  void Bool(std::string_view key, bool v, Empty empty = Empty::Write) {
    if (!v && empty == Empty::Omit) return;
    w_.KeyBool(key, v);
  }
  void Time(std::string_view key, const ws::Time& t) {
    w_.Key(key);
    w_.Time(t);
  }
  void Texts(std::string_view key, const std::vector<std::string>& list, Empty empty) {
    if (list.empty() && empty == Empty::Omit) return;
    w_.Key(key);
    w_.BeginArray();
    for (const std::string& s : list) w_.String(s);
    w_.EndArray();
  }
  // A map of texts sorted by key; null when it was never created.
  void TextMap(std::string_view key, const Maybe<StringMap>& m) {
    w_.Key(key);
    if (m) {
      textMap(*m);
    } else {
      w_.Null();
    }
  }
  void TextMap(std::string_view key, const StringMap& m, Empty empty) {
    if (m.empty() && empty == Empty::Omit) return;
    w_.Key(key);
    textMap(m);
  }
  // A record nested under key.
  template <class T>
  void Object(std::string_view key, const T& rec) {
    w_.Key(key);
    Record(rec);
  }
  // A nested record that may be absent; absent, it is left out.
  template <class T>
  void Object(std::string_view key, const std::optional<T>& rec) {
    if (rec) Object(key, *rec);
  }
  // A list of records; null when it was never created.
  template <class T>
  void List(std::string_view key, const Maybe<std::vector<T>>& list) {
    w_.Key(key);
    if (list) {
      records(*list);
    } else {
      w_.Null();
    }
  }
  template <class T>
  void List(std::string_view key, const std::vector<T>& list, Empty empty) {
    if (list.empty() && empty == Empty::Omit) return;
    w_.Key(key);
    records(list);
  }
  // A map of shared records by id; null when it was never created. `what` names an element
  // for the reader's errors.
  template <class T>
  void Records(std::string_view key, const Maybe<RecordMap<T>>& m, std::string_view /*what*/) {
    w_.Key(key);
    if (!m) {
      w_.Null();
      return;
    }
    w_.BeginObject();
    for (const auto& [id, rec] : *m) {
      w_.Key(id);
      if (rec) {
        Record(*rec);
      } else {
        w_.Null();
      }
    }
    w_.EndObject();
  }

  // The record as an object.
  template <class T>
  void Record(const T& rec) {
    w_.BeginObject();
    Layout(*this, rec);
    w_.EndObject();
  }

 private:
  void textMap(const StringMap& m) {
    w_.BeginObject();
    for (const auto& [k, v] : m) {
      w_.Key(k);
      w_.String(v);
    }
    w_.EndObject();
  }
  template <class T>
  void records(const std::vector<T>& list) {
    w_.BeginArray();
    for (const T& rec : list) Record(rec);
    w_.EndArray();
  }

  Writer& w_;
};

// Reads a record's fields out of a JSON object by the reading rules of Reader. A nested record
// or list element that is not an object fails the read, named by its key; a record of a map is
// named by the map's `what`.
class LayoutReader {
 public:
  LayoutReader(Reader& r, const Value& obj) : r_(r), obj_(obj) {}

  void Text(std::string_view key, std::string& s, Empty = Empty::Write) { r_.Str(obj_, key, s); }
  void Text(std::string_view key, SharedText& s, Empty = Empty::Write) {
    std::string read = s;
    r_.Str(obj_, key, read);
    s = read;
  }
  void Int(std::string_view key, int64_t& v) { r_.Int(obj_, key, v); }
  void Real(std::string_view key, double& v) { r_.Real(obj_, key, v); }
  void Bool(std::string_view key, bool& v, Empty = Empty::Write) { r_.Bool(obj_, key, v); }
  void Time(std::string_view key, ws::Time& t) { r_.Time(obj_, key, t); }
  void Texts(std::string_view key, std::vector<std::string>& list, Empty) {
    r_.StrList(obj_, key, list);
  }
  // Left untouched when the key is missing or null.
  void TextMap(std::string_view key, Maybe<StringMap>& m) { r_.StrMap(obj_, key, m); }
  void TextMap(std::string_view key, StringMap& m, Empty) {
    Maybe<StringMap> read;
    r_.StrMap(obj_, key, read);
    if (read) m = std::move(*read);
  }
  template <class T>
  void Object(std::string_view key, T& rec) {
    if (const Value* v = r_.Field(obj_, key)) Read(r_, *v, key, rec);
  }
  template <class T>
  void Object(std::string_view key, std::optional<T>& rec) {
    const Value* v = r_.Field(obj_, key);
    if (!v || !r_.ExpectObject(*v, key)) return;
    LayoutReader fields(r_, *v);
    Layout(fields, rec.emplace());
  }
  template <class T>
  void List(std::string_view key, Maybe<std::vector<T>>& list) {
    ReadList(r_, obj_, key, list,
             [key](Reader& r, const Value& e, T& rec) { Read(r, e, key, rec); });
  }
  template <class T>
  void List(std::string_view key, std::vector<T>& list, Empty) {
    Maybe<std::vector<T>> read;
    List(key, read);
    if (read) list = std::move(*read);
  }
  template <class T>
  void Records(std::string_view key, Maybe<RecordMap<T>>& m, std::string_view what) {
    ReadRecordMap(r_, obj_, key, m,
                  [what](Reader& r, const Value& v, T& rec) { Read(r, v, what, rec); });
  }

  // Reads the record from v, which must be an object; `what` names it in the error otherwise.
  template <class T>
  static void Read(Reader& r, const Value& v, std::string_view what, T& rec) {
    if (!r.ExpectObject(v, what)) return;
    LayoutReader fields(r, v);
    Layout(fields, rec);
  }

 private:
  Reader& r_;
  const Value& obj_;
};

// Builds the Shape of a layout: the keys its reader looks at, so that a pruned parse keeps
// nothing else, and what reading a value of it costs.
class ShapeBook {
 public:
  // The shared record's own block and the map node that holds it.
  static constexpr size_t kHeld = 128;

  // The shape of a record of type T, costing `cost` beyond the parsed value.
  template <class T>
  const Shape& Record(size_t cost) {
    Shape& shape = shapes_.emplace_back(Shape{Shape::Kind::Record, {}, nullptr, cost});
    Walker fields(*this, shape);
    const T blank{};
    Layout(fields, blank);
    return shape;
  }

 private:
  class Walker {
   public:
    Walker(ShapeBook& book, Shape& shape) : book_(book), shape_(shape) {}

    void Text(std::string_view key, const std::string&, Empty = Empty::Write) { scalar(key); }
    void Int(std::string_view key, int64_t) { scalar(key); }
    void Real(std::string_view key, double) { scalar(key); }
    void Bool(std::string_view key, bool, Empty = Empty::Write) { scalar(key); }
    void Time(std::string_view key, const ws::Time&) { scalar(key); }
    void Texts(std::string_view key, const std::vector<std::string>&, Empty) {
      add(key, book_.texts_);
    }
    void TextMap(std::string_view key, const Maybe<StringMap>&) { add(key, book_.textMap_); }
    void TextMap(std::string_view key, const StringMap&, Empty) { add(key, book_.textMap_); }
    template <class T>
    void Object(std::string_view key, const T&) {
      add(key, book_.Record<T>(0));
    }
    template <class T>
    void Object(std::string_view key, const std::optional<T>&) {
      add(key, book_.Record<T>(sizeof(T)));
    }
    template <class T>
    void List(std::string_view key, const Maybe<std::vector<T>>&) {
      add(key, book_.collection(Shape::Kind::List, book_.Record<T>(sizeof(T))));
    }
    template <class T>
    void List(std::string_view key, const std::vector<T>&, Empty) {
      add(key, book_.collection(Shape::Kind::List, book_.Record<T>(sizeof(T))));
    }
    template <class T>
    void Records(std::string_view key, const Maybe<RecordMap<T>>&, std::string_view) {
      add(key, book_.collection(Shape::Kind::Map, book_.Record<T>(sizeof(T) + kHeld)));
    }

   private:
    void scalar(std::string_view key) { add(key, book_.scalar_); }
    void add(std::string_view key, const Shape& shape) { shape_.fields.emplace_back(key, &shape); }

    ShapeBook& book_;
    Shape& shape_;
  };

  const Shape& collection(Shape::Kind kind, const Shape& each) {
    return shapes_.emplace_back(Shape{kind, {}, &each, 0});
  }

  // Shapes keep pointers to each other, so they never move once made.
  std::deque<Shape> shapes_;
  const Shape scalar_;
  const Shape text_{Shape::Kind::Scalar, {}, nullptr, sizeof(std::string)};
  const Shape texts_{Shape::Kind::List, {}, &text_, 0};
  const Shape textMap_{Shape::Kind::Map, {}, &text_, 0};
};

// Writes rec as an object.
template <class T>
void WriteRecord(Writer& w, const T& rec) {
  LayoutWriter(w).Record(rec);
}

// Reads rec from v, which must be an object; `what` names it in the error otherwise. Callers
// that take null as a missing record check for it first.
template <class T>
void ReadRecord(Reader& r, const Value& v, std::string_view what, T& rec) {
  LayoutReader::Read(r, v, what, rec);
}

}  // namespace ws::json
