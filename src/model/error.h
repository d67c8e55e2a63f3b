#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace ws {

// An error value: the full message text, and the error it wraps when it wraps one.
struct Error {
  std::string message;
  std::shared_ptr<const Error> cause;

  Error() = default;
  explicit Error(std::string text) : message(std::move(text)) {}

  // Prefixes the cause's text ("templates: upsert: " + cause) and keeps the cause.
  static Error Wrap(const std::string& prefix, const Error& inner) {
    Error e(prefix + inner.message);
    e.cause = std::make_shared<const Error>(inner);
    return e;
  }

  const std::string& text() const { return message; }
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> Fail(std::string text) {
  return std::unexpected<Error>(Error(std::move(text)));
}
inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }

}  // namespace ws
