#include "export/render.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalBlocker>
#include <QSvgGenerator>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "canvas/scene.h"
#include "canvas/stack_item.h"
#include "export/export.h"

namespace ws::exporter {
namespace {

// Far beyond any diagram on a page, and still an image a machine can hold (512 MiB).
constexpr qint64 kMaxPixels = qint64(1) << 27;
constexpr int kMaxSide = 32767;  // the raster painter's coordinates are 16-bit beyond this

constexpr std::array<const char*, 4> kLinkKinds = {"copper", "fiber", "serial", "logical"};
constexpr std::array<const char*, 4> kStackLinkKinds = {"stack", "ring", "mesh", "line"};
// The canvas's own colour for a stack link kind it has no colour for.
constexpr const char* kStackLinkFallback = "#777777";

bool inSelection(const QGraphicsItem* item) {
  for (; item; item = item->parentItem()) {
    if (item->isSelected()) return true;
  }
  return false;
}

// While alive, nothing in the scene is selected, so that no selection marks are drawn; the
// window hears nothing of it, as the selection is the same again afterwards.
class Unselected {
 public:
  explicit Unselected(QGraphicsScene& scene) : blocker_(&scene) {
    const QList<QGraphicsItem*> selected = scene.selectedItems();
    items_.assign(selected.begin(), selected.end());
    for (QGraphicsItem* item : items_) item->setSelected(false);
  }
  ~Unselected() {
    for (QGraphicsItem* item : items_) item->setSelected(true);
  }
  Unselected(const Unselected&) = delete;
  Unselected& operator=(const Unselected&) = delete;

 private:
  QSignalBlocker blocker_;
  std::vector<QGraphicsItem*> items_;
};

// While alive, the scene paints no background of its own: the page decides between white and
// transparent.
class NoBackground {
 public:
  explicit NoBackground(QGraphicsScene& scene) : scene_(scene), saved_(scene.backgroundBrush()) {
    scene.setBackgroundBrush(Qt::NoBrush);
  }
  ~NoBackground() { scene_.setBackgroundBrush(saved_); }
  NoBackground(const NoBackground&) = delete;
  NoBackground& operator=(const NoBackground&) = delete;

 private:
  QGraphicsScene& scene_;
  QBrush saved_;
};

struct LegendEntry {
  QString name;
  QColor color;
};

struct LegendSection {
  QString heading;
  std::vector<LegendEntry> entries;
};

// The same kinds and colours the canvas draws the links with.
std::vector<LegendSection> legendSections(const canvas::Scene& scene) {
  LegendSection links{QStringLiteral("Links"), {}};
  for (const char* kind : kLinkKinds) {
    links.entries.push_back({QString::fromLatin1(kind), scene.linkColor(kind)});
  }
  LegendSection stackLinks{QStringLiteral("Stack Links"), {}};
  const Maybe<StringMap> none;
  const Maybe<StringMap>& colors = scene.Diagram ? scene.Diagram->Settings.StackLinkColors : none;
  for (const char* kind : kStackLinkKinds) {
    stackLinks.entries.push_back(
        {QString::fromLatin1(kind), canvas::colorFromMap(kind, colors, kStackLinkFallback)});
  }
  return {links, stackLinks};
}

// The key in the lower right corner of `page` (scene units), on a white card so that it reads
// over the drawing when the margin is too narrow for it.
void drawLegend(QPainter& painter, const canvas::Scene& scene, const QRectF& page) {
  constexpr double kPad = 8, kRow = 16, kSwatch = 12, kGap = 6, kInset = 8;
  QFont font = painter.font();
  font.setPixelSize(11);
  QFont bold = font;
  bold.setBold(true);
  const std::vector<LegendSection> sections = legendSections(scene);

  double textWidth = 0;
  int rows = 0;
  for (const LegendSection& section : sections) {
    textWidth = std::max(textWidth, QFontMetricsF(bold).horizontalAdvance(section.heading));
    ++rows;
    for (const LegendEntry& entry : section.entries) {
      textWidth =
          std::max(textWidth, kSwatch + kGap + QFontMetricsF(font).horizontalAdvance(entry.name));
      ++rows;
    }
  }
  const QSizeF size(textWidth + 2 * kPad, rows * kRow + 2 * kPad);
  const QRectF card(page.bottomRight() - QPointF(size.width() + kInset, size.height() + kInset),
                    size);

  painter.save();
  painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
  painter.setBrush(Qt::white);
  painter.drawRect(card);
  double y = card.top() + kPad;
  const double x = card.left() + kPad;
  for (const LegendSection& section : sections) {
    painter.setFont(bold);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(QRectF(x, y, textWidth, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                     section.heading);
    y += kRow;
    painter.setFont(font);
    for (const LegendEntry& entry : section.entries) {
      painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
      painter.setBrush(entry.color);
      painter.drawRect(QRectF(x, y + (kRow - kSwatch) / 2, kSwatch, kSwatch));
      painter.setPen(QColor(30, 30, 30));
      painter.drawText(QRectF(x + kSwatch + kGap, y, textWidth - kSwatch - kGap, kRow),
                       Qt::AlignLeft | Qt::AlignVCenter, entry.name);
      y += kRow;
    }
  }
  painter.restore();
}

// The generator writes its title and description into the XML as they are.
QString xmlText(const QString& text) {
  QString kept;
  for (const QChar c : text) {
    if (c.unicode() >= 0x20 || c == u'\t' || c == u'\n') kept += c;
  }
  return kept.toHtmlEscaped();
}

// Draws `rect` of the scene onto a page of `pageSize` device units.
void paintDrawing(QPainter& painter, canvas::Scene& scene, const QRect& rect, QSizeF pageSize,
                  const DrawingOptions& options, bool transparent) {
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
  painter.scale(pageSize.width() / rect.width(), pageSize.height() / rect.height());
  const QRectF page(0, 0, rect.width(), rect.height());
  if (!transparent) painter.fillRect(page, Qt::white);
  scene.QScene->render(&painter, page, rect, Qt::IgnoreAspectRatio);
  if (options.Legend) drawLegend(painter, scene, page);
}

Result<QByteArray> renderPNG(canvas::Scene& scene, const QRect& rect,
                             const DrawingOptions& options) {
  const QSize pixels(qRound(rect.width() * options.Scale), qRound(rect.height() * options.Scale));
  if (pixels.isEmpty()) return Fail("export: nothing to draw");
  if (pixels.width() > kMaxSide || pixels.height() > kMaxSide ||
      qint64(pixels.width()) * pixels.height() > kMaxPixels)
    return Fail("export: drawing too large for an image");
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return Fail("export: drawing too large for an image");
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paintDrawing(painter, scene, rect, pixels, options, options.Transparent);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "png"))
    return Fail("export: failed to encode png");
  return bytes;
}

Result<QByteArray> renderSVG(canvas::Scene& scene, const QRect& rect, const QString& title,
                             const DrawingOptions& options) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  // At 96 dots per inch one unit is one CSS pixel, the size a browser shows it at.
  generator.setResolution(96);
  generator.setSize(rect.size());
  generator.setViewBox(QRect(QPoint(0, 0), rect.size()));
  generator.setTitle(xmlText(title));
  generator.setDescription(QStringLiteral("Network diagram drawn by Wirescape"));
  QPainter painter;
  if (!painter.begin(&generator)) return Fail("export: failed to encode svg");
  paintDrawing(painter, scene, rect, rect.size(), options, options.Transparent);
  if (!painter.end()) return Fail("export: failed to encode svg");
  return bytes;
}

Result<QByteArray> renderPDF(canvas::Scene& scene, const QRect& rect, const QString& title,
                             const DrawingOptions& options) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return Fail("export: failed to encode pdf");
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Wirescape"));
    // One point per unit: the page is the drawing's own size, without margins.
    writer.setPageSize(
        QPageSize(QSizeF(rect.size()), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&writer)) return Fail("export: failed to encode pdf");
    paintDrawing(painter, scene, rect, QSizeF(writer.width(), writer.height()), options, false);
    if (!painter.end()) return Fail("export: failed to encode pdf");
  }
  return bytes;
}

}  // namespace

std::optional<DrawingFormat> FormatNamed(const QString& name) {
  const QString n = name.toLower();
  if (n == QLatin1String("png")) return DrawingFormat::PNG;
  if (n == QLatin1String("svg")) return DrawingFormat::SVG;
  if (n == QLatin1String("pdf")) return DrawingFormat::PDF;
  return std::nullopt;
}

std::optional<DrawingFormat> FormatOfPath(const QString& path) {
  return FormatNamed(QFileInfo(path).suffix());
}

QString FormatExtension(DrawingFormat format) {
  switch (format) {
    case DrawingFormat::SVG:
      return QStringLiteral(".svg");
    case DrawingFormat::PDF:
      return QStringLiteral(".pdf");
    case DrawingFormat::PNG:
      break;
  }
  return QStringLiteral(".png");
}

QRect DrawingRect(const canvas::Scene& scene, bool selectionOnly, int margin) {
  QRectF bounds;
  for (const QGraphicsItem* item : scene.QScene->items()) {
    if (!item->isVisible() || (selectionOnly && !inSelection(item))) continue;
    bounds |= item->sceneBoundingRect();
  }
  if (bounds.isEmpty()) return {};
  return bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

Result<QByteArray> RenderDrawing(canvas::Scene& scene, const QRect& rect,
                                 const DrawingOptions& options) {
  if (rect.isEmpty()) return Fail("export: nothing to draw");
  QString title = options.Title;
  if (title.isEmpty() && scene.Diagram) title = QString::fromStdString(scene.Diagram->Title);
  // Restored in the reverse order: the selection first, so that the colours that come back
  // highlight the labels of selected links again.
  const PaperColors paper(&scene);
  const NoBackground background(*scene.QScene);
  const Unselected unselected(*scene.QScene);
  switch (options.Format) {
    case DrawingFormat::SVG:
      return renderSVG(scene, rect, title, options);
    case DrawingFormat::PDF:
      return renderPDF(scene, rect, title, options);
    case DrawingFormat::PNG:
      break;
  }
  return renderPNG(scene, rect, options);
}

Status ExportDrawing(canvas::Scene& scene, const std::string& path, const DrawingOptions& options) {
  const QRect rect = DrawingRect(scene, options.SelectionOnly, options.Margin);
  Result<QByteArray> bytes = RenderDrawing(scene, rect, options);
  if (!bytes) return Fail(bytes.error());
  if (!WriteReplacing(path, *bytes))
    return Fail("export: failed to save " + FormatExtension(options.Format).mid(1).toStdString());
  return {};
}

}  // namespace ws::exporter
