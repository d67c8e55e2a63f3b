#pragma once

// Writes the whole scene rectangle of a scene into a PNG (or other image) file or onto one A4
// PDF page, whatever part of it a view shows and whatever is selected.

#include <QByteArray>
#include <QPalette>
#include <optional>
#include <string>

#include "model/error.h"

class QGraphicsScene;

namespace ws::canvas {
class Scene;
}

namespace ws::exporter {

// Dark on white, close to the items' built-in colours: an export is a document on paper, not a
// copy of the screen, and a dark colour scheme would otherwise give a dark page, or pale texts
// on white if only the background were changed.
QPalette PaperPalette();

// While alive, a canvas scene that follows a colour scheme wears the paper palette; the
// scheme's colours, and the label highlight of selected links, come back afterwards. A scene
// without a palette already has its built-in light colours and is left alone.
class PaperColors {
 public:
  explicit PaperColors(canvas::Scene* scene);
  ~PaperColors();
  PaperColors(const PaperColors&) = delete;
  PaperColors& operator=(const PaperColors&) = delete;

 private:
  canvas::Scene* scene_ = nullptr;
  std::optional<QPalette> saved_;
};

// The image is as many pixels as the scene rectangle has units, on opaque white; its format
// follows the extension of `path`. Fails with "export: nil scene" or
// "export: failed to save png" (no writable file, or no image writer for the extension).
Status ExportPNG(QGraphicsScene* scene, const std::string& path);

// One A4 portrait page with the scene scaled to fit and placed at the top-left corner. Fails
// with "export: nil scene" or "export: failed to save pdf".
Status ExportPDF(QGraphicsScene* scene, const std::string& path);

// Writes through a temporary file beside `path` that replaces it only once all of `bytes` are
// written: a full disk leaves the earlier file as it was. False when that failed.
bool WriteReplacing(const std::string& path, const QByteArray& bytes);

}  // namespace ws::exporter
