// Importing neighbour tables without layout: 1,000 CDP files of one switch each, 2,000 devices
// and 4,000 cables in all, from reading the files to the diagram holding the plan. Then the
// hostile sizes: one device with 10,000 and 20,000 neighbours (the second past the limit of one
// device, planned anyway to show the merge stays linear), and a cable list of 100,000 cables (the
// most one import takes) and of 1,000,000 (refused while reading).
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
#include "neighbours/port_names.h"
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

double peakMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = (fs::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// One CDP listing of a switch that sees every host on a port of its own.
std::string hubListing(int64_t neighbours) {
  std::string text = "hub#show cdp neighbors detail\n";
  for (int64_t i = 0; i < neighbours; ++i) {
    const std::string n = std::to_string(i);
    text += "-------------------------\nDevice ID: host-" + n +
            "\nInterface: GigabitEthernet" + std::to_string(i / 48 + 1) + "/0/" +
            std::to_string(i % 48 + 1) + ",  Port ID (outgoing port): eth0\n";
  }
  return text;
}

void BM_OneDeviceManyNeighbours(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string path =
      writeTemp("wsbench-hub-" + std::to_string(count) + ".txt", hubListing(count));
  const auto catalogue = ws::templates::loadDefaultTemplates();
  if (!catalogue) {
    state.SkipWithError("no built-in templates");
    return;
  }
  bool refused = false;
  size_t links = 0;
  for (auto _ : state) {
    auto table = ws::neighbours::ReadNeighbourFile(path);
    if (!table) {
      state.SkipWithError(table.error().text().c_str());
      return;
    }
    const std::vector<ws::neighbours::ImportInput> inputs = {{path, "hub", std::move(*table)}};
    refused = !ws::neighbours::CheckLimits(inputs);
    auto diagram = ws::NewDiagram(ws::NewID());
    const auto plan = ws::neighbours::PlanImport(*diagram, inputs, *catalogue, plainDevice);
    links = plan.NewLinks.size();
    benchmark::DoNotOptimize(plan);
  }
  fs::remove(path);
  state.counters["refused_by_limit"] = refused ? 1 : 0;
  state.counters["cables"] = static_cast<double>(links);
  state.counters["peak_MB"] = peakMB();
}
BENCHMARK(BM_OneDeviceManyNeighbours)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The look-up of each reported port among a device's ports as the import makes them, one new
// port after each look-up: by the linear MatchPort (what the import did before, a pass over
// every port for each entry) and by the PortIndex it keeps now.
void BM_PortLookup(benchmark::State& state) {
  const bool indexed = state.range(0) == 1;
  const int64_t count = state.range(1);
  std::vector<std::string> reported;
  for (int64_t i = 0; i < count; ++i)
    reported.push_back("GigabitEthernet" + std::to_string(i / 48 + 1) + "/0/" +
                       std::to_string(i % 48 + 1));
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    if (indexed) {
      ws::neighbours::PortIndex index;
      for (const std::string& name : reported) {
        found += index.Match("Gi" + name.substr(15)).Index.has_value();
        index.Add(name);
      }
    } else {
      std::vector<std::string> names;
      for (const std::string& name : reported) {
        found += ws::neighbours::MatchPort("Gi" + name.substr(15), names).Index.has_value();
        names.push_back(name);
      }
    }
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_PortLookup)
    ->ArgNames({"indexed", "ports"})
    ->Args({0, 2'000})
    ->Args({1, 2'000})
    ->Args({0, 8'000})
    ->Args({1, 8'000})
    ->Args({1, 20'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

std::string base36(int64_t n) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[n % 36]);
    n /= 36;
  } while (n > 0);
  return out;
}

// Cable i joins port i / 5,000 of one of 5,000 switches to host i, all named in base 36 so
// that a million rows fit in 14.5 MB, under the 16 MiB a file may have.
std::string cableList(int64_t cables) {
  std::string text = "side_a_device,side_a_name,side_b_device,side_b_name\n";
  text.reserve(static_cast<size_t>(cables) * 16);
  for (int64_t i = 0; i < cables; ++i)
    text += "_" + base36(i % 5000) + "," + base36(i / 5000) + "," + base36(i) + ",e\n";
  return text;
}

void BM_CableList(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string text = cableList(count);
  const std::string path = writeTemp("wsbench-cables-" + std::to_string(count) + ".csv", text);
  const auto catalogue = ws::templates::loadDefaultTemplates();
  if (!catalogue) {
    state.SkipWithError("no built-in templates");
    return;
  }
  bool refused = false;
  size_t devices = 0;
  for (auto _ : state) {
    auto table = ws::neighbours::ReadNeighbourFile(path);
    refused = !table;
    if (!table) continue;
    const std::vector<ws::neighbours::ImportInput> inputs = {{path, "", std::move(*table)}};
    if (!ws::neighbours::CheckLimits(inputs)) {
      refused = true;
      continue;
    }
    auto diagram = ws::NewDiagram(ws::NewID());
    const auto plan = ws::neighbours::PlanImport(*diagram, inputs, *catalogue, plainDevice);
    ws::neighbours::ApplyPlan(*diagram, plan);
    devices = diagram->Devices->size();
    benchmark::DoNotOptimize(diagram);
  }
  fs::remove(path);
  state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["devices"] = static_cast<double>(devices);
  state.counters["peak_MB"] = peakMB();
}
// The refused million first, so that its peak is its own.
BENCHMARK(BM_CableList)->Arg(1'000'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
