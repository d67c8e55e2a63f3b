// Drawing a whole campus (1,000 switches of 48 ports, 2,000 links) for documentation: what a
// documentation build waits for per diagram. The scene is built once; each iteration renders
// the drawing into the bytes of a file, as wirescape-render does.

#include <benchmark/benchmark.h>

#include "canvas/scene.h"
#include "export/export.h"
#include "export/render.h"
#include "large_diagram.h"
#include "qt_bench_main.h"

namespace {

void BM_RenderCampus(benchmark::State& state, ws::exporter::DrawingFormat format) {
  ws::canvas::Scene scene(ws::bench::CampusDiagram());
  scene.RebuildFromDiagram();
  scene.ApplyPalette(ws::exporter::PaperPalette());
  ws::exporter::DrawingOptions options;
  options.Format = format;
  options.Scale = 1;
  const QRect rect = ws::exporter::DrawingRect(scene, false, options.Margin);
  qint64 bytes = 0;
  for (auto _ : state) {
    auto out = ws::exporter::RenderDrawing(scene, rect, options);
    if (!out) {
      state.SkipWithError(out.error().text().c_str());
      break;
    }
    bytes = out->size();
    benchmark::DoNotOptimize(out->constData());
  }
  state.counters["width"] = rect.width();
  state.counters["height"] = rect.height();
  state.counters["bytes"] = double(bytes);
}

BENCHMARK_CAPTURE(BM_RenderCampus, png_1x, ws::exporter::DrawingFormat::PNG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_RenderCampus, svg, ws::exporter::DrawingFormat::SVG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return ws::bench::RunQtBenchmarks(argc, argv); }
