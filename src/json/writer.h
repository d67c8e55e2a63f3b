#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"
#include "model/time.h"

namespace ws::json {

// Appends s as a JSON string: quotes, backslash escapes for " \ \n \r \t, \u00xx for other
// control characters, <, > and & as \u003c \u003e \u0026, U+2028/U+2029 escaped, and each
// invalid UTF-8 byte as \ufffd.
void AppendQuoted(std::string& out, std::string_view s);

// Appends a real in its shortest round-trip form: plain between 1e-6 and 1e21 (and for 0),
// exponent form with a signed exponent otherwise. Returns false for a non-finite value.
bool AppendReal(std::string& out, double v);

// Streaming writer of the file layout (indent: two spaces a level, ": " after keys, empty
// containers on one line, no final newline) or the compact layout without white space.
class Writer {
 public:
  explicit Writer(bool indent) : indent_(indent) {}
  // Makes room for about `bytes` of text at once, so that a large text is not copied as it grows.
  void Reserve(size_t bytes) { out_.reserve(bytes); }

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);

  void String(std::string_view s);
  void Int(int64_t v);
  void Real(double v);
  void Bool(bool v);
  void Null();
  void Time(const ws::Time& t) { String(t.FormatRFC3339()); }

  // Key-and-value shorthands.
  void KeyString(std::string_view key, std::string_view s) {
    Key(key);
    String(s);
  }
  void KeyInt(std::string_view key, int64_t v) {
    Key(key);
    Int(v);
  }
  void KeyReal(std::string_view key, double v) {
    Key(key);
    Real(v);
  }
  void KeyBool(std::string_view key, bool v) {
    Key(key);
    Bool(v);
  }

  // The text written, or the first error (a real that is not finite).
  Result<std::string> Finish();

 private:
  void beforeValue();
  void newline(size_t depth);

  bool indent_;
  bool afterKey_ = false;
  std::vector<bool> hasMembers_;
  std::string out_;
  std::optional<Error> err_;
};

}  // namespace ws::json
