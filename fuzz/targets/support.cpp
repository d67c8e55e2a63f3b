/*
 * Reports findings and notes, keeps the scratch folder, starts Qt and prepares encoded texts for
 * comparison. Process-wide state sits in function-local statics, set up on first use and shared by
 * later inputs, so a scratch file written again under the same name replaces the previous one. A
 * finding goes to the installed handler or, when there is none, to standard error followed by an
 * abort.
 */
#include "support.h"

#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "fuzz_targets.h"

namespace ws::fuzz {
namespace {

FindingHandler& handler() {
  static FindingHandler installed;
  return installed;
}

void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(ScratchDir(), ec);
}

// A fuzzing run feeds thousands of inputs a second; the toolkit's notices about fonts and
// window-system features of the offscreen platform would bury libFuzzer's own output.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "qt: %s\n", text.toLocal8Bit().constData());
  }
}

}  // namespace

FindingHandler SetFindingHandler(FindingHandler h) {
  return std::exchange(handler(), std::move(h));
}

void Report(std::string_view target, std::string_view what) {
  if (handler()) {
    handler()(target, what);
    // With a handler installed, control returns to the target, which must itself stop or carry on
    // after a finding.
    return;
  }
  std::fprintf(stderr, "fuzz finding in %.*s: %.*s\n", int(target.size()), target.data(),
               int(what.size()), what.data());
  std::abort();
}

void Note(std::string_view target, std::string_view what) {
  static const bool verbose = !qEnvironmentVariableIsEmpty("WIRESCAPE_FUZZ_VERBOSE");
  if (verbose) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(target.size()), target.data(), int(what.size()),
                 what.data());
  }
}

const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wirescape-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::perror("wirescape-fuzz: mkdtemp");
      std::abort();
    }
    return tmpl;
  }();
  // Registered after dir is constructed, so at exit removeScratch runs before dir is destroyed and
  // can still read the path.
  static const bool cleanup = [] { return std::atexit(removeScratch) == 0; }();
  (void)cleanup;
  return dir;
}

std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = ScratchDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose comes first so the file is closed even after a short write; it also reports buffered
  // bytes that failed to reach the file.
  if (std::fclose(f) != 0 || !written) return {};
  return path;
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietMessages);
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "wirescape-fuzz";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends, like the application of the program itself.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Drops only the minus sign, and only outside strings: [-0,-0.5,"-0"] becomes [0,-0.5,"-0"].
std::string WithoutNegativeZero(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        out += c;
        // Copies the escaped character unexamined, so \" does not end the string.
        if (++i < json.size()) out += json[i];
        continue;
      }
      inString = c != '"';
    } else if (c == '"') {
      inString = true;
    } else if (c == '-' && i + 1 < json.size() && json[i + 1] == '0' &&
               (i + 2 == json.size() ||
                std::string_view(",]} \n\r\t").find(json[i + 2]) != std::string_view::npos)) {
      continue;  // the 0 follows
    }
    out += c;
  }
  return out;
}

std::string FirstDifference(std::string_view a, std::string_view b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // Starts up to 40 bytes before the difference without wrapping below zero: a difference at byte
  // 100 shows bytes 60 to 139.
  const size_t from = i < 40 ? 0 : i - 40;
  auto around = [&](std::string_view s) {
    return from < s.size() ? std::string(s.substr(from, 80)) : std::string();
  };
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(i) + ": \"" + around(a) + "\" vs \"" +
         around(b) + "\"";
}

}  // namespace ws::fuzz
