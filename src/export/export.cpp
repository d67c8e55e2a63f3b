#include "export/export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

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

// The bytes are made in memory first, since the encoders do not all report a failed write.
bool WriteReplacing(const std::string& path, const QByteArray& bytes) {
  QSaveFile file(QString::fromStdString(path));
  // Unbuffered, so that a short write shows here: a buffered one fails only while committing,
  // and the commit does not report it.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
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
  // The extension picks the writer, and an unknown one makes saving fail.
  const QByteArray format = QFileInfo(QString::fromStdString(path)).suffix().toLower().toLatin1();
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
    return Fail("export: failed to save png");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format.constData()) ||
      !WriteReplacing(path, bytes))
    return Fail("export: failed to save png");
  return {};
}

Status ExportPDF(QGraphicsScene* scene, const std::string& path) {
  if (!scene) return Fail("export: nil scene");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return Fail("export: failed to save pdf");
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter;
    if (!painter.begin(&writer)) return Fail("export: failed to save pdf");
    scene->render(&painter);
    if (!painter.end()) return Fail("export: failed to save pdf");
  }
  const bool saved = WriteReplacing(path, bytes);
  // A write that failed on the way (a full disk) counts as much as a path that cannot be
  // created: either way there is no PDF.
  if (!saved) return Fail("export: failed to save pdf");
  return {};
}

}  // namespace ws::exporter
