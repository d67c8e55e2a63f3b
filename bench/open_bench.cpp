// Large diagrams from the user's side: opening a campus document (load, scene, first frame),
// saving it, and working on a dense diagram of 10,000 links (building, refreshing, dragging).
// Run one benchmark per process (--benchmark_filter=...) to read its own peak memory.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "bench_support.h"
#include "canvas/canvas.h"
#include "canvas/view.h"
#include "doc/document.h"
#include "large_diagram.h"
#include "qt_bench_main.h"

namespace {

void setPeak(benchmark::State& state) {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// A campus document of `count` switches, saved once per process by a child, so that making it
// counts in no benchmark's peak memory.
const std::string& campusPath(int count = 1000) {
  static std::map<int, std::string> paths;
  auto [at, made] = paths.try_emplace(count);
  if (!made) return at->second;
  std::string& p = at->second;
  p = ws::bench::TempPath("ws-open-bench-" + std::to_string(count), ".topox");
  const bool saved = ws::bench::InChild([&] {
    auto doc = ws::NewDocument(ws::bench::CampusDiagram(count), "0.1.0");
    return ws::Save(p, doc.get()).has_value();
  });
  if (!saved) std::abort();
  static const bool cleanup = [] {
    std::atexit([] {
      for (const auto& [n, path] : paths) unlink(path.c_str());
    });
    return true;
  }();
  (void)cleanup;
  return p;
}

// The least any open can cost: inflating the entries and parsing the JSON.
void BM_UnzipAndParse(benchmark::State& state) {
  const std::string& path = campusPath();
  for (auto _ : state) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      std::string bytes(st.size, '\0');
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      zip_fread(f, bytes.data(), st.size);
      zip_fclose(f);
      benchmark::DoNotOptimize(nlohmann::json::parse(bytes));
    }
    zip_discard(za);
  }
  setPeak(state);
}
BENCHMARK(BM_UnzipAndParse)->Unit(benchmark::kMillisecond)->Iterations(5);

// The yardstick: Python's json module unzipping and parsing the same document, timed by Python
// itself in this run, so that its start-up is left out.
void BM_PythonUnzipAndParse(benchmark::State& state) {
  const std::string command =
      "python3 -c 'import json, sys, time, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "t = time.perf_counter()\n"
      "for i in range(5):\n"
      "    for n in z.namelist(): json.loads(z.read(n))\n"
      "print((time.perf_counter() - t) / 5)' " +
      campusPath(static_cast<int>(state.range(0)));
  double seconds = 0;
  for (auto _ : state) {
    FILE* out = popen(command.c_str(), "r");
    if (!out || std::fscanf(out, "%lf", &seconds) != 1) state.SkipWithError("no python3");
    if (out) pclose(out);
  }
  state.counters["python_ms"] = seconds * 1000;
}
BENCHMARK(BM_PythonUnzipAndParse)->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(1);

// Load alone: inflating and decoding into records.
void BM_Load(benchmark::State& state) {
  const std::string& path = campusPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto doc = ws::Load(path);
    if (!doc) state.SkipWithError(doc.error().text().c_str());
  }
  setPeak(state);
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// From the file dialog's answer to the first frame: load, show in the canvas, paint the view at
// its saved zoom.
void BM_Open(benchmark::State& state) {
  const std::string& path = campusPath(static_cast<int>(state.range(0)));
  auto canvas = ws::canvas::New(ws::NewDiagram("empty"));
  canvas->View->resize(1280, 800);
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    auto doc = ws::Load(path);
    if (!doc) state.SkipWithError(doc.error().text().c_str());
    canvas->LoadDiagram((*doc)->Diagram);
    canvas->Scene->ApplyPalette(QApplication::palette());
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    canvas->View->render(&painter);
  }
  state.counters["items"] = static_cast<double>(canvas->Scene->QScene->items().size());
  setPeak(state);
}
BENCHMARK(BM_Open)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Save(benchmark::State& state) {
  auto doc = ws::Load(campusPath());
  if (!doc) return state.SkipWithError(doc.error().text().c_str());
  const std::string path = campusPath() + ".saved";
  for (auto _ : state) {
    if (!ws::Save(path, doc->get())) state.SkipWithError("save failed");
  }
  unlink(path.c_str());
  setPeak(state);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5);

struct Dense {
  std::shared_ptr<ws::Diagram> diagram = ws::bench::DenseDiagram();
  std::unique_ptr<ws::canvas::Canvas> canvas;
};

Dense& dense() {
  // Never destroyed: the widgets would otherwise go after the application object, at exit.
  static Dense& d = *new Dense;
  if (!d.canvas) {
    d.canvas = ws::canvas::New(d.diagram);
    QCoreApplication::processEvents();
  }
  return d;
}

void BM_DenseBuild(benchmark::State& state) {
  const std::shared_ptr<ws::Diagram> diagram = ws::bench::DenseDiagram();
  for (auto _ : state) {
    auto canvas = ws::canvas::New(diagram);
    // The turn of the event loop that follows in the program: items are polished there.
    QCoreApplication::processEvents();
    state.counters["links"] = static_cast<double>(canvas->Scene->Links.size());
    state.PauseTiming();
    canvas.reset();
    state.ResumeTiming();
  }
  setPeak(state);
}
BENCHMARK(BM_DenseBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DenseRefresh(benchmark::State& state) {
  ws::canvas::Scene& scene = *dense().canvas->Scene;
  for (auto _ : state) scene.RefreshLinks();
  setPeak(state);
}
BENCHMARK(BM_DenseRefresh)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One step of a drag of a device in the middle of the diagram with its twenty links.
void BM_DenseDrag(benchmark::State& state) {
  Dense& d = dense();
  const std::string hub = [&] {
    for (const auto& [id, device] : *d.diagram->Devices)
      if (device->Hostname == "sw-1025") return id;
    return std::string();
  }();
  QGraphicsRectItem* rect = d.canvas->Scene->Devices.at(hub)->Rect;
  const QPointF home = rect->pos();
  int step = 0;
  for (auto _ : state) rect->setPos(home + QPointF(++step % 2, 0));
  rect->setPos(home);
  setPeak(state);
}
BENCHMARK(BM_DenseDrag)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One port channel between two switches carrying 2,000 logical links and 2,000 member links:
// every member belongs to every logical link.
void BM_ChannelStorm(benchmark::State& state) {
  auto d = ws::NewDiagram("storm");
  auto& devices = ws::Ensure(d->Devices);
  for (const char* id : {"a", "b"}) {
    auto device = std::make_shared<ws::Device>();
    device->ID = id;
    auto& ports = ws::Ensure(device->Ports);
    auto member = ws::bench::MakePort("m", "Gi1", "right", 1);
    auto channel = ws::bench::MakePort("pc", "Po1", "right", 2);
    channel->Kind = "lag";
    channel->ChannelMembers = {"m"};
    ports["m"] = member;
    ports["pc"] = channel;
    devices[id] = device;
  }
  auto& links = ws::Ensure(d->Links);
  for (int i = 0; i < 2000; ++i) {
    for (const bool logical : {false, true}) {
      auto link = std::make_shared<ws::Link>();
      link->ID = ws::bench::Numbered(logical ? "c" : "m", 10000 + i);
      link->PortA = {"a", logical ? "pc" : "m"};
      link->PortB = {"b", logical ? "pc" : "m"};
      link->Kind = logical ? "logical" : "copper";
      links[link->ID] = link;
    }
  }
  for (auto _ : state) {
    auto canvas = ws::canvas::New(d);
    QCoreApplication::processEvents();
    state.PauseTiming();
    canvas.reset();
    state.ResumeTiming();
  }
  setPeak(state);
}
BENCHMARK(BM_ChannelStorm)->Unit(benchmark::kMillisecond)->Iterations(1);

// One stack of many members that all name one switch of 1,000 ports: the drawing holds a port
// per member and port, a million at the largest size. Opening is the canvas build and its first
// frame; "whole" draws all of the stack into one image; closing is the canvas going away.
void BM_HugeStack(benchmark::State& state) {
  const int members = static_cast<int>(state.range(0));
  auto d = ws::NewDiagram("stack");
  static const char* const sides[] = {"top", "right", "bottom", "left"};
  auto device = ws::bench::MakeSwitch(1, 0, 0, 1000, sides, 4);
  ws::Ensure(d->Devices)[device->ID] = device;
  auto stack = std::make_shared<ws::Stack>();
  stack->ID = "s";
  stack->Name = "stack";
  auto& list = ws::Ensure(stack->Members);
  for (int i = 0; i < members; ++i)
    list.push_back({ws::bench::Numbered("m", i), device->ID, i + 1, "", i});
  ws::Ensure(d->Stacks)[stack->ID] = stack;
  QImage frame(1280, 800, QImage::Format_ARGB32_Premultiplied);
  QImage whole(1000, 1000, QImage::Format_ARGB32_Premultiplied);
  double build = 0, paint = 0, all = 0, close = 0;
  const auto seconds = [](auto from, auto to) {
    return std::chrono::duration<double>(to - from).count();
  };
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto canvas = ws::canvas::New(d);
    canvas->View->resize(1280, 800);
    QCoreApplication::processEvents();
    const auto built = std::chrono::steady_clock::now();
    // A frame as the window paints it: only what the view shows.
    canvas->View->viewport()->render(&frame);
    const auto painted = std::chrono::steady_clock::now();
    // The whole stack at once, as an export or a view zoomed out to all of it draws it.
    QPainter painter(&whole);
    canvas->Scene->QScene->render(&painter, QRectF(whole.rect()),
                                  canvas->Scene->Stacks.at("s")->Rect->sceneBoundingRect());
    painter.end();
    const auto rendered = std::chrono::steady_clock::now();
    canvas.reset();
    const auto closed = std::chrono::steady_clock::now();
    build += seconds(start, built);
    paint += seconds(built, painted);
    all += seconds(painted, rendered);
    close += seconds(rendered, closed);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["build_s"] = build / n;
  state.counters["paint_s"] = paint / n;
  state.counters["whole_s"] = all / n;
  state.counters["close_s"] = close / n;
  setPeak(state);
}
BENCHMARK(BM_HugeStack)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return ws::bench::RunQtBenchmarks(argc, argv); }
