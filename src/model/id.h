#pragma once

#include <string>

namespace ws {

// A new identifier: 16 bytes from the operating system's cryptographic random source as 32
// lower-case hexadecimal characters.
std::string NewID();

}  // namespace ws
