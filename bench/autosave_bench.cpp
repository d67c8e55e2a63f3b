// One recovery write of the 1,000-device campus (48 ports each, 2,000 links): the part that runs
// on the GUI thread (the copy of the diagram) apart from the part on the worker thread (encoding,
// deflating and writing the copy and its sidecar). Only the GUI-thread part holds the window up.
// BM_WindowWriteNow measures the same through a real window: how long WriteNow keeps the GUI
// thread, and how long until the worker is done.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench_support.h"
#include "large_diagram.h"
#include "qt_bench_main.h"
#include "ui/autosave.h"
#include "ui/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string benchFolder() {
  std::string folder = ws::bench::TempPath("ws-autosave-bench");
  std::filesystem::create_directories(folder);
  return folder;
}

ws::ui::RecoveryInfo info() {
  return {"/home/u/campus.topox", "Wirescape - campus.topox *", ws::Time::NowLocal(), getpid()};
}

void BM_RecoverySnapshotOnGuiThread(benchmark::State& state) {
  auto diagram = ws::bench::CampusDiagram();
  for (auto _ : state) {
    auto snapshot = std::make_unique<ws::ui::RecoverySnapshot>(
        ws::ui::TakeRecoverySnapshot(*diagram, nullptr, "0.1.0", info()));
    state.PauseTiming();
    snapshot.reset();  // freed on the worker thread in the program
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RecoverySnapshotOnGuiThread)->Unit(benchmark::kMillisecond);

void BM_RecoveryWriteOnWorker(benchmark::State& state) {
  auto diagram = ws::bench::CampusDiagram();
  const std::string folder = benchFolder();
  for (auto _ : state) {
    state.PauseTiming();
    auto snapshot = ws::ui::TakeRecoverySnapshot(*diagram, nullptr, "0.1.0", info());
    state.ResumeTiming();
    if (!ws::ui::WriteRecovery(snapshot, folder + "/copy.topox", folder + "/copy.json")) {
      state.SkipWithError("write failed");
    }
  }
  state.counters["file_KiB"] =
      static_cast<double>(std::filesystem::file_size(folder + "/copy.topox")) / 1024.0;
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecoveryWriteOnWorker)->Unit(benchmark::kMillisecond);

// The whole write as the program runs it, in a real window on the campus: WriteNow returns once
// the copy is taken; the worker then writes it.
void BM_WindowWriteNow(benchmark::State& state) {
  const std::string home = benchFolder();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  std::filesystem::create_directories(home + "/config/Wirescape");
  auto store = ws::templates::OpenSQLite(home + "/config/Wirescape/templates.db");
  auto window = store ? ws::ui::NewMainWindow(*store, "0.1.0") : std::unexpected(store.error());
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  ws::ui::MainWindow& w = **window;
  w.loadDiagramData(ws::bench::CampusDiagram());
  double gui = 0, worker = 0, worstGui = 0;
  int n = 0;
  bool grid = false;
  for (auto _ : state) {
    grid = !grid;
    w.Canvas()->Editor->SetShowGrid(grid);  // a change since the last copy
    const auto t0 = Clock::now();
    w.AutoSaver()->WriteNow();
    const auto t1 = Clock::now();
    w.AutoSaver()->WaitForWrite();
    const auto t2 = Clock::now();
    gui += ms(t1 - t0);
    worstGui = std::max(worstGui, ms(t1 - t0));
    worker += ms(t2 - t1);
    ++n;
  }
  state.counters["gui_ms"] = gui / n;
  state.counters["gui_worst_ms"] = worstGui;
  state.counters["worker_ms"] = worker / n;
  window->reset();
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_WindowWriteNow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return ws::bench::RunQtBenchmarks(argc, argv); }
