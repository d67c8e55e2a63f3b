#include <QApplication>
#include <cstdio>

#include "app/app.h"
#ifdef WIRESCAPE_TEST_HOOKS
#include "app/test_hooks.h"
#endif
#include "ui/main_window.h"

int main(int argc, char** argv) {
  // Answered before the QApplication exists: they must work where no display is available.
  if (auto text = ws::InformationRequest(argc, argv)) {
    std::fputs(text->c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);  // removes the options Qt understands from argv
  QCoreApplication::setOrganizationName(ws::kAppName);
  QCoreApplication::setApplicationName(ws::kAppName);
  QCoreApplication::setApplicationVersion(ws::kAppVersion);

  auto window = ws::Run();
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().text().c_str());
    return 1;
  }
  const ws::CommandLine line = ws::ParseCommandLine(argc, argv);
  if (line.Notice) std::fprintf(stderr, "%s\n", line.Notice->c_str());
  // A document that fails to open has been reported in the window; the editor stays open.
  (void)ws::OpenFromCommandLine(**window, line);
#ifdef WIRESCAPE_TEST_HOOKS
  ws::InstallTestHooks(**window);
#endif
  app.exec();
  window->reset();  // the window goes before the application object
  return 0;
}
