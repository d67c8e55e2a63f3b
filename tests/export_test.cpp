// Image and PDF export of the whole scene, and the window's "Export PNG" and "Export PDF".

#include "export/export.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QImageReader>
#include <QPalette>
#include <QPen>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "canvas/scene.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"
#include "temp_home_window.h"
#include "test_support.h"

namespace ws::exporter {
namespace {

namespace fs = std::filesystem;

// Tests the export of the whole scene to PNG and PDF, first through `ExportPNG` and `ExportPDF`
// and then through the window's handlers that ask for a file name. The function tests read the
// written files back as images, or run the poppler tools on a PDF, and compare single pixels,
// sizes and page data. The handler tests set `saveAnswer` and `confirmAnswer` before each run and
// afterwards look at the recorded questions, confirmations and warnings. They also check that the
// screen, the selection and earlier files are unharmed, including when a write fails.
const QRgb kWhite = qRgba(255, 255, 255, 255);
const QColor kMarkColor(200, 30, 90);
const QRectF kMark(500, 300, 200, 100);  // scene units

std::string str(const QString& s) { return s.toStdString(); }

// The pixel of an exported image that shows scene point `p` (one pixel per scene unit).
QPoint pixelOf(QPointF p) { return (p - canvas::kSceneRect.topLeft()).toPoint(); }

// A diagram scene with one device, plus a plain rectangle of a colour nothing else uses.
class ExportTest : public testing::Test {
 protected:
  void SetUp() override {
    diagram = test::FreshDiagram();
    test::Put(*diagram, test::MakeDevice("d1", -800, -600, {{"p1", "Gi1", "right", 1}}));
    scene = canvas::NewScene(diagram);
    scene->RebuildFromDiagram();
    auto* mark = scene->QScene->addRect(kMark, QPen(Qt::NoPen), QBrush(kMarkColor));
    // Raised above the other items so that nothing drawn later can cover the pixels the test
    // reads.
    mark->setZValue(10);
  }

  QGraphicsScene* qscene() { return scene->QScene.get(); }
  // Read from the item and not from the device's stored position, so it stays right whatever size
  // the box is given.
  QPointF deviceCenter() { return scene->Devices.at("d1")->Rect->sceneBoundingRect().center(); }

  test::TempDir dir;
  std::shared_ptr<Diagram> diagram;
  std::unique_ptr<canvas::Scene> scene;
};

TEST_F(ExportTest, PngIsTheWholeSceneOnWhite) {
  const std::string path = dir.file("diagram.png");
  ASSERT_TRUE(ExportPNG(qscene(), path));
  // Looks at the file's contents, so a wrong format under a ".png" name would be noticed.
  ASSERT_EQ(QImageReader::imageFormat(QString::fromStdString(path)), "png");
  const QImage image(QString::fromStdString(path));
  ASSERT_EQ(image.size(), QSize(4000, 4000));

  struct Probe {
    const char* what;
    QPoint pixel;
    std::optional<QRgb> want;  // none: anything but white
  };
  // The mark is probed one unit inside its corner and two units outside its left edge, which fixes
  // its position closely without depending on how the edge itself is drawn. For the device it is
  // enough that something other than white is there.
  const std::vector<Probe> probes = {
      {"top-left corner", {0, 0}, kWhite},
      {"bottom-right corner", {3999, 3999}, kWhite},
      {"empty middle", pixelOf({0, 0}), kWhite},
      {"mark centre", pixelOf(kMark.center()), kMarkColor.rgba()},
      {"mark top-left", pixelOf(kMark.topLeft() + QPointF(1, 1)), kMarkColor.rgba()},
      {"just left of the mark", pixelOf(kMark.topLeft() + QPointF(-2, 50)), kWhite},
      {"device box", pixelOf(deviceCenter()), std::nullopt},
  };
  for (const Probe& p : probes) {
    const QRgb got = image.pixel(p.pixel);
    if (p.want) {
      EXPECT_EQ(got, *p.want) << p.what << " " << qRed(got) << "," << qGreen(got) << ","
                              << qBlue(got) << "," << qAlpha(got);
    } else {
      EXPECT_NE(got, kWhite) << p.what;
    }
  }
}

TEST_F(ExportTest, PngFormatFollowsTheExtension) {
  struct Case {
    std::string name;
    std::string error;  // empty: written
    QByteArray format;
  };
  // A dot in the directory's name must not be mistaken for the start of the file's extension.
  fs::create_directory(dir.file("sub.dir"));
  // `ExportPNG` picks the image format by extension, in either case, and adds none itself:
  // "diagram" fails here, while the window's handler completes the name before calling it. An
  // unknown extension and a missing directory give the same error.
  const std::vector<Case> cases = {
      {"plain.png", "", "png"},
      {"photo.jpg", "", "jpeg"},
      {"photo.jpeg", "", "jpeg"},
      {"UPPER.PNG", "", "png"},
      {"sub.dir/inside.png", "", "png"},
      {"diagram.xyz", "export: failed to save png", ""},
      {"diagram", "export: failed to save png", ""},
      {"missing/diagram.png", "export: failed to save png", ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    const Status s = ExportPNG(qscene(), path);
    if (!c.error.empty()) {
      ASSERT_FALSE(s) << c.name;
      EXPECT_EQ(s.error().text(), c.error) << c.name;
      // A failed export must not leave an empty or broken file under the requested name.
      EXPECT_FALSE(fs::exists(path)) << c.name;
      continue;
    }
    ASSERT_TRUE(s) << c.name << ": " << s.error().text();
    EXPECT_EQ(QImageReader::imageFormat(QString::fromStdString(path)), c.format) << c.name;
    // Asks the reader for the size alone, which saves decoding a 4000 by 4000 picture for each
    // name.
    QImageReader reader(QString::fromStdString(path));
    EXPECT_EQ(reader.size(), QSize(4000, 4000)) << c.name;
  }
  const std::string jpeg = test::ReadFile(dir.file("photo.jpg"));
  // Guards the next check: `substr` on a shorter file would compare fewer bytes and give a less
  // clear failure.
  ASSERT_GE(jpeg.size(), 3u);
  // A second check of the JPEG format on the raw bytes, independent of Qt's own detection.
  EXPECT_EQ(jpeg.substr(0, 3), std::string("\xFF\xD8\xFF"));
}

TEST_F(ExportTest, ImageSizeIsTheSceneRectangleTruncated) {
  QGraphicsScene small;
  // Fractions are cut off, not rounded: 120.9 by 80.2 gives 120 by 80, where rounding would give a
  // width of 121.
  small.setSceneRect(0, 0, 120.9, 80.2);
  small.addRect(QRectF(0, 0, 10, 10), QPen(Qt::NoPen), QBrush(Qt::black));
  const std::string path = dir.file("small.png");
  ASSERT_TRUE(ExportPNG(&small, path));
  const QImage image(QString::fromStdString(path));
  EXPECT_EQ(image.size(), QSize(120, 80));
  // The last pixel of the image must be painted white as well, with no bare edge left from the cut
  // fraction.
  EXPECT_EQ(image.pixel(119, 79), kWhite);

  QGraphicsScene empty;
  // A width of 0.5 is cut to 0, so there is no image to save, and the export has to report that
  // instead of writing a file.
  empty.setSceneRect(0, 0, 0.5, 10);
  const Status s = ExportPNG(&empty, dir.file("empty.png"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "export: failed to save png");
}

// A null scene is refused by both functions with the same error and before a file is created.
TEST_F(ExportTest, MissingSceneFailsBothWays) {
  const Status png = ExportPNG(nullptr, dir.file("x.png"));
  const Status pdf = ExportPDF(nullptr, dir.file("x.pdf"));
  ASSERT_FALSE(png);
  ASSERT_FALSE(pdf);
  EXPECT_EQ(png.error().text(), "export: nil scene");
  EXPECT_EQ(pdf.error().text(), "export: nil scene");
  EXPECT_FALSE(fs::exists(dir.file("x.png")));
  EXPECT_FALSE(fs::exists(dir.file("x.pdf")));
}

TEST_F(ExportTest, UnwritablePdfIsReported) {
  for (const std::string& name : {std::string("missing/diagram.pdf"), std::string("")}) {
    // The second round passes the path of the directory itself, which exists but cannot be opened
    // for writing as a file.
    const Status s = ExportPDF(qscene(), name.empty() ? dir.path() : dir.file(name));
    ASSERT_FALSE(s) << name;
    EXPECT_EQ(s.error().text(), "export: failed to save pdf") << name;
  }
}

// Runs a PDF tool; none when it is not installed or fails.
std::optional<QString> runTool(const QString& tool, const QStringList& args) {
  const QString exe = QStandardPaths::findExecutable(tool);
  if (exe.isEmpty()) return std::nullopt;
  QProcess process;
  process.start(exe, args);
  // Waits up to a minute; a tool that cannot start, hangs or exits with an error gives no value,
  // so callers need a single check.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Both tools are needed: `pdfinfo` reads the page data and `pdftoppm` turns the page into an
// image.
bool havePdfTools() {
  return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
         !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// The bounding box of the pixels darker than mid grey.
QRect darkArea(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The box starts out as a null rectangle, and uniting that with a pixel gives just the
      // pixel. An image without dark pixels therefore returns an empty box, which the caller tests
      // for.
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST_F(ExportTest, PdfIsOneA4PortraitPageWithTheSceneAtTheTop) {
  if (!havePdfTools()) GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
  // The whole scene rectangle in black: where it lands on the page shows scale and placement.
  QGraphicsScene square;
  square.setSceneRect(canvas::kSceneRect);
  // Fills the exact area that is exported, so the edges of the black square on the page are the
  // edges of the scene.
  square.addRect(canvas::kSceneRect, QPen(Qt::NoPen), QBrush(Qt::black));
  const std::string path = dir.file("diagram.pdf");
  ASSERT_TRUE(ExportPDF(&square, path));
  const QString file = QString::fromStdString(path);

  const std::optional<QString> info = runTool("pdfinfo", {file});
  ASSERT_TRUE(info) << "pdfinfo could not read the file";
  EXPECT_TRUE(
      info->contains(QRegularExpression("^Pages:\\s+1$", QRegularExpression::MultilineOption)))
      << str(*info);
  const QRegularExpressionMatch size =
      QRegularExpression("^Page size:\\s+([0-9.]+) x ([0-9.]+) pts \\(A4\\)$",
                         QRegularExpression::MultilineOption)
          .match(*info);
  ASSERT_TRUE(size.hasMatch()) << str(*info);
  // A4 is 210 by 297 mm; at 72 points to the inch of 25.4 mm that makes 595.28 by 841.89 points.
  // The width coming first and the rotation of 0 below show that the page is upright.
  EXPECT_NEAR(size.captured(1).toDouble(), 595.28, 0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), 841.89, 0.5);
  EXPECT_TRUE(
      info->contains(QRegularExpression("^Page rot:\\s+0$", QRegularExpression::MultilineOption)))
      << str(*info);

  // At 72 dpi one pixel is one point.
  const QString prefix = QString::fromStdString(dir.file("page"));
  // `-singlefile` makes the tool write exactly the prefix plus ".png"; otherwise it would add a
  // page number to the name.
  ASSERT_TRUE(runTool("pdftoppm", {"-r", "72", "-png", "-singlefile", file, prefix}));
  const QImage page(prefix + ".png");
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(page.width(), 595, 1);
  EXPECT_NEAR(page.height(), 842, 1);
  const QRect drawn = darkArea(page);
  ASSERT_FALSE(drawn.isEmpty());
  // Scaled to the width of the paintable area between equal side margins, square, at the top.
  EXPECT_NEAR(drawn.left(), page.width() - 1 - drawn.right(), 2) << "side margins differ";
  EXPECT_NEAR(drawn.height(), drawn.width(), 2) << "proportions not kept";
  // The gap above the square may not exceed the side margin by more than 2 pixels, which rules out
  // a square centred on the page.
  EXPECT_LE(drawn.top(), drawn.left() + 2) << "not at the top of the paintable area";
  EXPECT_GT(drawn.width(), page.width() * 3 / 4);
  // On a page 842 pixels high the square must end above row 631. A square nearly as wide as the
  // page just fits that when it sits at the top.
  EXPECT_LT(drawn.bottom(), page.height() * 3 / 4) << "lower part of the page not empty";
}

// ---------------------------------------------------------------------------------------------
// The window's handlers

class ExportHandlerTest : public test::TempHomeWindowTest {};

TEST_F(ExportHandlerTest, PngHandler) {
  w->Canvas()->AddDevice(test::MakeDevice("d1", 300, 200, {{"p1", "Gi1", "right", 1}}));
  // The export ignores where the view looks and what is selected.
  w->Canvas()->View->scale(3, 3);
  w->Canvas()->View->centerOn(-1500, -1500);
  w->Canvas()->Scene->Devices.at("d1")->Rect->setSelected(true);
  // Taken in scene coordinates, which do not change with the zoom and scroll set on the view
  // above.
  const QPointF device = w->Canvas()->Scene->Devices.at("d1")->Rect->sceneBoundingRect().center();
  const std::string titleBefore = title();
  const bool dirtyBefore = w->File().Dirty();
  // The directory's name holds a dot, so a search for an extension over the whole path would
  // wrongly find one in "v1.2/plan" and add nothing.
  fs::create_directory(home.file("v1.2"));

  struct Case {
    std::string answer;
    std::string written;  // empty: no file expected
    QByteArray format;
    std::string warning;
  };
  // Only a name without an extension is completed with ".png". "photo.jpg" is kept and written as
  // JPEG, and "diagram.xyz" is kept too and fails for its unknown format.
  const std::vector<Case> cases = {
      {"diagram", "diagram.png", "png", ""},
      {"v1.2/plan", "v1.2/plan.png", "png", ""},
      {"photo.jpg", "photo.jpg", "jpeg", ""},
      {"diagram.xyz", "", "", "Export Failed: export: failed to save png"},
      {"missing/diagram", "", "", "Export Failed: export: failed to save png"},
  };
  for (const Case& c : cases) {
    saveAnswer = home.file(c.answer);
    saveQuestions.clear();
    warnings.clear();
    w->exportPNG();
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Export PNG | PNG Image (*.png)"});
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.answer;
    if (c.written.empty()) {
      // Looks for the typed name and the completed one, since a failed export could have left a
      // file under either.
      EXPECT_FALSE(fs::exists(home.file(c.answer))) << c.answer;
      EXPECT_FALSE(fs::exists(home.file(c.answer + ".png"))) << c.answer;
      continue;
    }
    const QString path = QString::fromStdString(home.file(c.written));
    ASSERT_EQ(QImageReader::imageFormat(path), c.format) << c.answer;
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(4000, 4000)) << c.answer;
    EXPECT_EQ(image.pixel(0, 0), kWhite) << c.answer;
    // The device shows at its scene position although the view is zoomed in and centred elsewhere.
    EXPECT_NE(image.pixel(pixelOf(device)), kWhite) << c.answer << ": device not drawn";
  }
  EXPECT_EQ(title(), titleBefore);
  EXPECT_EQ(w->File().Dirty(), dirtyBefore);
  EXPECT_TRUE(w->Canvas()->Scene->Devices.at("d1")->Rect->isSelected());
  // The view's zoom of 3 must still be in force after the exports.
  EXPECT_DOUBLE_EQ(w->Canvas()->View->transform().m11(), 3);
}

// A dark colour scheme stays on screen; the export comes out dark on white.
TEST_F(ExportHandlerTest, ExportsOnPaperWhateverTheColourScheme) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(20, 20, 20));
  dark.setColor(QPalette::Base, QColor(40, 40, 40));
  dark.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
  dark.setColor(QPalette::Mid, QColor(90, 90, 90));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  canvas::Scene& scene = *w->Canvas()->Scene;
  w->Canvas()->AddDevice(test::MakeDevice("a", 0, 0, {{"p1", "Gi1", "right", 1}}));
  w->Canvas()->AddDevice(test::MakeDevice("b", 400, 0, {{"p2", "Gi2", "left", 1}}));
  auto link = test::MakeLink("l1", "a", "p1", "b", "p2", "fiber", "uplink");
  // The link goes into the diagram as well as into the scene, because `AddLink` alone is only
  // asked here to make the item for it.
  test::Put(*w->Canvas()->Diagram(), link);
  ASSERT_TRUE(scene.AddLink(link));
  scene.ApplyPalette(dark);
  canvas::LinkItem& linkItem = *scene.Links.at("l1");
  // Selected after the dark palette is applied, so the label holds its highlight colour when the
  // export begins.
  linkItem.Path->setSelected(true);
  const QColor highlighted = linkItem.Label->defaultTextColor();
  // If the highlight were the same as the plain text colour, the check after the export could not
  // tell whether the highlight had been kept.
  ASSERT_NE(highlighted, dark.color(QPalette::WindowText));
  const QRectF box = scene.Devices.at("a")->Rect->sceneBoundingRect();

  saveAnswer = home.file("paper");
  w->exportPNG();
  ASSERT_TRUE(warnings.empty()) << warnings.front();
  const QImage image(QString::fromStdString(home.file("paper.png")));
  ASSERT_EQ(image.size(), QSize(4000, 4000));
  EXPECT_EQ(image.pixel(0, 0), kWhite);
  // Inside the box, away from its label, icon and ports.
  EXPECT_EQ(image.pixel(pixelOf(box.topLeft() + QPointF(4, 4))), qRgb(240, 240, 240));

  // The screen keeps its scheme, and the selected link its highlighted label.
  EXPECT_EQ(scene.QScene->backgroundBrush().color(), QColor(20, 20, 20));
  EXPECT_EQ(scene.Devices.at("a")->Rect->brush().color(), QColor(40, 40, 40));
  ASSERT_TRUE(scene.palette);
  EXPECT_EQ(scene.palette->color(QPalette::Base), QColor(40, 40, 40));
  EXPECT_EQ(linkItem.Label->defaultTextColor(), highlighted);
  // Deselecting makes the item choose its ordinary colour anew. Getting the dark scheme's text
  // colour shows that the link uses the screen's palette again, not the one for paper.
  linkItem.Path->setSelected(false);
  EXPECT_EQ(linkItem.Label->defaultTextColor(), dark.color(QPalette::WindowText));
}

TEST_F(ExportHandlerTest, PdfHandler) {
  struct Case {
    std::string answer;
    std::string written;
    std::string warning;
  };
  // "diagram" is completed with ".pdf", and a name that already ends in it gets no second one,
  // even with another dot before it.
  const std::vector<Case> cases = {
      {"diagram", "diagram.pdf", ""},
      {"report.v2.pdf", "report.v2.pdf", ""},
      {"missing/diagram.pdf", "", "Export Failed: export: failed to save pdf"},
  };
  for (const Case& c : cases) {
    saveAnswer = home.file(c.answer);
    saveQuestions.clear();
    warnings.clear();
    w->exportPDF();
    EXPECT_EQ(saveQuestions, std::vector<std::string>{"Export PDF | PDF (*.pdf)"});
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.answer;
    if (c.written.empty()) continue;
    // A PDF begins with this header, so a file that was only created or holds something else is
    // caught without needing the poppler tools.
    EXPECT_EQ(test::ReadFile(home.file(c.written)).substr(0, 5), "%PDF-") << c.answer;
  }
  // Nothing was added to the diagram in this test, so it must still count as unchanged and
  // untitled after the exports.
  EXPECT_FALSE(w->File().Dirty());
  EXPECT_EQ(title(), "Wirescape - Untitled");
}

// Every save-type dialog asks before it replaces a file under the name the extension makes of
// what the user typed; the dialog itself only saw the typed name.
TEST_F(ExportHandlerTest, EverySaveDialogAsksBeforeReplacingTheNameItAppends) {
  struct Case {
    const char* caption;
    const char* extension;
    // Holds the call for one dialog, so the same three rounds can run over handlers with different
    // signatures.
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Save Diagram", ".topox", [this] { (void)w->saveDocument(true); }},
      {"Export PNG", ".png", [this] { w->exportPNG(); }},
      {"Export PDF", ".pdf", [this] { w->exportPDF(); }},
      {"Export Templates", ".json", [this] { w->exportTemplates(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const std::string target = home.file(std::string("office") + c.extension);
    test::WriteFile(target, "earlier work");
    saveAnswer = home.file("office");
    confirms.clear();
    confirmAnswer = false;
    c.run();
    // The question names the completed file without its directory, for example "office.png", so
    // the user sees which file would be replaced.
    EXPECT_EQ(confirms, std::vector<std::string>{std::string(c.caption) + ": office" + c.extension +
                                                 " already exists.\nDo you want to replace it?"});
    EXPECT_EQ(test::ReadFile(target), "earlier work") << "declined: the file stays";

    confirms.clear();
    confirmAnswer = true;
    // Runs with the same typed name and only the answer changed, so the difference in the file
    // below is due to the confirmation.
    c.run();
    EXPECT_EQ(confirms.size(), 1u);
    EXPECT_NE(test::ReadFile(target), "earlier work") << "accepted: replaced";

    // A name typed with its extension was the dialog's own question to ask.
    confirms.clear();
    saveAnswer = target;
    // The target still exists from the round before, so it is the typed extension alone that keeps
    // the second question away.
    c.run();
    EXPECT_TRUE(confirms.empty());
  }
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// A write that fails once the file is open (here: the file size limit a full disk would set)
// reports the failure and leaves the earlier export as it was, with nothing half-written beside.
TEST_F(ExportHandlerTest, AnExportThatFailsPartWayLeavesTheEarlierFile) {
  w->Canvas()->AddDevice(test::MakeDevice("d1", 300, 200, {{"p1", "Gi1", "right", 1}}));
  for (const char* name : {"plan.png", "plan.pdf"}) {
    SCOPED_TRACE(name);
    const std::string target = home.file(name);
    test::WriteFile(target, "earlier");
    // Typed with its extension, so no confirmation comes between the handler and the write that is
    // meant to fail.
    saveAnswer = target;
    warnings.clear();
    {
      // The block ends the limit as soon as the export returns, before the test reads files and
      // reports results. Both exports need more than 256 bytes, so the write stops part way.
      const test::FileSizeLimit limit(256);
      std::string(name).ends_with(".png") ? w->exportPNG() : w->exportPDF();
    }
    ASSERT_EQ(warnings.size(), 1u);
    // `rfind` with position 0 can match only at the start, so the message may end in "png" or
    // "pdf".
    EXPECT_EQ(warnings[0].rfind("Export Failed: export: failed to save", 0), 0u) << warnings[0];
    EXPECT_EQ(test::ReadFile(target), "earlier");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(home.path()))
      if (entry.path().filename().string().starts_with(name))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), 1u) << "a partial file stayed behind";
  }
}

// The warning about a failed export shows over the canvas in its own colours.
TEST_F(ExportHandlerTest, TheWarningShowsTheCanvasInItsScreenColours) {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(20, 20, 20));
  w->Canvas()->Scene->ApplyPalette(dark);
  std::optional<QColor> duringWarning;
  // Runs while the warning is up, so it catches an export that restores the scene's colours only
  // after reporting the failure. The optional stays empty if no warning came, which the assertion
  // then shows.
  OnWarning = [&] { duringWarning = w->Canvas()->Scene->QScene->backgroundBrush().color(); };
  saveAnswer = home.file("missing/diagram.png");
  w->exportPNG();
  ASSERT_TRUE(duringWarning);
  EXPECT_EQ(*duringWarning, QColor(20, 20, 20));
}

TEST_F(ExportHandlerTest, CancelWritesNothing) {
  // Counts the directory's entries before and after. A directory iterator can be walked only once,
  // so the second count opens a new one.
  const auto before = std::distance(fs::directory_iterator(home.path()), {});
  // A cleared answer plays a cancelled dialog. Both handlers must still have asked, once each, but
  // then stop without a warning.
  saveAnswer.clear();
  w->exportPNG();
  w->exportPDF();
  EXPECT_EQ(saveQuestions, (std::vector<std::string>{"Export PNG | PNG Image (*.png)",
                                                     "Export PDF | PDF (*.pdf)"}));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), {}), before);
}

}  // namespace
}  // namespace ws::exporter
