/*
 * Turns JSON text into a tree and moves values from that tree into typed fields. ParseFirst makes
 * the tree; a Reader then looks up members through Field and passes each to a type check that
 * either stores the value or records an error. The Reader keeps only its first error, and the
 * value checks do nothing once there is one, so a caller can read a whole record and look at the
 * error afterwards. A missing or null member is no error and leaves its field as it was.
 */
#include "json/reader.h"

#include <cmath>
#include <sstream>

#include "json/utf8.h"
#include "model/text.h"

namespace ws::json {
namespace {

// Replaces every invalid UTF-8 byte with U+FFFD; returns nullopt when nothing needed it.
std::optional<std::string> repairUtf8(std::string_view s) {
  std::optional<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    const size_t len = ValidUtf8Length(s, i);
    if (len > 0) {
      if (out) out->append(s.substr(i, len));
      i += len;
      continue;
    }
    // The copy starts at the first invalid byte, with the valid text before it. For "a", 0xFF, "b"
    // it begins as "a", gains the three bytes of U+FFFD, then "b": five bytes in all.
    if (!out) out.emplace(s.substr(0, i));
    *out += "\xEF\xBF\xBD";
    ++i;
  }
  return out;
}

std::string typeName(const Value& v) {
  switch (v.type()) {
    case Value::value_t::string:
      return "string";
    case Value::value_t::boolean:
      return "bool";
    case Value::value_t::array:
      return "array";
    case Value::value_t::object:
      return "object";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float:
      // A number is shown with its value, since it may be refused for its range and not its type.
      return "number " + v.dump();
    default:
      return "null";
  }
}

}  // namespace

bool EqualFold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // ASCII letters only, whatever the locale; this runs for every key a reader looks up.
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The stream operator stops after the first value, so text following it is not an error.
Result<Value> ParseFirst(std::string_view text) {
  const std::optional<std::string> repaired = repairUtf8(text);
  std::istringstream in(repaired ? *repaired : std::string(text));
  Value v;
  try {
    in >> v;
  } catch (const nlohmann::json::exception& e) {
    return ws::Fail(ParseErrorText(e.what()));
  }
  return v;
}

std::string ParseErrorText(std::string what) {
  // Drop the library's "[json.exception.parse_error.101] " tag.
  if (const size_t close = what.find("] ");
      !what.empty() && what[0] == '[' && close != std::string::npos) {
    what.erase(0, close + 2);
  }
  return "json: " + what;
}

void Reader::Fail(std::string text) {
  if (!err_) err_ = Error(std::move(text));
}

void Reader::typeError(const Value& v, std::string_view what, std::string_view want) {
  Fail("json: cannot unmarshal " + typeName(v) + " into field " + std::string(what) + " of type " +
       std::string(want));
}

// An exact key wins over one that differs in case, even when the exact one holds null: the result
// is then null, with no second search.
const Value* Reader::Field(const Value& obj, std::string_view key) const {
  const Value* found = nullptr;
  if (auto it = obj.find(key); it != obj.end()) {
    found = &*it;
  } else {
    for (auto i = obj.begin(); i != obj.end(); ++i) {
      if (EqualFold(i.key(), key)) {
        found = &*i;
        break;
      }
    }
  }
  return found && !found->is_null() ? found : nullptr;
}

bool Reader::ExpectObject(const Value& v, std::string_view what) {
  if (!ok()) return false;
  if (v.is_object()) return true;
  typeError(v, what, "object");
  return false;
}

bool Reader::ExpectArray(const Value& v, std::string_view what) {
  if (!ok()) return false;
  if (v.is_array()) return true;
  typeError(v, what, "array");
  return false;
}

void Reader::StrValue(const Value& v, std::string_view what, std::string& out) {
  if (!ok()) return;
  if (v.is_string()) {
    out = v.get_ref<const std::string&>();
  } else {
    typeError(v, what, "string");
  }
}

void Reader::IntValue(const Value& v, std::string_view what, int64_t& out) {
  if (!ok()) return;
  // The library counts unsigned numbers as integers too, and parses literals without a minus sign
  // as unsigned. So -5 is taken here and 5 by the next branch, while 9223372036854775808 and 1.0
  // are refused.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    out = v.get<int64_t>();
  } else if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
    out = static_cast<int64_t>(v.get<uint64_t>());
  } else {
    typeError(v, what, "int64");
  }
}

void Reader::RealValue(const Value& v, std::string_view what, double& out) {
  if (!ok()) return;
  if (v.is_number() && std::isfinite(v.get<double>())) {
    out = v.get<double>();
  } else {
    typeError(v, what, "float64");
  }
}

void Reader::Str(const Value& obj, std::string_view key, std::string& out) {
  if (const Value* v = Field(obj, key)) StrValue(*v, key, out);
}

void Reader::Int(const Value& obj, std::string_view key, int64_t& out) {
  if (const Value* v = Field(obj, key)) IntValue(*v, key, out);
}

void Reader::Real(const Value& obj, std::string_view key, double& out) {
  if (const Value* v = Field(obj, key)) RealValue(*v, key, out);
}

void Reader::Bool(const Value& obj, std::string_view key, bool& out) {
  const Value* v = Field(obj, key);
  if (!v || !ok()) return;
  if (v->is_boolean()) {
    out = v->get<bool>();
  } else {
    typeError(*v, key, "bool");
  }
}

void Reader::Time(const Value& obj, std::string_view key, ws::Time& out) {
  const Value* v = Field(obj, key);
  if (!v || !ok()) return;
  if (!v->is_string()) {
    typeError(*v, key, "time");
    return;
  }
  const auto& text = v->get_ref<const std::string&>();
  if (auto t = ws::Time::ParseRFC3339(text)) {
    out = *t;
  } else {
    Fail("json: cannot parse time \"" + text + "\" of field " + std::string(key) + " as RFC 3339");
  }
}

void Reader::StrList(const Value& obj, std::string_view key, std::vector<std::string>& out) {
  const Value* v = Field(obj, key);
  if (!v || !ExpectArray(*v, key)) return;
  // Cleared only once the value is known to be an array, so a missing, null or mistyped member
  // keeps the old list.
  out.clear();
  for (const Value& e : *v) {
    std::string s;
    // A null element keeps its place as an empty text: ["a", null, "b"] gives three entries.
    if (!e.is_null()) StrValue(e, key, s);
    out.push_back(std::move(s));
  }
}

void Reader::StrMap(const Value& obj, std::string_view key,
                    std::optional<std::map<std::string, std::string>>& out) {
  const Value* v = Field(obj, key);
  if (!v || !ExpectObject(*v, key)) return;
  // An empty object still creates the map, which keeps it distinct from a missing one. Entries
  // already in the map stay unless the same key is read.
  if (!out) out.emplace();
  for (auto it = v->begin(); it != v->end() && ok(); ++it) {
    std::string s;
    if (!it->is_null()) StrValue(*it, key, s);
    (*out)[it.key()] = std::move(s);
  }
}

}  // namespace ws::json
