#pragma once

#include <string>
#include <string_view>

namespace ws {

// Lexical clean-up of a slash-separated path: repeated slashes and "." elements removed,
// ".." resolved against the element before it; "" becomes ".".
std::string CleanPath(std::string_view path);
// The path without its last element, cleaned ("." when there is none).
std::string PathDir(std::string_view path);
// The last element after dropping trailing slashes ("/" for only slashes, "." for "").
std::string PathBase(std::string_view path);

}  // namespace ws
