#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "model/time.h"

namespace ws::json {

using Value = nlohmann::json;

// ASCII letter-case-insensitive equality, as keys and kinds are compared.
bool EqualFold(std::string_view a, std::string_view b);

// Parses the first JSON value of text; whatever follows it is ignored. Invalid UTF-8 inside
// the text reads as U+FFFD.
Result<Value> ParseFirst(std::string_view text);
// The error text of a parse failure from the library's message.
std::string ParseErrorText(std::string what);

// Reads fields out of parsed JSON by the reading rules: unknown keys are ignored, a key that
// differs only in letter case matches when no exact key exists, null counts as missing, a
// wrong type or a fraction for an integer fails the read. The first failure is kept and
// later reads do nothing.
class Reader {
 public:
  bool ok() const { return !err_; }
  const Error& error() const { return *err_; }
  void Fail(std::string text);

  // The member for key, or nullptr when it is missing or null. obj must be an object.
  const Value* Field(const Value& obj, std::string_view key) const;

  // True when v is an object; false (and a failure) for any other type. Null is handled by
  // callers before this point.
  bool ExpectObject(const Value& v, std::string_view what);
  bool ExpectArray(const Value& v, std::string_view what);

  void Str(const Value& obj, std::string_view key, std::string& out);
  void Int(const Value& obj, std::string_view key, int64_t& out);
  void Real(const Value& obj, std::string_view key, double& out);
  void Bool(const Value& obj, std::string_view key, bool& out);
  void Time(const Value& obj, std::string_view key, ws::Time& out);
  void StrList(const Value& obj, std::string_view key, std::vector<std::string>& out);
  // Reads a map of texts; leaves out untouched when the key is missing or null.
  void StrMap(const Value& obj, std::string_view key,
              std::optional<std::map<std::string, std::string>>& out);

  // Value-level readers (v is not null).
  void StrValue(const Value& v, std::string_view what, std::string& out);
  void IntValue(const Value& v, std::string_view what, int64_t& out);
  void RealValue(const Value& v, std::string_view what, double& out);

 private:
  void typeError(const Value& v, std::string_view what, std::string_view want);
  std::optional<Error> err_;
};

// Decodes an object member holding a list of records; each element is read by readOne.
template <class T, class F>
void ReadList(Reader& r, const Value& obj, std::string_view key, std::optional<std::vector<T>>& out,
              F readOne) {
  const Value* v = r.Field(obj, key);
  if (!v || !r.ExpectArray(*v, key)) return;
  out.emplace();
  out->reserve(v->size());
  for (const Value& e : *v) {
    if (!r.ok()) return;
    T item{};
    if (!e.is_null()) readOne(r, e, item);
    out->push_back(std::move(item));
  }
}

// Decodes an object member holding a map of shared records. Null entries are skipped: a
// record that does not exist must not enter the diagram as an empty pointer.
template <class T, class F>
void ReadRecordMap(Reader& r, const Value& obj, std::string_view key,
                   std::optional<std::map<std::string, std::shared_ptr<T>>>& out, F readOne) {
  const Value* v = r.Field(obj, key);
  if (!v || !r.ExpectObject(*v, key)) return;
  if (!out) out.emplace();
  for (auto it = v->begin(); it != v->end() && r.ok(); ++it) {
    if (it->is_null()) continue;
    auto rec = std::make_shared<T>();
    readOne(r, *it, *rec);
    (*out)[it.key()] = std::move(rec);
  }
}

}  // namespace ws::json
