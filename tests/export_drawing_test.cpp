// Drawings cropped to their items as PNG, SVG and PDF, the "Export Drawing" dialog and the
// window's handler for it.

#include <gtest/gtest.h>

#include <QBrush>
#include <QGraphicsRectItem>
#include <QImage>
#include <QPen>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas/scene.h"
#include "canvas_fixtures.h"
#include "export/export.h"
#include "export/render.h"
#include "temp_home_window.h"
#include "test_support.h"
#include "ui/export_drawing_dialog.h"

namespace ws::exporter {
namespace {

namespace fs = std::filesystem;

// Tests the drawing export at three levels: the render functions called directly, the options
// dialog, and the window's handler that joins them. The fixtures build a scene from a diagram,
// take the area from `DrawingRect`, pass it to `RenderDrawing` and decode the bytes again, so
// checks are made on pixels, SVG elements or `pdfinfo` output rather than on internals. One plain
// rectangle of known place and colour serves as the yardstick for the pixel checks. The handler
// tests replace the dialogs with prepared answers and record what was asked, what was warned about
// and which files appeared.
const QColor kMarkColor(200, 30, 90);
// All expected sizes and pixel positions in the PNG tests derive from this 200 by 100 rectangle,
// so a change here must be carried through to the numbers written out below.
const QRectF kMark(100, 50, 200, 100);  // scene units

QImage imageOf(const QByteArray& bytes) { return QImage::fromData(bytes, "png"); }

// A scene with nothing but one rectangle of a colour nothing else uses.
class DrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    diagram = test::FreshDiagram();
    // The ampersand and angle brackets must survive XML escaping in the SVG title and come through
    // unchanged in the PDF title.
    diagram->Title = "Plant & <Office>";
    scene = canvas::NewScene(diagram);
    scene->RebuildFromDiagram();
    // Drawn without a pen, so the item covers exactly `kMark`; an outline would widen its bounds
    // and shift the expected sizes.
    mark = scene->QScene->addRect(kMark, QPen(Qt::NoPen), QBrush(kMarkColor));
  }

  // Goes the same way as an export to a file, but keeps the bytes in memory: the area comes from
  // the options' selection and margin, and the same options then steer the rendering.
  Result<QByteArray> render(const DrawingOptions& options) {
    return RenderDrawing(*scene, DrawingRect(*scene, options.SelectionOnly, options.Margin),
                         options);
  }

  test::TempDir dir;
  std::shared_ptr<Diagram> diagram;
  std::unique_ptr<canvas::Scene> scene;
  QGraphicsRectItem* mark = nullptr;
};

TEST_F(DrawingTest, PngIsTheDrawingPlusMarginAtEachScale) {
  struct Case {
    double scale;
    int margin;
    bool transparent;
  };
  // The margin of 0 tests a drawing flush with the image edge, while 13 and 7 are odd values that
  // a fixed or rounded margin would miss.
  const std::vector<Case> cases = {
      {1, 40, false}, {2, 40, false}, {4, 40, true}, {2, 0, false}, {1, 13, true}, {4, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " margin " << c.margin);
    DrawingOptions options;
    options.Scale = c.scale;
    options.Margin = c.margin;
    options.Transparent = c.transparent;
    const Result<QByteArray> png = render(options);
    ASSERT_TRUE(png) << png.error().text();
    const QImage image = imageOf(*png);
    // The margin is given in scene units, so it grows with the scale: margin 40 at scale 2 is 80
    // pixels. The image is then (200 + 80) * 2 = 560 wide and (100 + 80) * 2 = 360 high.
    const int m = int(c.margin * c.scale);
    ASSERT_EQ(image.size(),
              QSize(int((200 + 2 * c.margin) * c.scale), int((100 + 2 * c.margin) * c.scale)));
    // A transparent export leaves the page fully clear, with alpha 0, not white with a changed
    // alpha.
    const QRgb background = c.transparent ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255);
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), kMarkColor.rgba());
    // The drawing starts right after the margin, and nothing but the page lies in it.
    EXPECT_EQ(image.pixel(m + 1, m + 1), kMarkColor.rgba());
    // For the 560 pixel wide image with m = 80 the mark covers columns 80 to 479, and this probes
    // column 478, one pixel in from the edge.
    EXPECT_EQ(image.pixel(image.width() - m - 2, image.height() - m - 2), kMarkColor.rgba());
    // Without a margin there is no page to probe, and `m - 2` would fall outside the image.
    if (m > 1) {
      EXPECT_EQ(image.pixel(0, 0), background);
      EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), background);
      EXPECT_EQ(image.pixel(m - 2, m + 1), background);
      // Two rows below the mark: with a height of 360 and m = 80 the mark ends at row 279 and this
      // reads row 281.
      EXPECT_EQ(image.pixel(m + 1, image.height() - m + 1), background);
    }
  }
}

// The key sits beside the drawing, which stays where it was, uncovered.
TEST_F(DrawingTest, LegendGetsRoomBesideTheDrawing) {
  DrawingOptions plain;
  plain.Scale = 1;
  plain.Margin = 10;
  DrawingOptions withLegend = plain;
  withLegend.Legend = true;
  const Result<QByteArray> a = render(plain), b = render(withLegend);
  ASSERT_TRUE(a && b);
  const QImage without = imageOf(*a), with = imageOf(*b);
  // Without the key the picture is 220 by 120, the mark plus 10 on each side, so the extra width
  // and the height of at least 180 must come from the key.
  EXPECT_GT(with.width(), without.width() + 50);
  EXPECT_GE(with.height(), 180) << "as high as the key with its inset";
  // Compares the top left part pixel by pixel with the plain picture, which shows that the key
  // neither moves nor covers the drawing.
  EXPECT_EQ(with.copy(QRect(QPoint(0, 0), without.size())), without);
  int drawn = 0;
  for (int y = 0; y < with.height(); ++y) {
    // Counts non-white pixels only in the columns added on the right, so the mark itself cannot
    // make up the number.
    for (int x = without.width(); x < with.width(); ++x)
      drawn += with.pixel(x, y) != qRgb(255, 255, 255);
  }
  EXPECT_GT(drawn, 500) << "the key";
}

TEST_F(DrawingTest, RectangleHoldsTheVisibleOrSelectedItems) {
  auto* far =
      scene->QScene->addRect(QRectF(-500.5, -300, 50, 20), QPen(Qt::NoPen), QBrush(Qt::black));
  // Lies far outside the other items, so counting it by mistake would stretch the rectangle to
  // beyond 900.
  auto* hidden =
      scene->QScene->addRect(QRectF(900, 900, 10, 10), QPen(Qt::NoPen), QBrush(Qt::black));
  hidden->hide();
  // Keeps its default pen, one unit wide, unlike the other rectangles. It is not selectable
  // itself, so it can enter a selection's area only through its parent.
  auto* child = new QGraphicsRectItem(QRectF(0, 0, 10, 10), far);
  child->setPos(-600, -300);
  far->setFlag(QGraphicsItem::ItemIsSelectable);
  mark->setFlag(QGraphicsItem::ItemIsSelectable);

  // The child's outline reaches half a unit beyond its rectangle; the edges round outwards.
  EXPECT_EQ(DrawingRect(*scene, false, 0), QRect(-601, -301, 901, 451));
  // The margin is added after rounding outwards: 10 on each side turns 901 by 451 into 921 by 471
  // and moves the corner by 10 both ways.
  EXPECT_EQ(DrawingRect(*scene, false, 10), QRect(-611, -311, 921, 471));
  EXPECT_TRUE(DrawingRect(*scene, true, 10).isEmpty()) << "nothing selected";
  mark->setSelected(true);
  EXPECT_EQ(DrawingRect(*scene, true, 10), QRect(90, 40, 220, 120));
  far->setSelected(true);  // its child comes along
  mark->setSelected(false);
  // The child starts at -600.5 and its parent ends at -450.5, so the rounded edges are -601 and
  // -450, a width of 151. Vertically -300.5 to -280 gives 21.
  EXPECT_EQ(DrawingRect(*scene, true, 0), QRect(-601, -301, 151, 21));

  canvas::Scene empty(test::FreshDiagram());
  empty.RebuildFromDiagram();
  // A margin around nothing is still nothing: the 40 must not turn an empty scene into an 80 by 80
  // picture.
  EXPECT_TRUE(DrawingRect(empty, false, 40).isEmpty());
  // An empty rectangle has to come back as an error with a readable text, because the window shows
  // that text to the user.
  const Result<QByteArray> none = RenderDrawing(empty, DrawingRect(empty, false, 40), {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "export: nothing to draw");

  DrawingOptions huge;
  huge.Scale = 16;
  // At scale 16 this asks for 480000 pixels a side, far more than an image can be allocated for.
  // The rectangle is passed in directly, so no item of that size is needed.
  const Result<QByteArray> big = RenderDrawing(*scene, QRect(0, 0, 30000, 30000), huge);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().text(), "export: drawing too large for an image");
}

// The selection, the background and the colours are the screen's again afterwards, and the
// window hears of no selection change; the picture carries no selection marks.
TEST_F(DrawingTest, SceneIsLeftAsItWas) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(20, 20, 20));
  scene->ApplyPalette(dark);
  mark->setFlag(QGraphicsItem::ItemIsSelectable);
  mark->setSelected(true);
  // Created after the mark is selected, so the test's own selection is not counted and the spy
  // sees only what rendering emits.
  QSignalSpy selectionChanges(scene->QScene.get(), &QGraphicsScene::selectionChanged);
  DrawingOptions options;
  // With no margin at scale 1, row 0 of the image is the top edge of the rectangle, exactly where
  // a selection outline would show.
  options.Margin = 0;
  options.Scale = 1;
  const Result<QByteArray> png = render(options);
  ASSERT_TRUE(png) << png.error().text();
  const QImage image = imageOf(*png);
  // Qt draws a selected rectangle's dashed outline along its edge.
  for (int x = 0; x < image.width(); x += 7) {
    EXPECT_EQ(image.pixel(x, 0), kMarkColor.rgba()) << x;
  }
  EXPECT_TRUE(mark->isSelected());
  EXPECT_EQ(selectionChanges.count(), 0);
  EXPECT_EQ(scene->QScene->backgroundBrush().color(), QColor(20, 20, 20));
  // The palette must be present before it is dereferenced in the next check.
  ASSERT_TRUE(scene->palette);
  EXPECT_EQ(scene->palette->color(QPalette::Window), QColor(20, 20, 20));
}

// What an SVG says: its title, its texts, and the stroke colour of each path (a path takes the
// stroke of the group it sits in unless it names its own).
struct SvgContents {
  QString title;
  std::vector<QString> texts;
  // A multiset, because several paths may share a stroke colour and the tests ask how many have a
  // given one.
  std::multiset<QString> pathStrokes;
};

// Walks the XML once with a stack holding the stroke in force at each depth. A start element
// pushes its own stroke or repeats its parent's, and an end element pops it, so a path inside a
// group with stroke "#12ab34" is counted under that colour.
SvgContents readSvg(const QByteArray& bytes) {
  SvgContents svg;
  QXmlStreamReader xml(bytes);
  // The entry at the bottom stands for "no stroke" and is never popped in well-formed XML, so
  // `strokes.back()` is valid for the root element too.
  std::vector<QString> strokes{QString()};
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString stroke = xml.attributes().value("stroke").toString();
      strokes.push_back(stroke.isEmpty() ? strokes.back() : stroke);
      const QStringView name = xml.name();
      if (name == QLatin1String("title")) {
        svg.title = xml.readElementText();
        // `readElementText` reads past the end tag, so the loop never sees that end element and
        // the matching pop has to happen here. Without it the stack would be one level off for the
        // rest of the document.
        strokes.pop_back();
      } else if (name == QLatin1String("text")) {
        // A text may be split into child elements, which the default mode of `readElementText`
        // treats as an error.
        svg.texts.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        strokes.pop_back();
      } else if (name == QLatin1String("path")) {
        svg.pathStrokes.insert(strokes.back());
      }
    } else if (xml.isEndElement()) {
      strokes.pop_back();
    }
  }
  // A parse error also ends the loop, so without this check a broken document would pass as one
  // with fewer elements.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return svg;
}

// Looks for a part of a text, not a whole one, so a label still counts when more text stands in
// the same element.
bool hasText(const SvgContents& svg, const QString& text) {
  for (const QString& t : svg.texts) {
    if (t.contains(text)) return true;
  }
  return false;
}

// Adds two devices and a link of type "fiber". The colour set for "serial" is used by no link, so
// it can reach the picture only through the legend.
class SvgDrawingTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    Ensure(diagram->Settings.LinkColors)["fiber"] = "#12ab34";
    Ensure(diagram->Settings.LinkColors)["serial"] = "#a0b0c0";
    test::Put(*diagram, test::MakeDevice("a", 0, 0, {{"p1", "Gi1", "right", 1}}, "core-sw1"));
    test::Put(*diagram, test::MakeDevice("b", 400, 0, {{"p2", "Gi2", "left", 1}}, "edge<&>sw2"));
    test::Put(*diagram, test::MakeLink("l1", "a", "p1", "b", "p2", "fiber", "uplink-7"));
    // The base class built the scene before these devices and the link existed, so it has to be
    // built again to hold them.
    scene->RebuildFromDiagram();
  }
};

TEST_F(SvgDrawingTest, SvgKeepsTextsAsTextAndLinksInTheirColours) {
  struct Case {
    bool legend;
    bool transparent;
  };
  // The two cases set legend and transparency opposite to each other, so each of the checks below
  // is seen both holding and failing to hold.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "legend " << c.legend);
    DrawingOptions options;
    options.Format = DrawingFormat::SVG;
    options.Legend = c.legend;
    options.Transparent = c.transparent;
    const Result<QByteArray> bytes = render(options);
    ASSERT_TRUE(bytes) << bytes.error().text();
    const SvgContents svg = readSvg(*bytes);
    EXPECT_EQ(svg.title, "Plant & <Office>");
    for (const char* text : {"core-sw1", "edge<&>sw2", "uplink-7"}) {
      EXPECT_TRUE(hasText(svg, QString::fromUtf8(text))) << text;
    }
    // Asks for at least one path, since nothing here depends on how many pieces the link is drawn
    // in.
    EXPECT_GE(svg.pathStrokes.count("#12ab34"), 1u) << "the fiber link";
    // The legend's swatches are filled boxes; its names and headings are texts.
    EXPECT_EQ(hasText(svg, "Stack Links"), c.legend);
    EXPECT_EQ(hasText(svg, "serial"), c.legend);
    EXPECT_EQ(bytes->contains("fill=\"#a0b0c0\""), c.legend) << "the serial swatch";
    EXPECT_EQ(bytes->contains("fill=\"#ffffff\""), !c.transparent) << "the white page";
  }
}

// Gives no value when the tool is not found, takes longer than a minute or exits with an error.
// The caller checks for the missing tool first, so there a missing value means the file could not
// be read.
std::optional<QString> pdfInfo(const QString& file) {
  const QString exe = QStandardPaths::findExecutable("pdfinfo");
  if (exe.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(exe, {file});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(SvgDrawingTest, PdfPageIsTheDrawingsSize) {
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
    GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  DrawingOptions options;
  options.Format = DrawingFormat::PDF;
  options.Margin = 25;
  const std::string path = dir.file("drawing.pdf");
  // Works out the drawing's area itself from the options, which is why the test computes the same
  // rectangle with the same margin of 25 for comparison.
  ASSERT_TRUE(ExportDrawing(*scene, path, options));
  const QRect rect = DrawingRect(*scene, false, 25);
  // A page as wide as it is high would hide swapped sides, so the test insists on a drawing wider
  // than high.
  ASSERT_GT(rect.width(), rect.height());
  const std::optional<QString> info = pdfInfo(QString::fromStdString(path));
  ASSERT_TRUE(info) << "pdfinfo could not read the file";
  // `pdfinfo` prints one field per line; the multiline option lets `^` and `$` match at each of
  // them.
  const QRegularExpressionMatch size =
      QRegularExpression("^Page size:\\s+([0-9.]+) x ([0-9.]+) pts",
                         QRegularExpression::MultilineOption)
          .match(*info);
  ASSERT_TRUE(size.hasMatch()) << info->toStdString();
  // One scene unit becomes one point on the page, whatever the scale option says.
  EXPECT_NEAR(size.captured(1).toDouble(), rect.width(), 0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), rect.height(), 0.5);
  EXPECT_TRUE(
      info->contains(QRegularExpression("^Pages:\\s+1$", QRegularExpression::MultilineOption)));
  EXPECT_TRUE(info->contains(
      QRegularExpression("^Title:\\s+Plant & <Office>$", QRegularExpression::MultilineOption)))
      << info->toStdString();
}

// ---------------------------------------------------------------------------------------------
// The dialog

TEST(ExportDrawingDialogTest, WidgetsGiveTheOptions) {
  // The last argument tells the dialog whether anything is selected; with `false` the selection
  // box cannot be ticked.
  ui::ExportDrawingDialog fresh(nullptr, DrawingOptions{}, false);
  const DrawingOptions defaults = fresh.Options();
  EXPECT_EQ(defaults.Format, DrawingFormat::PNG);
  EXPECT_EQ(defaults.Scale, 2);
  EXPECT_EQ(defaults.Margin, 40);
  EXPECT_FALSE(defaults.Transparent);
  EXPECT_FALSE(defaults.Legend);
  EXPECT_FALSE(defaults.SelectionOnly);
  EXPECT_FALSE(fresh.SelectionOnly->isEnabled()) << "nothing selected";

  struct Case {
    int format, scale, background;
    bool legend, selection;
    DrawingFormat wantFormat;
    double wantScale;
    bool wantTransparent, scaleEnabled, backgroundEnabled;
  };
  // Scale indexes 0, 1 and 2 stand for 1, 2 and 4, and background index 1 is the transparent one.
  // The PDF row picks that index and still expects an opaque result, with both fields disabled;
  // the SVG row disables only the scale, which keeps its value of 4.
  const std::vector<Case> cases = {
      {0, 0, 1, true, true, DrawingFormat::PNG, 1, true, true, true},
      {0, 2, 0, false, false, DrawingFormat::PNG, 4, false, true, true},
      {1, 2, 1, false, true, DrawingFormat::SVG, 4, true, false, true},
      {2, 1, 1, true, false, DrawingFormat::PDF, 2, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    ui::ExportDrawingDialog dialog(nullptr, DrawingOptions{}, true);
    dialog.Format->setCurrentIndex(c.format);
    dialog.Scale->setCurrentIndex(c.scale);
    dialog.Background->setCurrentIndex(c.background);
    dialog.Margin->setValue(12);
    dialog.Legend->setChecked(c.legend);
    dialog.SelectionOnly->setChecked(c.selection);
    const DrawingOptions o = dialog.Options();
    EXPECT_EQ(o.Format, c.wantFormat);
    EXPECT_EQ(o.Scale, c.wantScale);
    EXPECT_EQ(o.Margin, 12);
    EXPECT_EQ(o.Transparent, c.wantTransparent);
    EXPECT_EQ(o.Legend, c.legend);
    EXPECT_EQ(o.SelectionOnly, c.selection);
    EXPECT_EQ(dialog.Scale->isEnabled(), c.scaleEnabled);
    EXPECT_EQ(dialog.Background->isEnabled(), c.backgroundEnabled);
    // Shown again, the same options come back.
    ui::ExportDrawingDialog again(nullptr, o, true);
    const DrawingOptions back = again.Options();
    EXPECT_EQ(back.Format, o.Format);
    EXPECT_EQ(back.Transparent, o.Transparent);
    EXPECT_EQ(back.Legend, o.Legend);
    EXPECT_EQ(back.SelectionOnly, o.SelectionOnly);
  }
}

// ---------------------------------------------------------------------------------------------
// The window's handler

class ExportDrawingHandlerTest : public test::TempHomeWindowTest {
 protected:
  // Builds a replacement for the options dialog that notes whether a selection was offered and
  // returns the prepared options; an empty optional plays a cancelled dialog. It captures `this`,
  // so it must not be used after the fixture is gone.
  ui::MainWindow::DrawingOptionsPrompt answer(std::optional<DrawingOptions> options) {
    return [this, options](bool hasSelection) {
      selectionOffered.push_back(hasSelection);
      return options;
    };
  }
  std::vector<bool> selectionOffered;
};

TEST_F(ExportDrawingHandlerTest, AsksThenWritesOrWarns) {
  saveAnswer = home.file("plan");
  w->exportDrawing(answer(DrawingOptions{}));
  // The canvas is still empty, so the failure comes from rendering and no file may be left behind
  // under the completed name.
  EXPECT_EQ(warnings, std::vector<std::string>{"Export Failed: export: nothing to draw"});
  EXPECT_FALSE(fs::exists(home.file("plan.png")));

  w->Canvas()->AddDevice(test::MakeDevice("d1", 300, 200, {{"p1", "Gi1", "right", 1}}, "sw1"));
  w->Canvas()->AddDevice(test::MakeDevice("d2", -900, 200, {{"p2", "Gi2", "left", 1}}, "sw2"));
  // Taken after the devices are added, so only the exports could make a difference to it.
  const bool dirtyBefore = w->File().Dirty();
  struct Case {
    DrawingFormat format;
    std::string answer, written, question, warning;
  };
  // "plan" gets the extension of the format, whereas "plan.v2" already has one and is written as
  // it stands, even for a PDF. The last row names a directory that does not exist.
  const std::vector<Case> cases = {
      {DrawingFormat::PNG, "plan", "plan.png", "Export Drawing | PNG Image (*.png)", ""},
      {DrawingFormat::SVG, "plan", "plan.svg", "Export Drawing | SVG Image (*.svg)", ""},
      {DrawingFormat::PDF, "plan.v2", "plan.v2", "Export Drawing | PDF (*.pdf)", ""},
      {DrawingFormat::SVG, "missing/plan", "", "Export Drawing | SVG Image (*.svg)",
       "Export Failed: export: failed to save svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    saveAnswer = home.file(c.answer);
    saveQuestions.clear();
    warnings.clear();
    DrawingOptions options;
    options.Format = c.format;
    w->exportDrawing(answer(options));
    EXPECT_EQ(saveQuestions, std::vector<std::string>{c.question});
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    if (!c.written.empty()) {
      EXPECT_TRUE(fs::exists(home.file(c.written)));
    }
  }
  EXPECT_EQ(w->File().Dirty(), dirtyBefore);

  // A cancelled dialog asks for no file; a selection is offered when there is one.
  saveQuestions.clear();
  w->Canvas()->Scene->Devices.at("d1")->Rect->setSelected(true);
  w->exportDrawing(answer(std::nullopt));
  EXPECT_TRUE(saveQuestions.empty());
  EXPECT_EQ(selectionOffered.back(), true);

  // Only the selected device: the drawing is far narrower than both devices.
  DrawingOptions selected;
  // At scale 1 the picture is as many pixels wide as the area is in units, so the limit of 600
  // below lies well under the 1200 between the devices.
  selected.SelectionOnly = true;
  selected.Scale = 1;
  saveAnswer = home.file("one");
  w->exportDrawing(answer(selected));
  const QImage one(QString::fromStdString(home.file("one.png")));
  const QImage both(QString::fromStdString(home.file("plan.png")));
  ASSERT_FALSE(one.isNull());
  EXPECT_LT(one.width(), 600);
  EXPECT_GT(both.width(), 2 * 1200) << "two devices 1200 units apart at 2x";
  EXPECT_TRUE(w->Canvas()->Scene->Devices.at("d1")->Rect->isSelected());

  // The name the extension makes is asked about before it is replaced.
  test::WriteFile(home.file("keep.svg"), "earlier work");
  saveAnswer = home.file("keep");
  confirmAnswer = false;
  DrawingOptions svg;
  svg.Format = DrawingFormat::SVG;
  w->exportDrawing(answer(svg));
  // The list is not cleared in this test, so a count of 1 also shows that the earlier exports,
  // which went to new names, asked nothing.
  EXPECT_EQ(confirms.size(), 1u);
  EXPECT_EQ(test::ReadFile(home.file("keep.svg")), "earlier work");
}

}  // namespace
}  // namespace ws::exporter
