#include "json/writer.h"

#include <charconv>
#include <cmath>

#include "json/utf8.h"

namespace ws::json {

void AppendQuoted(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    const size_t n = ValidUtf8Length(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (n == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xA8) {
      out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out += '"';
}

bool AppendReal(std::string& out, double v) {
  if (!std::isfinite(v)) return false;
  char buf[64];
  const double a = std::fabs(v);
  const bool exponent = a != 0 && (a < 1e-6 || a >= 1e21);
  const auto res =
      std::to_chars(buf, buf + sizeof buf, v,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buf, res.ptr);
  if (exponent) {
    // Two-digit negative exponents lose their leading zero: 1e-07 becomes 1e-7.
    const size_t n = text.size();
    if (n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0') {
      text.erase(n - 2, 1);
    }
  }
  out += text;
  return true;
}

void Writer::newline(size_t depth) {
  if (!indent_) return;
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (hasMembers_.empty()) return;
  if (hasMembers_.back()) out_ += ',';
  hasMembers_.back() = true;
  newline(hasMembers_.size());
}

void Writer::BeginObject() {
  beforeValue();
  out_ += '{';
  hasMembers_.push_back(false);
}

void Writer::EndObject() {
  if (hasMembers_.back()) newline(hasMembers_.size() - 1);
  hasMembers_.pop_back();
  out_ += '}';
}

void Writer::BeginArray() {
  beforeValue();
  out_ += '[';
  hasMembers_.push_back(false);
}

void Writer::EndArray() {
  if (hasMembers_.back()) newline(hasMembers_.size() - 1);
  hasMembers_.pop_back();
  out_ += ']';
}

void Writer::Key(std::string_view key) {
  if (hasMembers_.back()) out_ += ',';
  hasMembers_.back() = true;
  newline(hasMembers_.size());
  AppendQuoted(out_, key);
  out_ += indent_ ? ": " : ":";
  afterKey_ = true;
}

void Writer::String(std::string_view s) {
  beforeValue();
  AppendQuoted(out_, s);
}

void Writer::Int(int64_t v) {
  beforeValue();
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, res.ptr);
}

void Writer::Real(double v) {
  beforeValue();
  if (!AppendReal(out_, v) && !err_) {
    err_ = Error(std::string("json: unsupported value: ") +
                 (std::isnan(v) ? "NaN" : (v > 0 ? "+Inf" : "-Inf")));
  }
}

void Writer::Bool(bool v) {
  beforeValue();
  out_ += v ? "true" : "false";
}

void Writer::Null() {
  beforeValue();
  out_ += "null";
}

Result<std::string> Writer::Finish() {
  if (err_) return Fail(*err_);
  return std::move(out_);
}

}  // namespace ws::json
