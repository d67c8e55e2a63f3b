#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "json/reader.h"

namespace ws::json {

// What a reader takes out of a JSON value, so that parsing can leave out the rest: the members
// of a record it reads (keys matched as the Reader matches them, ignoring letter case), or the
// shape of every member of a map and of every element of a list. `cost` is what the reader makes
// from one value of this shape (a record and what holds it), beyond the parsed value itself.
struct Shape {
  enum class Kind { Scalar, Record, Map, List };
  Kind kind = Kind::Scalar;
  std::vector<std::pair<std::string_view, const Shape*>> fields;  // Record
  const Shape* each = nullptr;                                    // Map and List
  size_t cost = 0;
};

// The error of a parse that would need more memory than it may take, or than there is.
inline constexpr char kOutOfMemory[] = "json: out of memory";

// Parses the first JSON value of text exactly as ParseFirst does (values, error texts, invalid
// UTF-8 read as U+FFFD) except that it keeps only what a reader of `shape` can look at: members
// no field names are skipped without being stored, and a container where the shape wants another
// kind of value is kept empty, since a reader reports only its type. The parse fails with
// kOutOfMemory when the kept tree and what the reader will make of it would take more than
// `allowance` bytes (a rough upper bound is counted), or when an allocation fails.
Result<Value> ParsePruned(std::string_view text, const Shape& shape, uint64_t allowance);

// Empties a tree from its leaves up when it goes out of scope. nlohmann's destructor first
// gathers a container's children into a new vector, an allocation that, failing inside a
// destructor, would end the program; emptied containers need none. Only for trees of bounded
// depth, as ParsePruned makes: the emptying recurses.
class TreeReleaser {
 public:
  explicit TreeReleaser(Value& tree) : tree_(tree) {}
  ~TreeReleaser();
  TreeReleaser(const TreeReleaser&) = delete;
  TreeReleaser& operator=(const TreeReleaser&) = delete;

 private:
  Value& tree_;
};

}  // namespace ws::json
