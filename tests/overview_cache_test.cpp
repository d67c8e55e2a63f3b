// At an overview scale the view paints from a kept picture of the items and draws again only what
// changed or scrolled into view. Whatever happens on the canvas, a frame from the picture shows
// what a frame drawing every item shows.

#include "canvas/overview_cache.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "canvas/canvas.h"
#include "canvas/device_item.h"
#include "canvas/scene.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"

namespace ws::test {
namespace {

QImage frame(canvas::View& view) {
  QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::magenta);
  view.viewport()->render(&image);
  return image;
}

// The largest difference of one colour channel between two frames; frames of different sizes
// differ entirely.
int largestDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return std::numeric_limits<int>::max();
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      largest = std::max(
          {largest, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
           std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
  }
  return largest;
}

// Rows of switches with uplinks to the row above: wide enough to scroll at a tenth of the size.
std::shared_ptr<Diagram> campus() {
  auto d = FreshDiagram();
  for (int i = 0; i < 60; ++i) {
    const std::string id = "sw" + std::to_string(i);
    Put(*d, MakeDevice(id, (i % 12) * 700.0, (i / 12) * 600.0,
                       {{"up", "Te1", "top", 1}, {"down", "Te2", "bottom", 2}}, "switch-" + id));
    if (i >= 12) {
      const std::string above = "sw" + std::to_string(i - 12 + (i % 3 == 0 ? 1 : 0));
      Put(*d, MakeLink("l" + std::to_string(i), above, "down", id, "up", "fiber", "uplink"));
    }
  }
  return d;
}

// How the first frame after a change is drawn: from the picture, brought up to date for it;
// straight, the picture made once the view has settled; or straight with no picture kept (items
// big enough to see).
enum class First { FromPicture, Straight, Either, NoPicture };

// Counts the repaints a widget gets.
struct PaintCounter : QObject {
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

TEST(OverviewCache, FramesFromTheKeptPictureShowWhatDrawingEveryItemShows) {
  std::unique_ptr<canvas::Canvas> c = canvas::New(campus());
  canvas::View& kept = *c->View;
  canvas::View& straight = *canvas::NewView(c->Scene.get(), c->Editor.get());
  straight.KeepOverview(false);
  const auto bothViews = [&](const std::function<void(canvas::View&)>& change) {
    change(kept);
    change(straight);
  };
  c->Scene->ApplyPalette(QApplication::palette());
  bothViews([](canvas::View& v) {
    v.resize(640, 420);
    v.show();
    v.setTransform(QTransform::fromScale(0.1, 0.1));
    v.centerOn(3800, 1300);
  });
  QApplication::processEvents();
  canvas::DeviceItem& sw = *c->Scene->Devices.at("sw20");
  // The other view of the scene must go on repainting what changes, whether or not the kept
  // view listens to the scene's changes.
  PaintCounter straightPaints;
  straight.viewport()->installEventFilter(&straightPaints);

  const struct {
    const char* name;
    std::function<void()> change;
    First first;
    bool shows;  // whether the frame differs from the one before
    bool itemsChange = false;
  } steps[] = {
      {"first frame", [] {}, First::Straight, true},
      {"shown again", [] {}, First::FromPicture, false},
      {"a device dragged", [&] { sw.Rect->moveBy(350, 120); }, First::Either, true, true},
      {"dragged on", [&] { sw.Rect->moveBy(-20, 10); }, First::FromPicture, true, true},
      {"a device selected", [&] { sw.Rect->setSelected(true); }, First::FromPicture, true, true},
      {"a device deleted", [&] { kept.deleteDevice("sw26"); }, First::Either, true, true},
      {"scrolled",
       [&] {
         bothViews([](canvas::View& v) {
           v.horizontalScrollBar()->setValue(v.horizontalScrollBar()->value() + 37);
           v.verticalScrollBar()->setValue(v.verticalScrollBar()->value() - 11);
         });
       },
       First::FromPicture, true},
      {"grid switched",
       [&] {
         c->Editor->SetShowGrid(!c->Diagram()->View.ShowGrid);
         kept.viewport()->update();
       },
       First::FromPicture, true},
      {"resized", [&] { bothViews([](canvas::View& v) { v.resize(560, 380); }); }, First::Straight,
       true},
      {"zoomed", [&] { bothViews([](canvas::View& v) { v.scale(1.2, 1.2); }); }, First::Straight,
       true},
      {"a device dragged after all that", [&] { sw.Rect->moveBy(-2500, 0); }, First::Either, true,
       true},
      {"zoomed in past the overview",
       [&] {
         bothViews([&](canvas::View& v) {
           v.scale(3, 3);
           v.centerOn(sw.Rect);
         });
       },
       First::NoPicture, true},
      {"dragged, zoomed in", [&] { sw.Rect->moveBy(40, 30); }, First::NoPicture, true, true},
      {"zoomed back out", [&] { bothViews([&](canvas::View& v) { v.scale(0.3, 0.3); }); },
       First::Straight, true},
      {"dragged, zoomed out", [&] { sw.Rect->moveBy(-300, 200); }, First::Either, true, true},
      {"dragged on, zoomed out", [&] { sw.Rect->moveBy(0, -150); }, First::FromPicture, true, true},
  };
  QImage before;
  for (const auto& step : steps) {
    const int paintsBefore = straightPaints.Paints;
    step.change();
    QApplication::processEvents();
    if (step.itemsChange) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return straightPaints.Paints > paintsBefore; }, 2000))
          << step.name << ": the other view did not repaint";
    }
    ASSERT_EQ(kept.viewport()->size(), straight.viewport()->size()) << step.name;
    ASSERT_EQ(kept.viewportTransform(), straight.viewportTransform()) << step.name;
    const QImage expected = frame(straight);
    const QImage first = frame(kept);
    if (step.first != First::Either) {
      EXPECT_EQ(kept.OverviewReady(), step.first == First::FromPicture) << step.name;
    }
    EXPECT_EQ(kept.HoldsOverview(), step.first != First::NoPicture) << step.name;
    // The items are laid over the background once more than when drawn straight onto it, which
    // rounds the colours of antialiased edges by a step or two.
    EXPECT_LE(largestDifference(first, expected), 4) << step.name;
    // Once settled, the view shows the picture alone.
    if (step.first != First::NoPicture) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return kept.OverviewReady(); }, 3000)) << step.name;
    }
    const QImage settled = frame(kept);
    EXPECT_EQ(kept.OverviewReady(), step.first != First::NoPicture) << step.name;
    EXPECT_LE(largestDifference(settled, expected), 4) << step.name << ", settled";
    if (!before.isNull()) {
      EXPECT_EQ(largestDifference(settled, before) > 40, step.shows) << step.name;
    }
    before = settled;
  }
}

TEST(OverviewCache, NotKeptWhereItemsAreBigEnoughOrLevelsOfDetailAreOff) {
  std::unique_ptr<canvas::Canvas> c = canvas::New(campus());
  canvas::View& view = *c->View;
  view.resize(640, 420);
  const struct {
    const char* name;
    double scale;
    bool levelOfDetail;
    bool kept;
  } cases[] = {
      {"overview", 0.1, true, true},
      {"ports visible", 0.5, true, false},
      {"everything drawn", 0.1, false, false},
  };
  for (const auto& c : cases) {
    canvas::SetLevelOfDetail(c.levelOfDetail);
    view.setTransform(QTransform::fromScale(c.scale, c.scale));
    QApplication::processEvents();
    frame(view);
    EXPECT_EQ(view.HoldsOverview(), c.kept) << c.name;
  }
  canvas::SetLevelOfDetail(true);
}

// What is left to draw after a scroll and after changes, far ones included.
TEST(OverviewCache, TracksWhatIsLeftToDraw) {
  canvas::OverviewCache cache;
  const QRect whole(0, 0, 200, 100);
  const QTransform at = QTransform::fromScale(0.5, 0.5);
  const QRectF everything(-2000, -2000, 4000, 4000);
  const struct {
    const char* name;
    std::function<void()> change;
    QRegion stale;
  } steps[] = {
      {"new", [&] { cache.Follow(whole.size(), 1, at); }, QRegion(whole)},
      {"drawn", [&] { cache.MarkDrawn(); }, QRegion()},
      {"same transform", [&] { cache.Follow(whole.size(), 1, at); }, QRegion()},
      {"scrolled by whole pixels",
       [&] { cache.Follow(whole.size(), 1, at * QTransform::fromTranslate(-30, 10)); },
       QRegion(170, 0, 30, 100) + QRegion(0, 0, 200, 10)},
      {"changed item",
       [&] {
         cache.MarkDrawn();
         cache.SceneChanged({QRectF(20, 20, 40, 20)}, everything);
       },
       QRegion(0, 17, 4, 17)},
      {"far and endless items",
       [&] {
         cache.MarkDrawn();
         cache.SceneChanged({QRectF(1e300, 1e300, 1e300, 1e300),
                             QRectF(-1e21, 0, std::numeric_limits<double>::infinity(), 1),
                             QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 1, 1)},
                            everything);
       },
       QRegion(0, 7, 200, 8)},
      {"the scene's whole rectangle",
       [&] {
         cache.MarkDrawn();
         cache.SceneChanged({everything}, everything);
       },
       QRegion(whole)},
      {"scrolled by half a pixel",
       [&] {
         cache.MarkDrawn();
         cache.Follow(whole.size(), 1, at * QTransform::fromTranslate(-29.5, 10));
       },
       QRegion(whole)},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(cache.Stale(), step.stale)
        << step.name << ": " << cache.Stale().boundingRect().x() << ","
        << cache.Stale().boundingRect().y() << " " << cache.Stale().boundingRect().width() << "x"
        << cache.Stale().boundingRect().height();
  }
  QList<QRectF> many;
  for (int i = 0; i < 100; ++i) many.append(QRectF(i, 0, 1, 1));
  cache.MarkDrawn();
  cache.SceneChanged(many, everything);
  EXPECT_TRUE(cache.Cold()) << "many changes count as a change of everything";
}

}  // namespace
}  // namespace ws::test
