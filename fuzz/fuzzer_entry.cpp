// libFuzzer's entry point; the build names the target body (WS_FUZZ_TARGET), so each fuzzer is
// this file and one function of targets/.

#include <cstddef>
#include <cstdint>

#include "targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ws::fuzz::WS_FUZZ_TARGET(data, size);
}
