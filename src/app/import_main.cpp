// wirescape-import: turns neighbour tables (LLDP, CDP, cable lists) into a diagram document, for
// documentation pipelines that draw the network again every night. It reads the user's template
// store when there is one, and never creates or changes the per-user folder.

#include <stdlib.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "canvas/layout_graph.h"
#include "canvas/scene.h"
#include "doc/document.h"
#include "edit/editor.h"
#include "model/fs.h"
#include "model/id.h"
#include "neighbours/merge.h"
#include "neighbours/port_names.h"
#include "neighbours/read.h"
#include "templates/store.h"
#include "templates/template.h"
#include "ui/device_dialogs.h"

namespace {

constexpr const char* kUsage =
    "usage: wirescape-import [--into DOC] [--layout layered|organic|none] OUTPUT INPUT...\n"
    "       wirescape-import --into DOC --layout layered|organic OUTPUT\n"
    "\n"
    "Reads neighbour tables (lldpd JSON, XML or key-value output; Cisco, Arista or Juniper\n"
    "neighbour listings; a CSV of cables) and writes the diagram they describe to OUTPUT.\n"
    "An INPUT is PATH, or NAME=PATH where NAME is the device that reported the table.\n"
    "Without inputs, DOC's diagram is laid out and written to OUTPUT.\n"
    "\n"
    "  --into DOC        add to the diagram of DOC (DOC itself is left as it is)\n"
    "  --layout layered  place new devices in tiers by their roles (the default)\n"
    "  --layout organic  place new devices by their links alone\n"
    "  --layout none     place new devices on a grid beside the drawing\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n";

struct Input {
  std::string Name;  // the reporting device, when given
  std::string Path;
};

struct Args {
  std::string Into, Output;
  std::optional<ws::layout::Style> Layout = ws::layout::Style::Layered;
  std::vector<Input> Inputs;
};

// Messages carry names from the files and the command line: their control characters are shown,
// never sent to the terminal.
int usageError(const std::string& why) {
  std::fprintf(stderr, "wirescape-import: %s\n%s", ws::neighbours::EscapeControls(why).c_str(),
               kUsage);
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "wirescape-import: %s\n", ws::neighbours::EscapeControls(why).c_str());
  return 1;
}

std::optional<int> parseArgs(const QStringList& argv, Args& args) {
  std::vector<std::string> positional;
  for (qsizetype i = 1; i < argv.size(); ++i) {
    const std::string arg = argv[i].toStdString();
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("wirescape-import %s\n", ws::kAppVersion);
      return 0;
    }
    if (arg == "--into" || arg == "--layout") {
      if (i + 1 >= argv.size()) return usageError(arg + " needs a value");
      const std::string value = argv[++i].toStdString();
      if (arg == "--into") {
        args.Into = value;
      } else if (value == "layered") {
        args.Layout = ws::layout::Style::Layered;
      } else if (value == "organic") {
        args.Layout = ws::layout::Style::Organic;
      } else if (value == "none") {
        args.Layout.reset();
      } else {
        return usageError("--layout takes layered, organic or none, not " + value);
      }
    } else if (arg.starts_with("-") && arg != "-") {
      return usageError("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return usageError("needs an output file");
  if (positional.size() < 2 && (args.Into.empty() || !args.Layout))
    return usageError("needs at least one input, or --into DOC and a layout to lay DOC out");
  args.Output = positional[0];
  for (size_t i = 1; i < positional.size(); ++i) {
    const std::string& input = positional[i];
    // NAME=PATH names the reporting device; a path that merely contains "=" after a folder
    // separator stays a path.
    const size_t equals = input.find('=');
    const size_t slash = input.find('/');
    if (equals != std::string::npos && equals > 0 && (slash == std::string::npos || equals < slash))
      args.Inputs.push_back({input.substr(0, equals), input.substr(equals + 1)});
    else
      args.Inputs.push_back({"", input});
  }
  return std::nullopt;
}

// The user's templates when their store exists, read-only; else the built-in ones.
ws::Result<std::vector<ws::templates::Template>> catalogue() {
  if (const auto dir = ws::UserConfigDir()) {
    const std::string path = *dir + "/Wirescape/templates.db";
    if (std::filesystem::exists(path)) {
      if (auto store = ws::templates::OpenSQLiteReadOnly(path)) {
        auto list = (*store)->List();
        if (list && !list->empty()) return list;
      }
    }
  }
  return ws::templates::loadDefaultTemplates();
}

int runImport(const Args& args) {
  std::vector<ws::neighbours::ImportInput> inputs;
  for (const Input& input : args.Inputs) {
    auto table = ws::neighbours::ReadNeighbourFile(input.Path);
    if (!table) return failure(table.error().text());
    const std::string local = ws::neighbours::LocalDeviceName(*table, input.Name, input.Path);
    if (local.size() > ws::neighbours::kMaxNameBytes)
      return failure(input.Name + ": a device name longer than " +
                     std::to_string(ws::neighbours::kMaxNameBytes) + " bytes");
    inputs.push_back({std::filesystem::path(input.Path).filename().string(), local, *table});
  }
  if (const ws::Status limits = ws::neighbours::CheckLimits(inputs); !limits)
    return failure(limits.error().text());
  std::shared_ptr<ws::Document> doc;
  if (!args.Into.empty()) {
    auto loaded = ws::Load(args.Into);
    if (!loaded) return failure("cannot open " + args.Into + ": " + loaded.error().text());
    doc = *loaded;
    if (!doc->Diagram) return failure("doc: no diagram");
  } else {
    doc = ws::NewDocument(ws::NewDiagram(ws::NewID()), ws::kAppVersion);
    doc->Diagram->Title = "Neighbours";
  }
  auto templates = catalogue();
  if (!templates) return failure(templates.error().text());
  const auto makeDevice = [](const ws::templates::Template& t) {
    return ws::ui::deviceFromTemplate(t, {});
  };
  const bool hadDevices = doc->Diagram->Devices && !doc->Diagram->Devices->empty();
  const ws::neighbours::ImportPlan plan =
      ws::neighbours::PlanImport(*doc->Diagram, inputs, *templates, makeDevice);
  ws::neighbours::ApplyPlan(*doc->Diagram, plan);
  std::string notice;
  if (args.Layout && (args.Inputs.empty() || !plan.NewDevices.empty())) {
    // Laid out from the drawn sizes: the devices placed into a drawing move, the rest stay;
    // without inputs the whole diagram moves.
    std::set<std::string> moving;
    if (hadDevices && !args.Inputs.empty())
      for (const auto& device : plan.NewDevices) moving.insert(device->ID);
    ws::canvas::Scene scene(doc->Diagram);
    scene.RebuildFromDiagram();
    std::map<std::string, std::string> categories;
    for (const ws::templates::Template& t : *templates) categories[t.ID] = t.Category;
    ws::canvas::SceneLayout laid =
        ws::canvas::LayOutScene(scene, moving, *args.Layout, [&](const std::string& id) {
          const auto found = categories.find(id);
          return found == categories.end() ? std::string() : found->second;
        });
    if (!laid.Error.empty()) return failure("Auto Layout failed: " + laid.Error);
    ws::edit::Editor editor(doc->Diagram);
    editor.MoveElements("Auto Layout", std::move(laid.Moves));
    notice = laid.Notice;
  }
  if (auto saved = ws::Save(args.Output, doc.get()); !saved)
    return failure("cannot write " + args.Output + ": " + saved.error().text());
  if (!args.Inputs.empty()) std::fputs(ws::neighbours::SummaryText(plan.Summary).c_str(), stdout);
  if (!notice.empty()) std::printf("%s\n", notice.c_str());
  return 0;
}

// Qt's notices about the desktop session it does not have are noise in a script's error output.
void quietNotices(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "wirescape-import: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed or used, whatever the environment offers.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(quietNotices);
  QApplication app(argc, argv);
  Args args;
  if (const std::optional<int> stop = parseArgs(QApplication::arguments(), args)) return *stop;
  return runImport(args);
}
