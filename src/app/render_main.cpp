// wirescape-render: draws a saved diagram into a PNG, SVG or PDF file without a display, for
// documentation builds and scripts. It reads the document and nothing else: no configuration
// folder, no template store.

#include <stdlib.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>

#include "app/app.h"
#include "canvas/scene.h"
#include "doc/document.h"
#include "edit/link_rules.h"
#include "export/export.h"
#include "export/render.h"

namespace {

constexpr const char* kUsage =
    "usage: wirescape-render [--format png|svg|pdf] [--scale N] [--margin N] [--transparent]\n"
    "                        [--legend] INPUT.topox OUTPUT\n"
    "\n"
    "Draws the diagram in INPUT, cropped to its items plus the margin, into OUTPUT.\n"
    "OUTPUT \"-\" writes to standard output.\n"
    "\n"
    "  --format F     png, svg or pdf; by default OUTPUT's extension decides\n"
    "  --scale N      image pixels per diagram unit, PNG only (default 2)\n"
    "  --margin N     diagram units around the drawing (default 40)\n"
    "  --transparent  no white background (PNG and SVG)\n"
    "  --legend       draw the link colours' key in a corner\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n";

struct Args {
  std::optional<QString> format;
  ws::exporter::DrawingOptions options;
  QString input, output;
};

int usageError(const QString& why) {
  std::fprintf(stderr, "wirescape-render: %s\n%s", why.toLocal8Bit().constData(), kUsage);
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "wirescape-render: %s\n", why.c_str());
  return 1;
}

// Parses the arguments; an exit status when the program should stop here.
std::optional<int> parseArgs(const QStringList& argv, Args& args) {
  QStringList files;
  for (qsizetype i = 1; i < argv.size(); ++i) {
    const QString& arg = argv[i];
    auto value = [&]() -> std::optional<QString> {
      if (i + 1 >= argv.size()) return std::nullopt;
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("wirescape-render %s\n", ws::kAppVersion);
      return 0;
    }
    if (arg == "--transparent") {
      args.options.Transparent = true;
    } else if (arg == "--legend") {
      args.options.Legend = true;
    } else if (arg == "--format") {
      args.format = value();
      if (!args.format) return usageError("--format needs a value");
    } else if (arg == "--scale") {
      const std::optional<QString> text = value();
      bool ok = false;
      const double scale = text ? text->toDouble(&ok) : 0;
      if (!ok || !(scale > 0 && scale <= 16))
        return usageError("--scale needs a number from 0 to 16");
      args.options.Scale = scale;
    } else if (arg == "--margin") {
      const std::optional<QString> text = value();
      bool ok = false;
      const int margin = text ? text->toInt(&ok) : -1;
      if (!ok || margin < 0 || margin > 10000)
        return usageError("--margin needs a whole number from 0 to 10000");
      args.options.Margin = margin;
    } else if (arg.startsWith("-") && arg != "-") {
      return usageError("unknown option " + arg);
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return usageError("needs an input and an output file");
  args.input = files[0];
  args.output = files[1];
  return std::nullopt;
}

int render(const Args& args) {
  std::optional<ws::exporter::DrawingFormat> format;
  if (args.format) {
    format = ws::exporter::FormatNamed(*args.format);
    if (!format) return failure("unknown format " + args.format->toStdString());
  } else if (args.output == "-") {
    return failure("name the format of standard output with --format");
  } else {
    format = ws::exporter::FormatOfPath(args.output);
    if (!format) return failure("unknown format of " + args.output.toStdString());
  }
  ws::exporter::DrawingOptions options = args.options;
  options.Format = *format;

  const auto doc = ws::Load(args.input.toStdString());
  if (!doc) return failure("cannot open " + args.input.toStdString() + ": " + doc.error().text());
  if (!(*doc)->Diagram) return failure("doc: no diagram");
  // Drawn as the window shows it: links without a label show where they run.
  ws::edit::FillLinkLabels(*(*doc)->Diagram);
  ws::canvas::Scene scene((*doc)->Diagram);
  scene.RebuildFromDiagram();
  // The colours the window's exports use, whatever the scene would choose on its own.
  scene.ApplyPalette(ws::exporter::PaperPalette());

  const QRect rect = ws::exporter::DrawingRect(scene, false, options.Margin);
  const auto bytes = ws::exporter::RenderDrawing(scene, rect, options);
  if (!bytes) return failure(bytes.error().text());
  if (args.output == "-") {
    if (std::fwrite(bytes->constData(), 1, size_t(bytes->size()), stdout) !=
            size_t(bytes->size()) ||
        std::fflush(stdout) != 0)
      return failure("cannot write to standard output");
    return 0;
  }
  if (!ws::exporter::WriteReplacing(args.output.toStdString(), *bytes))
    return failure("cannot write " + args.output.toStdString());
  return 0;
}

// Qt's notices about the desktop session it does not have are noise in a script's error
// output, which is kept to the one line that says why a drawing failed.
void quietNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "wirescape-render: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed or used, whatever the environment offers.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(quietNotices);
  QApplication app(argc, argv);
  Args args;
  if (const std::optional<int> stop = parseArgs(QCoreApplication::arguments(), args)) return *stop;
  return render(args);
}
