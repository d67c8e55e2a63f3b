#include "model/id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ws {
namespace {

void fillRandom(unsigned char* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t got = getrandom(buf + done, n - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Without a random source no identifier can be trusted to be unique.
      std::fputs("model: cryptographic random source unavailable\n", stderr);
      std::abort();
    }
    done += static_cast<size_t>(got);
  }
}

}  // namespace

std::string NewID() {
  unsigned char bytes[16];
  fillRandom(bytes, sizeof bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xf];
  }
  return out;
}

}  // namespace ws
