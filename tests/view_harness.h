#pragma once

// A canvas with its real view on screen (offscreen), driven through the viewport the way a user
// drives it: QTest mouse and key input, and wheel, hover, gesture, drag-and-drop and context-menu
// events delivered to the widgets that receive them in the running program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsEllipseItem>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <memory>
#include <string>

#include "canvas/canvas.h"
#include "canvas/item_tags.h"
#include "canvas/view.h"
#include "canvas/view_gestures.h"
#include "canvas_fixtures.h"

namespace ws::canvas::test {

using namespace std::chrono_literals;

class ViewHarness : public testing::Test {
 protected:
  std::shared_ptr<Diagram> diagram = ws::test::FreshDiagram();
  std::unique_ptr<Canvas> canvas;
  // The view's monotonic clock; it only moves when a test moves it.
  View::Clock::time_point clock = View::Clock::time_point(1h);

  View& Show(Tool tool = ToolBrowse) {
    canvas = New(diagram);
    View& v = *canvas->View;
    v.SetClock([this] { return clock; });
    v.SetTool(tool);
    v.resize(800, 600);
    v.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&v));
    return v;
  }

  View& view() { return *canvas->View; }
  QWidget* viewport() { return view().viewport(); }
  Scene& scene() { return *canvas->Scene; }
  QUndoStack& history() { return *canvas->History(); }
  double zoom() { return view().transform().m11(); }

  QPoint ToView(QPointF scenePoint) { return view().mapFromScene(scenePoint); }
  // The middle of a port ellipse.
  QPoint PortPoint(const std::string& device, const std::string& port) {
    QGraphicsEllipseItem* e = scene().Devices.at(device)->Ports.at(port)->EllipseItem();
    return ToView(e->mapToScene(e->rect().center()));
  }
  // Inside the box, clear of its ports.
  QPoint BodyPoint(const std::string& device) {
    return ToView(scene().Devices.at(device)->Rect->mapToScene(QPointF(70, 35)));
  }
  QPoint LinkPoint(const std::string& link, double t = 0.3) {
    LinkPathItem* path = scene().Links.at(link)->Path;
    return ToView(path->mapToScene(path->path().pointAtPercent(t)));
  }
  // Nothing is placed up here in any test.
  QPoint EmptyPoint() { return ToView(QPointF(-350, -250)); }

  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(viewport(), button, {}, at);
  }
  void MoveWithButton(QPoint at) { QTest::mouseMove(viewport(), at); }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(viewport(), button, {}, at);
  }
  void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Press(at, button);
    Release(at, button);
  }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    MoveWithButton((from + to) / 2);
    MoveWithButton(to);
    Release(to);
  }
  // A move without a button: mouse tracking delivers these to the view.
  void Hover(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &move);
  }
  void Wheel(QPoint at, QPoint angleDelta, QPoint pixelDelta = {}) {
    QWheelEvent wheel(QPointF(at), QPointF(viewport()->mapToGlobal(at)), pixelDelta, angleDelta,
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &wheel);
  }

  // Press on one port and let go on another, as a user draws a link: the press device's ports
  // appear after a click on its box, and the target's while the cursor crosses its box.
  void DrawLink(const std::string& fromDevice, const std::string& fromPort,
                const std::string& toDevice, const std::string& toPort) {
    Click(BodyPoint(fromDevice));
    Press(PortPoint(fromDevice, fromPort));
    MoveWithButton(BodyPoint(toDevice));
    MoveWithButton(PortPoint(toDevice, toPort));
    Release(PortPoint(toDevice, toPort));
  }

  bool PortShown(const std::string& device, const std::string& port) {
    return scene().Devices.at(device)->Ports.at(port)->EllipseItem()->isVisible();
  }
};

}  // namespace ws::canvas::test
