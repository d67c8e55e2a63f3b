#pragma once

// A text that records of the same kind mostly repeat (the kind, side, speed or name of a port),
// held once for every record that holds it. A large network has hundreds of thousands of ports
// and a few dozen distinct values in each such field: each port holds a pointer, not a copy.
//
// Texts are kept in a pool for the life of the program, up to a bound on their length and on
// the pool's size (a hostile document cannot grow it without end); a text beyond either bound
// is owned by the value that holds it. Either way the value reads as a const std::string.
// Values may be made, copied and read on any thread.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace ws {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string_view text);  // NOLINT: reads as the text it holds
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}  // NOLINT
  SharedText(const char* text) : SharedText(std::string_view(text)) {}         // NOLINT
  SharedText(const SharedText& other);
  SharedText(SharedText&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  SharedText& operator=(const SharedText& other);
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText() { release(); }

  const std::string& str() const { return bits_ ? *text() : empty_(); }
  operator const std::string&() const { return str(); }  // NOLINT: reads as the text it holds
  operator std::string_view() const { return str(); }    // NOLINT
  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    // Pooled texts are held once, so the same text is the same pointer.
    return a.bits_ == b.bits_ || a.str() == b.str();
  }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
  friend bool operator<(const SharedText& a, const SharedText& b) { return a.str() < b.str(); }
  friend std::string operator+(std::string a, const SharedText& b) { return a += b.str(); }
  friend std::string operator+(const SharedText& a, std::string_view b) {
    std::string joined = a.str();
    return joined += b;
  }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& t);

 private:
  static const std::string& empty_();
  const std::string* text() const { return reinterpret_cast<const std::string*>(bits_ & ~kOwned); }
  void release();

  // The text's address; the lowest bit set when this value owns it.
  static constexpr uintptr_t kOwned = 1;
  uintptr_t bits_ = 0;
};

}  // namespace ws
