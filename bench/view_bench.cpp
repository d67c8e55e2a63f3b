// One full repaint of the view at "Fit" on the 1,000-switch campus (48 ports each) and on the
// campus of 5,000 switches:
// - everything: every port and label drawn, as the view painted before it left out what is too
//   small to see;
// - level_of_detail: ports and labels too small to see left out, every item drawn for the frame;
// - overview_making: making the kept overview picture, which the view does once it has settled
//   after a frame that drew everything (a zoom, the first frame); no frame is shown for it;
// - overview_warm: the kept picture shown again, nothing changed (a window uncovered);
// - overview_one_move: one device moved a little before each frame, as a drag does, and the
//   rectangle around the change repainted, as the toolkit asks: what moved is drawn into the kept
//   picture and the frame shown from it (the scene's change handling counts);
// - straight_one_move: the same, the items drawn straight into the rectangle (without the kept
//   picture).
// Besides, BM_CloseRepaint: one full repaint at 100% (below); BM_PointerMove: the pointer moved
// over the view at "Fit" under the edit tool, no button held, as a hand does on its way to a
// device: every move looks up what lies under it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <map>
#include <memory>

#include "canvas/canvas.h"
#include "canvas/device_item.h"
#include "canvas/framing.h"
#include "canvas/scene.h"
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
    QCoreApplication::processEvents();
  }
  // Through the viewport's own paint event, as the screen gets it.
  void Repaint() { Canvas->View->viewport()->render(&Frame); }
};

Fitted& fitted(int switches) {
  // Never destroyed: the widgets would otherwise go after the application object, at exit.
  static auto& made = *new std::map<int, std::unique_ptr<Fitted>>;
  auto& f = made[switches];
  if (!f) f = std::make_unique<Fitted>(switches);
  return *f;
}

enum class Way { Everything, LevelOfDetail, Making, Warm, OneMove, StraightOneMove };

void BM_FitRepaint(benchmark::State& state, Way way) {
  Fitted& f = fitted(static_cast<int>(state.range(0)));
  ws::canvas::View& view = *f.Canvas->View;
  ws::canvas::SetLevelOfDetail(way != Way::Everything);
  const bool kept = way == Way::Making || way == Way::Warm || way == Way::OneMove;
  view.KeepOverview(kept);
  ws::canvas::DeviceBoxItem* moved =
      std::next(f.Canvas->Scene->Devices.begin(), f.Canvas->Scene->Devices.size() / 2)
          ->second->Rect;
  view.DropOverview();
  // The first change after a zoom makes the scene report every item it painted elsewhere before
  // (thousands of rectangles); the frames measured are the later ones, with the picture holding
  // what the scene reported by then, as it does once the view settled.
  for (int turn = 0; turn < 4; ++turn) {
    moved->moveBy(turn % 2 ? -12 : 12, 0);
    QCoreApplication::processEvents();
    f.Repaint();
    if (kept) view.DrawOverviewNow();
  }
  // What the toolkit repaints after a change: the rectangle around the changed parts. Listened to
  // only where a move is measured, since listening changes how the scene reports its changes.
  const bool moves = way == Way::OneMove || way == Way::StraightOneMove;
  QRect changed;
  QMetaObject::Connection listening;
  if (moves) {
    listening =
        QObject::connect(view.scene(), &QGraphicsScene::changed, [&](const QList<QRectF>& rects) {
          for (const QRectF& rect : rects)
            changed |=
                view.viewportTransform().mapRect(rect).toAlignedRect().adjusted(-2, -2, 2, 2);
        });
  }
  int step = 0;
  for (auto _ : state) {
    if (way == Way::Making) {
      state.PauseTiming();
      view.DropOverview();
      f.Repaint();
      state.ResumeTiming();
      view.DrawOverviewNow();
      continue;
    }
    if (moves) {
      moved->moveBy(++step % 2 ? 12 : -12, 0);
      QCoreApplication::processEvents();
      const QRect region = changed & view.viewport()->rect();
      view.viewport()->render(&f.Frame, region.topLeft(), QRegion(region));
      changed = QRect();
      continue;
    }
    f.Repaint();
  }
  if (moves) QObject::disconnect(listening);
  ws::canvas::SetLevelOfDetail(true);
  view.KeepOverview(true);
  state.counters["scale"] = view.transform().m11();
}

#define FIT_REPAINT(name, way, times)         \
  BENCHMARK_CAPTURE(BM_FitRepaint, name, way) \
      ->Arg(1000)                             \
      ->Arg(5000)                             \
      ->Unit(benchmark::kMillisecond)         \
      ->Iterations(times)

FIT_REPAINT(everything, Way::Everything, 5);
FIT_REPAINT(level_of_detail, Way::LevelOfDetail, 5);
FIT_REPAINT(overview_making, Way::Making, 5);
FIT_REPAINT(overview_warm, Way::Warm, 20);
FIT_REPAINT(overview_one_move, Way::OneMove, 20);
FIT_REPAINT(straight_one_move, Way::StraightOneMove, 20);

// A full repaint at 100%, the view on the middle switch of the campus, where most long links
// cross, or on the last one, in its bottom corner.
void BM_CloseRepaint(benchmark::State& state) {
  Fitted& f = fitted(static_cast<int>(state.range(0)));
  ws::canvas::View& view = *f.Canvas->View;
  const QTransform fit = view.transform();
  const std::string wanted =
      "sw-" + std::to_string(state.range(1) ? state.range(0) - 1 : state.range(0) / 2);
  ws::canvas::DeviceItem* found = nullptr;
  for (const auto& [id, device] : *f.Canvas->Diagram()->Devices) {
    if (device->Hostname == wanted) found = f.Canvas->Scene->Devices.at(id).get();
  }
  ws::canvas::DeviceItem& on = *found;
  view.setTransform(QTransform());
  view.centerOn(on.Rect);
  QCoreApplication::processEvents();
  f.Repaint();
  for (auto _ : state) f.Repaint();
  state.counters["y"] = on.Rect->scenePos().y();
  view.setTransform(fit);
  QCoreApplication::processEvents();
}
BENCHMARK(BM_CloseRepaint)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_PointerMove(benchmark::State& state) {
  Fitted& f = fitted(static_cast<int>(state.range(0)));
  ws::canvas::View& view = *f.Canvas->View;
  view.SetTool(ws::canvas::ToolEdit);
  const QSize size = view.viewport()->size();
  int step = 0;
  for (auto _ : state) {
    // A walk across the whole view, over devices, links and empty canvas alike.
    const QPointF at((step * 37) % size.width(), (step * 23) % size.height());
    ++step;
    QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
  }
  view.SetTool(ws::canvas::ToolBrowse);
}
BENCHMARK(BM_PointerMove)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) { return ws::bench::RunQtBenchmarks(argc, argv); }
