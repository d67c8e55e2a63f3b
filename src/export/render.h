#pragma once

// Drawings for documentation: the part of a scene that holds the drawing, cropped with a
// margin, as a PNG, an SVG or a PDF page of its own size. The window's "Export Drawing" and the
// headless renderer both end here, so that both give the same picture.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>
#include <string>

#include "model/error.h"

namespace ws::canvas {
class Scene;
}

namespace ws::exporter {

enum class DrawingFormat { PNG, SVG, PDF };

struct DrawingOptions {
  DrawingFormat Format = DrawingFormat::PNG;
  double Scale = 2;          // image pixels per scene unit; PNG only
  int Margin = 40;           // scene units around the drawn items
  bool Transparent = false;  // PNG and SVG; a PDF page is always white
  bool Legend = false;
  bool SelectionOnly = false;
  // The SVG's title and the PDF's; the diagram's title when empty.
  QString Title;
};

// "png", "svg", "pdf" in either case; none for anything else.
std::optional<DrawingFormat> FormatNamed(const QString& name);
// The format a file name's extension names.
std::optional<DrawingFormat> FormatOfPath(const QString& path);
QString FormatExtension(DrawingFormat format);  // ".png"

// The whole-unit rectangle around the visible items (only the selected ones when
// `selectionOnly`), grown by `margin` on each side. Empty when there is nothing to draw.
QRect DrawingRect(const canvas::Scene& scene, bool selectionOnly, int margin);

// The drawing in `rect` (scene units) as the bytes of a file in the options' format, in paper
// colours and without selection marks; the scene looks as before afterwards. With a legend the
// page grows to the right (and down, when it is lower than the key) so that the key, in the
// lower right corner, covers nothing that is drawn. Fails with
// "export: nothing to draw" for an empty rectangle and "export: drawing too large for an image"
// when the image could not be held.
Result<QByteArray> RenderDrawing(canvas::Scene& scene, const QRect& rect,
                                 const DrawingOptions& options);

// DrawingRect and RenderDrawing together, written to `path` through a temporary file that
// replaces it only once complete. Fails with the rendering's error or "export: failed to save
// png" (svg, pdf) when the file cannot be written.
Status ExportDrawing(canvas::Scene& scene, const std::string& path, const DrawingOptions& options);

}  // namespace ws::exporter
