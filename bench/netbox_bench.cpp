// Importing a NetBox device-type library: a folder of 5,000 generated device-type files of 48
// ports each, from the folder walk to the last stored template, into a fresh template store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "templates/netbox_import.h"

namespace {

namespace fs = std::filesystem;

// Both the number of files written and the count the import must reach: a run that imports fewer
// is reported as an error.
constexpr int kFiles = 5000;

// The counts add up to the 48 ports: 44 copper, 3 SFP+ and mgmt0. Vlan1 is virtual, and the
// console and power ports come on top. File 51 gets "Vendor 1" and slug "switch-51", so slugs stay
// unique while vendors repeat.
std::string deviceType(int n) {
  const std::string id = std::to_string(n);
  std::string y = "manufacturer: Vendor " + std::to_string(n % 50) + "\nmodel: Switch " + id +
                  "\nslug: switch-" + id + "\npart_number: SW-" + id +
                  "\nu_height: 1\ncomments: Generated for the benchmark.\ninterfaces:\n";
  for (int p = 1; p <= 44; ++p) {
    y += "  - name: GigabitEthernet1/0/" + std::to_string(p) +
         "\n    type: 1000base-t\n    poe_mode: pse\n    poe_type: type2-ieee802.3at\n";
  }
  for (int p = 1; p <= 3; ++p) {
    y += "  - name: TenGigabitEthernet1/1/" + std::to_string(p) + "\n    type: 10gbase-x-sfpp\n";
  }
  y += "  - name: mgmt0\n    type: 1000base-t\n    mgmt_only: true\n"
       "  - name: Vlan1\n    type: virtual\n"
       "console-ports:\n  - name: con0\n    type: rj-45\n"
       "power-ports:\n  - name: PS1\n    type: iec-60320-c14\n    maximum_draw: 500\n";
  return y;
}

std::string generatedRoot;  // removed when the run ends

// The generated library, written once per run: 50 vendor folders as in the real library.
const std::string& library() {
  // The lambda runs on the first call only; later calls return the same path.
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "wsbench-netbox-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer.
    const std::string root = mkdtemp(tmpl.data());
    for (int n = 0; n < kFiles; ++n) {
      const fs::path vendor = fs::path(root) / "device-types" / ("Vendor" + std::to_string(n % 50));
      // A hundred files share each vendor folder; for all but the first this call changes nothing.
      fs::create_directories(vendor);
      std::ofstream(vendor / ("switch-" + std::to_string(n) + ".yaml")) << deviceType(n);
    }
    generatedRoot = root;
    return root;
  }();
  return dir;
}

void BM_ImportLibraryFolder(benchmark::State& state) {
  const std::string& root = library();
  for (auto _ : state) {
    // Deleting the old database and opening a new one stay out of the measured time.
    state.PauseTiming();
    // The database lies beside device-types, not in it, so the folder walk does not meet it.
    const fs::path db = fs::path(root) / "templates.db";
    fs::remove(db);
    auto store = ws::templates::OpenSQLite(db.string());
    if (!store) {
      state.SkipWithError(store.error().text().c_str());
      return;
    }
    state.ResumeTiming();
    auto files = ws::templates::ListDeviceTypeFiles(root + "/device-types");
    if (!files) {
      state.SkipWithError(files.error().text().c_str());
      return;
    }
    const auto result = ws::templates::ImportDeviceTypeFiles(**store, *files);
    if (result.Imported != kFiles) state.SkipWithError("not every file was imported");
    state.counters["files"] = static_cast<double>(result.Imported);
  }
}
BENCHMARK(BM_ImportLibraryFolder)->Unit(benchmark::kSecond)->Iterations(1);

// One file's parse and mapping alone: what the import spends beside the disk.
void BM_MapDeviceType(benchmark::State& state) {
  const std::string text = deviceType(1);
  for (auto _ : state) {
    auto t = ws::templates::DeviceTypeTemplate(text);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_MapDeviceType)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the flags it knows out of argv, so the check after it sees only the
  // leftovers.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Empty when the filter left out the folder import, since only library() sets it.
  if (!generatedRoot.empty()) fs::remove_all(generatedRoot);
  return 0;
}
