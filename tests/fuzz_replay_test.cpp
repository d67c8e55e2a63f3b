// Every file the fuzz targets keep goes through them again on each test run: the seeds and the
// inputs of faults already mended must pass, and the inputs of faults still open must still be
// reported (when one passes, its fault is mended and the file belongs with the reproducers).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "targets/fuzz_targets.h"
#include "test_support.h"

namespace ws::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (!fs::is_directory(folder)) return out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) out.push_back(entry.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Runs one file through the target and returns what it reported.
std::vector<std::string> findingsOf(const Target& target, const std::string& path) {
  std::vector<std::string> found;
  FindingHandler previous =
      SetFindingHandler([&](std::string_view, std::string_view what) { found.emplace_back(what); });
  const std::string bytes = ws::test::ReadFile(path);
  target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  SetFindingHandler(std::move(previous));
  return found;
}

class FuzzReplay : public testing::TestWithParam<Target> {
 protected:
  std::string folder(const char* kind) const {
    return std::string(WS_FUZZ_DIR) + "/" + kind + "/" + GetParam().name;
  }
};

TEST_P(FuzzReplay, SeedsAndReproducersPass) {
  const std::vector<std::string> seeds = filesIn(folder("corpus"));
  // A handful of valid and damaged files each; an empty folder would make this test vacuous.
  ASSERT_GE(seeds.size(), 5u) << folder("corpus");
  std::vector<std::string> files = seeds;
  for (const std::string& f : filesIn(folder("reproducers"))) files.push_back(f);
  for (const std::string& path : files) {
    for (const std::string& what : findingsOf(GetParam(), path)) {
      ADD_FAILURE() << path << ": " << what;
    }
  }
}

TEST_P(FuzzReplay, PendingFindingsStillShow) {
  for (const std::string& path : filesIn(folder("pending"))) {
    EXPECT_FALSE(findingsOf(GetParam(), path).empty())
        << path << " passes now: move it to " << folder("reproducers");
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         testing::Values(Target{"document", FuzzDocument},
                                         Target{"templates", FuzzTemplates},
                                         Target{"json", FuzzJson},
                                         Target{"neighbours", FuzzNeighbours}),
                         [](const testing::TestParamInfo<Target>& info) {
                           std::string name = info.param.name;
                           name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
                           return name;
                         });

}  // namespace
}  // namespace ws::fuzz
