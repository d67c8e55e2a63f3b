// Saving and loading a large document: 1,000 devices of 48 ports each and 2,000 links.
// Run a filter at a time (--benchmark_filter=Save or =Load) to read each one's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "doc/document.h"
#include "model/id.h"

namespace {

std::shared_ptr<ws::Diagram> largeDiagram() {
  auto d = ws::NewDiagram(ws::NewID());
  std::vector<std::shared_ptr<ws::Device>> devices;
  for (int i = 0; i < 1000; ++i) {
    auto dev = std::make_shared<ws::Device>();
    dev->ID = ws::NewID();
    dev->TemplateID = "cisco-cbs350-48p-4g";
    dev->Icon = "device_icons/switch.png";
    dev->Hostname = "sw-" + std::to_string(i);
    dev->UUID = ws::NewID();
    dev->PosX = (i % 40) * 180.5;
    dev->PosY = (i / 40) * 140.25;
    auto& ports = ws::Ensure(dev->Ports);
    for (int p = 1; p <= 48; ++p) {
      auto port = std::make_shared<ws::Port>();
      port->ID = "gi1-0-" + std::to_string(p);
      port->TemplateID = port->ID;
      port->Name = "Gi1/0/" + std::to_string(p);
      port->Kind = "RJ45";
      port->Side = "bottom";
      port->Order = p;
      port->Speed = "1G";
      port->PoE = true;
      ports[port->ID] = port;
    }
    (*d->Devices)[dev->ID] = dev;
    devices.push_back(dev);
  }
  for (int i = 0; i < 2000; ++i) {
    auto link = std::make_shared<ws::Link>();
    link->ID = ws::NewID();
    const auto& a = devices[i % 1000];
    const auto& b = devices[(i * 7 + 1) % 1000];
    link->PortA = {a->ID, "gi1-0-" + std::to_string(i / 1000 * 2 + 1)};
    link->PortB = {b->ID, "gi1-0-" + std::to_string(i / 1000 * 2 + 2)};
    link->Kind = "copper";
    link->Label = "Gi1/0/1 -> Gi1/0/2";
    (*d->Links)[link->ID] = link;
  }
  return d;
}

std::string benchPath() {
  return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ws-bench-" +
         std::to_string(getpid()) + ".topox";
}

void setPeak(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_Save(benchmark::State& state) {
  auto doc = ws::NewDocument(largeDiagram(), "0.1.0");
  const std::string path = benchPath();
  for (auto _ : state) {
    if (!ws::Save(path, doc.get())) state.SkipWithError("save failed");
  }
  setPeak(state);
  struct stat st {};
  stat(path.c_str(), &st);
  state.counters["file_KiB"] = static_cast<double>(st.st_size) / 1024.0;
  unlink(path.c_str());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::string path = benchPath();
  {
    auto doc = ws::NewDocument(largeDiagram(), "0.1.0");
    if (!ws::Save(path, doc.get())) state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    auto doc = ws::Load(path);
    if (!doc) state.SkipWithError(doc.error().text().c_str());
    benchmark::DoNotOptimize(doc);
  }
  setPeak(state);
  unlink(path.c_str());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

}  // namespace
