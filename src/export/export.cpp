#include "export/export.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "canvas/scene.h"

namespace ws::exporter {

QPalette PaperPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(255, 255, 255));
  p.setColor(QPalette::Base, QColor(240, 240, 240));
  p.setColor(QPalette::AlternateBase, QColor(250, 250, 252));
  p.setColor(QPalette::Mid, QColor(80, 80, 80));
  p.setColor(QPalette::WindowText, QColor(30, 30, 30));
  return p;
}

PaperColors::PaperColors(canvas::Scene* scene) {
  if (!scene || !scene->palette) return;
  scene_ = scene;
  saved_ = scene->palette;
  scene->ApplyPalette(PaperPalette());
}

PaperColors::~PaperColors() {
  if (!scene_) return;
  scene_->ApplyPalette(saved_);
  // Applying a palette resets every link label to its normal colour, selected or not.
  for (const auto& [id, link] : scene_->Links) {
    if (link->Path && link->Path->isSelected()) link->highlightLabel();
  }
}

Status ExportPNG(QGraphicsScene* scene, const std::string& path) {
  if (!scene) return Fail("export: nil scene");
  const QRectF rect = scene->sceneRect();
  QImage image(static_cast<int>(rect.width()), static_cast<int>(rect.height()),
               QImage::Format_ARGB32_Premultiplied);
  // An empty scene rectangle gives no image to paint on, and so nothing that could be saved.
  if (image.isNull()) return Fail("export: failed to save png");
  image.fill(QColor(255, 255, 255, 255));
  QPainter painter(&image);
  scene->render(&painter);
  painter.end();
  // No format argument: the extension picks the writer, and an unknown one makes saving fail.
  if (!image.save(QString::fromStdString(path))) return Fail("export: failed to save png");
  return {};
}

Status ExportPDF(QGraphicsScene* scene, const std::string& path) {
  if (!scene) return Fail("export: nil scene");
  const QString file = QString::fromStdString(path);
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A4));
  // The writer opens its file only when painting begins and reports a file it cannot create
  // there, nowhere else: unchecked, an unwritable path would pass as a successful export.
  QPainter painter;
  if (!painter.begin(&writer)) return Fail("export: failed to save pdf");
  scene->render(&painter);
  if (!painter.end()) return Fail("export: failed to save pdf");
  return {};
}

}  // namespace ws::exporter
