#include "json/direct.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "json/utf8.h"

namespace ws::json {
namespace {

using Kind = FieldBinding::Kind;

// Deeper than any record goes: nesting beyond it is left to the long way, whose parse keeps a bit
// per level where this parser keeps a word.
constexpr size_t kMaxDepth = 10000;
// What a text costs beyond its inline buffer, and a map of texts' node.
constexpr size_t kInlineText = 15;
constexpr uint64_t kTextMapNode = 96;

// A number as the long way's parser reads its token: an integer when it has no fraction or
// exponent and fits, else a double.
struct Number {
  enum class Type { Signed, Unsigned, Float } type = Type::Float;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
};

std::optional<Number> readNumber(std::string_view token) {
  Number n;
  const char* first = token.data();
  const char* last = first + token.size();
  if (token.find_first_of(".eE") == std::string_view::npos) {
    if (token.front() == '-') {
      if (auto [end, ec] = std::from_chars(first, last, n.i); ec == std::errc() && end == last) {
        n.type = Number::Type::Signed;
        return n;
      }
    } else if (auto [end, ec] = std::from_chars(first, last, n.u);
               ec == std::errc() && end == last) {
      n.type = Number::Type::Unsigned;
      return n;
    }
  }
  auto [end, ec] = std::from_chars(first, last, n.d);
  if (ec != std::errc() || end != last || !std::isfinite(n.d)) return std::nullopt;
  return n;
}

// RapidJSON's stack on operator new, so that running out of memory throws, as everywhere else,
// instead of handing the parser a null pointer.
struct StackAllocator {
  static const bool kNeedFree = true;
  void* Malloc(size_t size) { return size ? ::operator new(size) : nullptr; }
  void* Realloc(void* old, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
      Free(old);
      return nullptr;
    }
    void* grown = ::operator new(newSize);
    if (old) std::memcpy(grown, old, std::min(oldSize, newSize));
    Free(old);
    return grown;
  }
  static void Free(void* p) { ::operator delete(p); }
};

class Handler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
 public:
  Handler(const Binding& root, void* record, uint64_t allowance)
      : root_(root), record_(static_cast<char*>(record)), allowance_(allowance) {}

  Direct outcome() const { return outcome_; }

  bool Null() { return scalar(Event::Null, {}); }
  bool Bool(bool b) {
    bool_ = b;
    return scalar(Event::Bool, {});
  }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    return scalar(Event::Number, {s, n});
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view text(s, n);
    // Escapes can spell a lone surrogate, which the long way refuses.
    if (!IsValidUtf8(text)) return decline();
    return scalar(Event::String, text);
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view key(s, n);
    if (skipDepth_ > 0) return true;
    if (!IsValidUtf8(key)) return decline();
    Frame& f = frames_.back();
    if (f.kind != Frame::Kind::Record) {
      f.key.assign(key);
      return true;
    }
    f.field = nullptr;
    const auto& fields = f.binding->fields;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key != key) continue;
      const uint64_t bit = uint64_t{1} << i;
      if (f.seen & bit) return decline();  // which of the two counts is the long way's to say
      f.seen |= bit;
      f.field = &fields[i];
      return true;
    }
    for (const FieldBinding& field : fields) {
      if (EqualFold(field.key, key)) return decline();
    }
    return true;  // a key nothing reads: its value is passed over
  }
  bool StartObject() { return open(true); }
  bool StartArray() { return open(false); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool EndArray(rapidjson::SizeType) { return close(); }

 private:
  enum class Event { Null, Bool, Number, String };

  struct Frame {
    enum class Kind { Record, List, Records, Texts, TextMap } kind;
    const FieldBinding* owner = nullptr;  // of a collection
    void* target = nullptr;               // the record or the collection
    const Binding* binding = nullptr;     // Record
    uint64_t seen = 0;                    // Record: the fields read so far
    const FieldBinding* field = nullptr;  // Record: the field whose value comes next
    std::string key;                      // Records and TextMap: the key whose value comes next
    std::vector<std::string> nullKeys;    // Records: null members, which make no record
  };

  bool decline() {
    outcome_ = Direct::Declined;
    return false;
  }

  bool charge(uint64_t bytes) {
    used_ += bytes;
    if (used_ <= allowance_) return true;
    outcome_ = Direct::OutOfMemory;
    return false;
  }

  static uint64_t textCost(std::string_view s) { return s.size() > kInlineText ? s.size() + 1 : 0; }

  void push(Frame::Kind kind, const FieldBinding* owner, void* target) {
    Frame& f = frames_.emplace_back();
    f.kind = kind;
    f.owner = owner;
    f.target = target;
  }

  void pushRecord(const Binding& binding, void* record) {
    Frame& f = frames_.emplace_back();
    f.kind = Frame::Kind::Record;
    f.binding = &binding;
    f.target = record;
  }

  // Whether the map's member now arriving came before as null.
  static bool cameNull(const Frame& f) {
    return std::find(f.nullKeys.begin(), f.nullKeys.end(), f.key) != f.nullKeys.end();
  }

  // A member of a map of records: the record to read it into, or null (and a decline) when the
  // key comes twice.
  void* member(Frame& f) {
    if (cameNull(f)) {
      decline();
      return nullptr;
    }
    if (!charge(f.owner->cost + textCost(f.key))) return nullptr;
    void* rec = f.owner->add(f.target, f.key);
    if (!rec) decline();
    return rec;
  }

  bool open(bool object) {
    if (++depth_ > kMaxDepth) return decline();
    if (skipDepth_ > 0) {
      ++skipDepth_;
      return true;
    }
    if (frames_.empty()) {
      if (!object) return decline();
      pushRecord(root_, record_);
      return true;
    }
    Frame& f = frames_.back();
    switch (f.kind) {
      case Frame::Kind::Record: {
        const FieldBinding* field = f.field;
        if (!field) {
          skipDepth_ = 1;
          return true;
        }
        char* at = static_cast<char*>(f.target) + field->offset;
        if (object) {
          switch (field->kind) {
            case Kind::Object:
              pushRecord(*field->record, at);
              return true;
            case Kind::Optional:
              if (!charge(field->cost)) return false;
              pushRecord(*field->record, field->open(at));
              return true;
            case Kind::Records:
              push(Frame::Kind::Records, field, field->open(at));
              return true;
            case Kind::TextMap:
              push(Frame::Kind::TextMap, field, &Ensure(*reinterpret_cast<Maybe<StringMap>*>(at)));
              return true;
            case Kind::TextTable: {
              auto* table = reinterpret_cast<StringMap*>(at);
              table->clear();
              push(Frame::Kind::TextMap, field, table);
              return true;
            }
            default:
              return decline();
          }
        }
        if (field->kind == Kind::List) {
          push(Frame::Kind::List, field, field->open(at));
          return true;
        }
        if (field->kind == Kind::Texts) {
          auto* list = reinterpret_cast<std::vector<std::string>*>(at);
          list->clear();
          push(Frame::Kind::Texts, field, list);
          return true;
        }
        return decline();
      }
      case Frame::Kind::List: {
        if (!object) return decline();
        if (!charge(f.owner->cost)) return false;
        const Binding& binding = *f.owner->record;
        pushRecord(binding, f.owner->add(f.target, {}));
        return true;
      }
      case Frame::Kind::Records: {
        if (!object) return decline();
        const Binding& binding = *f.owner->record;
        void* rec = member(f);
        if (!rec) return false;
        pushRecord(binding, rec);
        return true;
      }
      default:
        return decline();
    }
  }

  bool close() {
    --depth_;
    if (skipDepth_ > 0) {
      --skipDepth_;
    } else {
      frames_.pop_back();
    }
    return true;
  }

  bool scalar(Event e, std::string_view text) {
    if (skipDepth_ > 0) return true;
    if (frames_.empty()) return decline();  // a diagram that is not an object, or null
    Frame& f = frames_.back();
    switch (f.kind) {
      case Frame::Kind::Record:
        // A key nothing reads, or null, which reads as a missing key.
        if (!f.field || e == Event::Null) return true;
        return field(*f.field, static_cast<char*>(f.target) + f.field->offset, e, text);
      case Frame::Kind::List:
        if (e != Event::Null) return decline();
        if (!charge(f.owner->cost)) return false;
        f.owner->add(f.target, {});
        return true;
      case Frame::Kind::Records:
        if (e != Event::Null) return decline();
        if (cameNull(f) || f.owner->has(f.target, f.key)) return decline();
        f.nullKeys.push_back(f.key);
        return true;
      case Frame::Kind::Texts: {
        if (e != Event::Null && e != Event::String) return decline();
        if (!charge(sizeof(std::string) + textCost(text))) return false;
        static_cast<std::vector<std::string>*>(f.target)->emplace_back(text);
        return true;
      }
      case Frame::Kind::TextMap: {
        if (e != Event::Null && e != Event::String) return decline();
        if (!charge(kTextMapNode + textCost(f.key) + textCost(text))) return false;
        auto [at, made] = static_cast<StringMap*>(f.target)->try_emplace(f.key, text);
        return made || decline();
      }
    }
    return decline();
  }

  bool field(const FieldBinding& field, char* at, Event e, std::string_view text) {
    switch (field.kind) {
      case Kind::Text:
        if (e != Event::String) return decline();
        if (!charge(textCost(text))) return false;
        reinterpret_cast<std::string*>(at)->assign(text);
        return true;
      case Kind::SharedText:
        if (e != Event::String) return decline();
        if (!charge(textCost(text))) return false;
        *reinterpret_cast<SharedText*>(at) = SharedText(text);
        return true;
      case Kind::Time: {
        if (e != Event::String) return decline();
        auto t = ws::Time::ParseRFC3339(text);
        if (!t) return decline();
        *reinterpret_cast<ws::Time*>(at) = *t;
        return true;
      }
      case Kind::Bool:
        if (e != Event::Bool) return decline();
        *reinterpret_cast<bool*>(at) = bool_;
        return true;
      case Kind::Int: {
        if (e != Event::Number) return decline();
        const auto n = readNumber(text);
        if (!n || n->type == Number::Type::Float) return decline();
        if (n->type == Number::Type::Unsigned && n->u > static_cast<uint64_t>(INT64_MAX)) {
          return decline();
        }
        *reinterpret_cast<int64_t*>(at) =
            n->type == Number::Type::Signed ? n->i : static_cast<int64_t>(n->u);
        return true;
      }
      case Kind::Real: {
        if (e != Event::Number) return decline();
        const auto n = readNumber(text);
        if (!n) return decline();
        double& out = *reinterpret_cast<double*>(at);
        switch (n->type) {
          case Number::Type::Signed:
            out = static_cast<double>(n->i);
            break;
          case Number::Type::Unsigned:
            out = static_cast<double>(n->u);
            break;
          case Number::Type::Float:
            out = n->d;
            break;
        }
        return true;
      }
      default:
        return decline();  // a collection or a record given a scalar
    }
  }

  const Binding& root_;
  char* record_;
  uint64_t allowance_;
  uint64_t used_ = 0;
  Direct outcome_ = Direct::Read;
  bool bool_ = false;
  size_t depth_ = 0;
  size_t skipDepth_ = 0;  // how deep the parser is inside a value nothing reads
  std::vector<Frame> frames_;
};

}  // namespace

Direct ReadDirect(std::string_view text, const Binding& binding, void* record, uint64_t allowance) {
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag |
                              rapidjson::kParseValidateEncodingFlag |
                              rapidjson::kParseNumbersAsStringsFlag;
  Handler handler(binding, record, allowance);
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, StackAllocator> reader;
  try {
    const rapidjson::ParseResult parsed = reader.Parse<kFlags>(stream, handler);
    if (parsed) return Direct::Read;
  } catch (const std::bad_alloc&) {
    return Direct::OutOfMemory;
  }
  // A malformed text, or one that needs the long way's rules; or out of memory.
  return handler.outcome() == Direct::OutOfMemory ? Direct::OutOfMemory : Direct::Declined;
}

}  // namespace ws::json
