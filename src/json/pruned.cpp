#include "json/pruned.h"

#include <iterator>
#include <new>

#include "json/utf8.h"

namespace ws::json {
namespace {

// Rough upper bounds of what the allocator hands out for the parts of a tree: a list element
// (with the slack of a growing vector), an object member's node, an object's map, a string's
// own block.
constexpr uint64_t kElementCost = 32;
constexpr uint64_t kMemberCost = 96;
constexpr uint64_t kObjectCost = 64;
constexpr uint64_t kStringCost = 32;

void release(Value& v) {
  if (auto* members = v.get_ptr<Value::object_t*>()) {
    for (auto& [name, member] : *members) release(member);
    members->clear();
  } else if (auto* elements = v.get_ptr<Value::array_t*>()) {
    for (Value& element : *elements) release(element);
    elements->clear();
  }
}

// nlohmann's SAX interface, building the tree a reader of the shape needs and nothing else.
class PrunedBuilder {
 public:
  PrunedBuilder(const Shape& shape, uint64_t allowance) : root_(&shape), allowance_(allowance) {}
  ~PrunedBuilder() { release(result_); }  // a tree left by a failed parse
  PrunedBuilder(const PrunedBuilder&) = delete;
  PrunedBuilder& operator=(const PrunedBuilder&) = delete;

  bool null() { return scalar(nullptr); }
  bool boolean(bool v) { return scalar(v); }
  bool number_integer(Value::number_integer_t v) { return scalar(v); }
  bool number_unsigned(Value::number_unsigned_t v) { return scalar(v); }
  bool number_float(Value::number_float_t v, const std::string&) { return scalar(v); }
  bool binary(Value::binary_t&) { return true; }  // JSON text holds none

  bool string(std::string& text) {
    const Shape* shape = arriving();
    if (!shape) return true;
    // A reader takes the text of a scalar field; anywhere else it reports only the type.
    const bool kept = shape->kind == Shape::Kind::Scalar;
    if (!charge(placeCost(*shape) + kStringCost + (kept ? 2 * text.size() : 0))) return false;
    *slot() = kept ? std::move(text) : std::string();
    return true;
  }

  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    if (skipDepth_ > 0) return true;
    Frame& f = frames_.back();
    f.memberShape = memberShape(*f.shape, name);
    if (!f.memberShape) return true;
    // The key is held twice: in the tree and in the map the reader fills.
    if (!charge(kMemberCost + 2 * name.size())) return false;
    f.member = &(*f.node->get_ptr<Value::object_t*>())[name];
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = ParseErrorText(e.what());
    return false;
  }

  bool outOfMemory() const { return outOfMemory_; }
  const std::string& error() const { return error_; }
  Value take() { return std::move(result_); }

 private:
  struct Frame {
    Value* node;
    const Shape* shape;
    Value* member = nullptr;  // the slot of the member whose value comes next
    const Shape* memberShape = nullptr;
  };

  static const Shape* memberShape(const Shape& shape, std::string_view name) {
    if (shape.kind == Shape::Kind::Map) return shape.each;
    for (const auto& [field, fieldShape] : shape.fields) {
      if (EqualFold(field, name)) return fieldShape;
    }
    return nullptr;
  }

  // The shape of the value now arriving, or null when nothing reads it.
  const Shape* arriving() const {
    if (skipDepth_ > 0) return nullptr;
    if (frames_.empty()) return root_;
    const Frame& f = frames_.back();
    return f.node->is_array() ? f.shape->each : f.memberShape;
  }

  uint64_t placeCost(const Shape& shape) const {
    const bool element = !frames_.empty() && frames_.back().node->is_array();
    return shape.cost + (element ? kElementCost : 0);
  }

  // Where the arriving value goes, once it has been charged for.
  Value* slot() {
    if (frames_.empty()) return &result_;
    Frame& f = frames_.back();
    if (f.node->is_array()) {
      auto& elements = *f.node->get_ptr<Value::array_t*>();
      elements.emplace_back();
      return &elements.back();
    }
    f.memberShape = nullptr;
    return f.member;
  }

  bool charge(uint64_t bytes) {
    used_ += bytes;
    outOfMemory_ = used_ > allowance_;
    return !outOfMemory_;
  }

  template <class T>
  bool scalar(T v) {
    const Shape* shape = arriving();
    if (!shape) return true;
    if (!charge(placeCost(*shape))) return false;
    *slot() = v;
    return true;
  }

  bool open(bool object) {
    const Shape* shape = arriving();
    if (!shape) {
      ++skipDepth_;
      return true;
    }
    if (!charge(placeCost(*shape) + (object ? kObjectCost : 0))) return false;
    Value* v = slot();
    *v = object ? Value::object() : Value::array();
    const bool fits = object ? shape->kind == Shape::Kind::Record || shape->kind == Shape::Kind::Map
                             : shape->kind == Shape::Kind::List;
    // A container of another kind than the reader wants is kept empty: it reports the type.
    if (fits) {
      frames_.push_back({v, shape});
    } else {
      skipDepth_ = 1;
    }
    return true;
  }

  bool close() {
    if (skipDepth_ > 0) {
      --skipDepth_;
    } else {
      frames_.pop_back();
    }
    return true;
  }

  const Shape* root_;
  uint64_t allowance_;
  uint64_t used_ = 0;
  bool outOfMemory_ = false;
  size_t skipDepth_ = 0;  // how deep the parser is inside a value nothing reads
  std::vector<Frame> frames_;
  Value result_;
  std::string error_;
};

// Walks a text as ParseFirst's repair would have rewritten it: each invalid UTF-8 byte reads as
// the three bytes of U+FFFD. No repaired copy of the text is made.
class RepairingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  RepairingIterator(std::string_view text, size_t at) : text_(text), at_(at), runEnd_(at) {
    settle();
  }
  char operator*() const { return pending_ ? kReplacement[3 - pending_] : text_[at_]; }
  RepairingIterator& operator++() {
    if (pending_ && --pending_) return *this;
    ++at_;
    settle();
    return *this;
  }
  bool operator==(const RepairingIterator& o) const {
    return at_ == o.at_ && pending_ == o.pending_;
  }

 private:
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";

  void settle() {
    if (at_ >= text_.size() || at_ < runEnd_) return;
    const size_t length = ValidUtf8Length(text_, at_);
    if (length > 0) {
      runEnd_ = at_ + length;
    } else {
      pending_ = 3;
      runEnd_ = at_ + 1;
    }
  }

  std::string_view text_;
  size_t at_;
  size_t runEnd_;    // the end of the valid sequence at_ lies in
  int pending_ = 0;  // bytes of U+FFFD still to come for the invalid byte at at_
};

template <class Iterator>
Result<Value> parseRange(Iterator first, Iterator last, const Shape& shape, uint64_t allowance,
                         bool& malformed) {
  PrunedBuilder builder(shape, allowance);
  try {
    if (Value::sax_parse(first, last, &builder, Value::input_format_t::json, false)) {
      return builder.take();
    }
  } catch (const std::bad_alloc&) {
    return Fail(kOutOfMemory);
  }
  if (builder.outOfMemory()) return Fail(kOutOfMemory);
  malformed = true;
  return Fail(builder.error());
}

}  // namespace

TreeReleaser::~TreeReleaser() { release(tree_); }

Result<Value> ParsePruned(std::string_view text, const Shape& shape, uint64_t allowance) {
  bool malformed = false;
  auto v = parseRange(text.data(), text.data() + text.size(), shape, allowance, malformed);
  // Only text the parser refused can hold invalid UTF-8 where it matters; read repaired, it may
  // parse, or fail where the repaired text fails.
  if (v || !malformed || IsValidUtf8(text)) return v;
  return parseRange(RepairingIterator(text, 0), RepairingIterator(text, text.size()), shape,
                    allowance, malformed);
}

}  // namespace ws::json
