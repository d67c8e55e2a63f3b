// One full repaint of the view at "Fit" on the 1,000-switch campus (48 ports each), with ports and
// labels too small to see left out (as the view paints now) and with everything drawn (as it
// painted before); and the same on the campus of 5,000 switches.

#include <benchmark/benchmark.h>

#include <QImage>
#include <map>
#include <memory>

#include "canvas/canvas.h"
#include "canvas/device_item.h"
#include "canvas/framing.h"
#include "canvas/view.h"
#include "large_diagram.h"
#include "qt_bench_main.h"

namespace {

struct Fitted {
  std::unique_ptr<ws::canvas::Canvas> Canvas;
  QImage Frame{1280, 800, QImage::Format_ARGB32_Premultiplied};
  explicit Fitted(int switches) : Canvas(ws::canvas::New(ws::bench::CampusDiagram(switches))) {
    Canvas->View->resize(1280, 800);
    ws::canvas::FitToItems(*Canvas->View);
  }
};

Fitted& fitted(int switches) {
  static std::map<int, std::unique_ptr<Fitted>> made;
  auto& f = made[switches];
  if (!f) f = std::make_unique<Fitted>(switches);
  return *f;
}

void BM_FitRepaint(benchmark::State& state, bool levelOfDetail) {
  Fitted& f = fitted(static_cast<int>(state.range(0)));
  ws::canvas::SetLevelOfDetail(levelOfDetail);
  // Through the viewport's own paint event, as the screen gets it.
  for (auto _ : state) f.Canvas->View->viewport()->render(&f.Frame);
  ws::canvas::SetLevelOfDetail(true);
  state.counters["scale"] = f.Canvas->View->transform().m11();
}

BENCHMARK_CAPTURE(BM_FitRepaint, everything, false)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FitRepaint, level_of_detail, true)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return ws::bench::RunQtBenchmarks(argc, argv); }
