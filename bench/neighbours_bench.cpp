// Importing neighbour tables without layout: 1,000 CDP files of one switch each, 2,000 devices
// and 4,000 cables in all, from reading the files to the diagram holding the plan.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/diagram.h"
#include "model/id.h"
#include "neighbours/merge.h"
#include "neighbours/read.h"
#include "templates/template.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSwitches = 1000;

std::string switchName(int n) { return "sw-" + std::to_string((n + kSwitches) % kSwitches); }

std::string block(const std::string& device, const std::string& local, const std::string& remote) {
  return "-------------------------\nDevice ID: " + device +
         ".example.com\nEntry address(es):\n  IP address: 10.1.0.1\n"
         "Platform: cisco WS-C3850-48T,  Capabilities: Switch IGMP\nInterface: " +
         local + ",  Port ID (outgoing port): " + remote + "\nHoldtime : 150 sec\n\n";
}

// Switch n reports a host and the switches 1, 2 and 3 places either way round a ring: each ring
// cable is reported from both ends, so 1,000 host cables and 3,000 ring cables.
std::string cdpOf(int n) {
  std::string text = switchName(n) + "#show cdp neighbors detail\n";
  text += block("host-" + std::to_string(n), "GigabitEthernet1/0/10", "eth0");
  for (int k = 1; k <= 3; ++k) {
    text += block(switchName(n + k), "GigabitEthernet1/0/" + std::to_string(k),
                  "GigabitEthernet1/0/" + std::to_string(k + 3));
    text += block(switchName(n - k), "GigabitEthernet1/0/" + std::to_string(k + 3),
                  "GigabitEthernet1/0/" + std::to_string(k));
  }
  return text;
}

const std::vector<std::string>& files() {
  static const std::vector<std::string> paths = [] {
    std::string tmpl = (fs::temp_directory_path() / "wsbench-neighbours-XXXXXX").string();
    const std::string root = mkdtemp(tmpl.data());
    std::vector<std::string> list;
    for (int n = 0; n < kSwitches; ++n) {
      list.push_back(root + "/" + switchName(n) + ".txt");
      std::ofstream(list.back()) << cdpOf(n);
    }
    return list;
  }();
  return paths;
}

std::shared_ptr<ws::Device> plainDevice(const ws::templates::Template& t) {
  auto device = std::make_shared<ws::Device>();
  device->ID = ws::NewID();
  device->TemplateID = t.ID;
  return device;
}

void BM_ImportNeighbourFiles(benchmark::State& state) {
  const std::vector<std::string>& paths = files();
  const auto catalogue = ws::templates::loadDefaultTemplates();
  if (!catalogue) {
    state.SkipWithError("no built-in templates");
    return;
  }
  size_t devices = 0, links = 0;
  for (auto _ : state) {
    std::vector<ws::neighbours::ImportInput> inputs;
    for (const std::string& path : paths) {
      auto table = ws::neighbours::ReadNeighbourFile(path);
      if (!table) {
        state.SkipWithError(table.error().text().c_str());
        return;
      }
      inputs.push_back({path, ws::neighbours::LocalDeviceName(*table, {}, path), *table});
    }
    auto diagram = ws::NewDiagram(ws::NewID());
    const auto plan = ws::neighbours::PlanImport(*diagram, inputs, *catalogue, plainDevice);
    ws::neighbours::ApplyPlan(*diagram, plan);
    devices = diagram->Devices->size();
    links = diagram->Links->size();
    benchmark::DoNotOptimize(diagram);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["devices"] = static_cast<double>(devices);
  state.counters["cables"] = static_cast<double>(links);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ImportNeighbourFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
