// RefreshLinks runs on every mouse move while a device is dragged, so a refresh of a large
// diagram has to fit well inside one 60 Hz frame. Diagrams here: 500 devices on a grid, links
// between near neighbours, a fifth of them in parallel groups of two to four, every link
// labelled from its port names as the scene does when it first draws a link.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "canvas/canvas.h"
#include "qt_bench_main.h"

namespace {

constexpr int kDevices = 500;
constexpr int kColumns = 25;

struct Generated {
  std::shared_ptr<ws::Diagram> diagram;
  int parallel = 0;  // links that share their ports with another link
};

std::string Side(int n) {
  static const char* const sides[] = {"top", "right", "bottom", "left"};
  return sides[n % 4];
}

// Text and a number; spelt out because GCC 12 misreads "text" + std::to_string(n) (-Wrestrict).
std::string Numbered(std::string text, int n) {
  text += std::to_string(n);
  return text;
}

// A fresh port on the device, on the side after the last one used.
std::string NewPort(ws::Device& device) {
  auto port = std::make_shared<ws::Port>();
  const int n = static_cast<int>(device.Ports->size());
  port->ID = Numbered("p", n);
  port->Name = Numbered("Gi1/0/", n + 1);
  port->Side = Side(n);
  port->Order = n;
  (*device.Ports)[port->ID] = port;
  return port->ID;
}

Generated Generate(int linkCount) {
  Generated g;
  g.diagram = ws::NewDiagram("bench");
  std::vector<std::shared_ptr<ws::Device>> devices;
  for (int i = 0; i < kDevices; ++i) {
    auto device = std::make_shared<ws::Device>();
    device->ID = Numbered("dev", i);
    device->Hostname = Numbered("sw-", i);
    device->PosX = (i % kColumns) * 260.0;
    device->PosY = (i / kColumns) * 200.0;
    device->Ports.emplace();
    (*g.diagram->Devices)[device->ID] = device;
    devices.push_back(device);
  }

  std::mt19937 random(42);
  const auto neighbour = [&](int i) {
    std::uniform_int_distribution<int> step(-2, 2);
    const int column = std::clamp(i % kColumns + step(random), 0, kColumns - 1);
    const int row = std::clamp(i / kColumns + step(random), 0, kDevices / kColumns - 1);
    const int j = row * kColumns + column;
    return j == i ? (i + 1) % kDevices : j;
  };
  std::uniform_int_distribution<int> anyDevice(0, kDevices - 1);
  std::uniform_int_distribution<int> groupSize(2, 4);
  int made = 0;
  const auto addLink = [&](ws::Device& a, const std::string& pa, ws::Device& b,
                           const std::string& pb) {
    auto link = std::make_shared<ws::Link>();
    link->ID = Numbered("link", 100000 + made++);
    link->PortA = {a.ID, pa};
    link->PortB = {b.ID, pb};
    link->Kind = made % 7 == 0 ? "fiber" : "copper";
    (*g.diagram->Links)[link->ID] = link;
  };
  while (g.parallel < linkCount / 5) {
    const int i = anyDevice(random);
    ws::Device& a = *devices[i];
    ws::Device& b = *devices[neighbour(i)];
    const std::string pa = NewPort(a);
    const std::string pb = NewPort(b);
    const int n = std::min(groupSize(random), linkCount / 5 - g.parallel + 1);
    for (int k = 0; k < std::max(n, 2); ++k) addLink(a, pa, b, pb);
    g.parallel += std::max(n, 2);
  }
  while (made < linkCount) {
    const int i = anyDevice(random);
    ws::Device& a = *devices[i];
    ws::Device& b = *devices[neighbour(i)];
    addLink(a, NewPort(a), b, NewPort(b));
  }
  return g;
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

struct Built {
  Generated generated;
  std::unique_ptr<ws::canvas::Canvas> canvas;
  long sceneBytes = 0;
};

Built& Scene(int linkCount) {
  // Never destroyed: the widgets would otherwise go after the application object, at exit.
  static auto& cache = *new std::map<int, Built>;
  Built& built = cache[linkCount];
  if (!built.canvas) {
    built.generated = Generate(linkCount);
    const long before = ResidentBytes();
    built.canvas = ws::canvas::New(built.generated.diagram);
    built.sceneBytes = ResidentBytes() - before;
  }
  return built;
}

void BM_RefreshLinks(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  Built& built = Scene(links);
  ws::canvas::Scene& scene = *built.canvas->Scene;
  for (auto _ : state) scene.RefreshLinks();
  state.counters["links"] = static_cast<double>(scene.Links.size());
  state.counters["parallel"] = built.generated.parallel;
  state.counters["per_link"] = benchmark::Counter(
      static_cast<double>(scene.Links.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["scene_MiB"] = static_cast<double>(built.sceneBytes) / (1024 * 1024);
}
BENCHMARK(BM_RefreshLinks)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// What a drag step costs: the device moves, its ports follow, every link is re-routed.
void BM_DragDevice(benchmark::State& state) {
  Built& built = Scene(static_cast<int>(state.range(0)));
  QGraphicsRectItem* rect = built.canvas->Scene->Devices.at("dev262")->Rect;
  const QPointF home = rect->pos();
  int step = 0;
  for (auto _ : state) rect->setPos(home + QPointF(++step % 2, 0));
  rect->setPos(home);
}
BENCHMARK(BM_DragDevice)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Loading a diagram: every element becomes an item, then one refresh routes everything.
void BM_BuildScene(benchmark::State& state) {
  const Generated g = Generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto canvas = ws::canvas::New(g.diagram);
    benchmark::DoNotOptimize(canvas.get());
  }
}
BENCHMARK(BM_BuildScene)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return ws::bench::RunQtBenchmarks(argc, argv); }
