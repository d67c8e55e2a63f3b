#pragma once

// The bodies of the fuzz targets. Each takes one input as libFuzzer hands it over and returns 0;
// an input that breaks a property the program promises (a saved document that reads back
// differently, a value that does not survive its own encoding) is reported as a finding. The
// same functions run under libFuzzer and in the normal test suite, which replays the corpora.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ws::fuzz {

// Bytes -> Load -> scene build -> link refresh -> Save -> Load again; the reload must equal the
// first load (diagram JSON, assets, templates).
int FuzzDocument(const uint8_t* data, size_t size);
// Bytes -> template file import into a fresh store -> export -> import again; the same bytes
// also go through the NetBox device-type mapping.
int FuzzTemplates(const uint8_t* data, size_t size);
// Bytes -> diagram and manifest decoding; whatever decodes must survive encode -> decode.
int FuzzJson(const uint8_t* data, size_t size);
// Bytes cut at NUL into up to four neighbour files -> read -> import into an empty diagram ->
// import again; the diagram's links, the names added and its encoding must hold up.
int FuzzNeighbours(const uint8_t* data, size_t size);

// Told about every finding: the target's name and what went wrong. The default prints both to
// standard error and aborts, which is how libFuzzer learns of a finding and keeps the input.
using FindingHandler = std::function<void(std::string_view target, std::string_view what)>;
// Installs handler (the default when empty) and returns the one it replaces.
FindingHandler SetFindingHandler(FindingHandler handler);

}  // namespace ws::fuzz
