// wirescape-import: turns neighbour tables (LLDP, CDP, cable lists) into a diagram document, for
// documentation pipelines that draw the network again every night. It reads the user's template
// store when there is one, and never creates or changes the per-user folder.

#include <stdlib.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "doc/document.h"
#include "model/fs.h"
#include "model/id.h"
#include "neighbours/merge.h"
#include "neighbours/read.h"
#include "templates/store.h"
#include "templates/template.h"
#include "ui/device_dialogs.h"

namespace {

constexpr const char* kUsage =
    "usage: wirescape-import [--into DOC] [--layout none] OUTPUT INPUT...\n"
    "\n"
    "Reads neighbour tables (lldpd JSON, XML or key-value output; Cisco, Arista or Juniper\n"
    "neighbour listings; a CSV of cables) and writes the diagram they describe to OUTPUT.\n"
    "An INPUT is PATH, or NAME=PATH where NAME is the device that reported the table.\n"
    "\n"
    "  --into DOC     add to the diagram of DOC (DOC itself is left as it is)\n"
    "  --layout none  place new devices on a grid beside the drawing (the default)\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n";

struct Input {
  std::string Name;  // the reporting device, when given
  std::string Path;
};

struct Args {
  std::string Into, Output;
  std::vector<Input> Inputs;
};

int usageError(const std::string& why) {
  std::fprintf(stderr, "wirescape-import: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int failure(const std::string& why) {
  std::fprintf(stderr, "wirescape-import: %s\n", why.c_str());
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
      } else if (value != "none") {
        return usageError("--layout " + value + " is not available; use --layout none");
      }
    } else if (arg.starts_with("-") && arg != "-") {
      return usageError("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 2) return usageError("needs an output file and at least one input");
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
    inputs.push_back({std::filesystem::path(input.Path).filename().string(), local, *table});
  }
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
  const ws::neighbours::ImportPlan plan =
      ws::neighbours::PlanImport(*doc->Diagram, inputs, *templates, makeDevice);
  ws::neighbours::ApplyPlan(*doc->Diagram, plan);
  if (auto saved = ws::Save(args.Output, doc.get()); !saved)
    return failure("cannot write " + args.Output + ": " + saved.error().text());
  std::fputs(ws::neighbours::SummaryText(plan.Summary).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No display is needed or used, whatever the environment offers.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QCoreApplication app(argc, argv);
  Args args;
  if (const std::optional<int> stop = parseArgs(QCoreApplication::arguments(), args)) return *stop;
  return runImport(args);
}
