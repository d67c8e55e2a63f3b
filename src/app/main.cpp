#include <QApplication>
#include <cstdio>

#include "app/app.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(ws::kAppName);
  QCoreApplication::setApplicationName(ws::kAppName);
  QCoreApplication::setApplicationVersion(ws::kAppVersion);

  auto window = ws::Run();
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().text().c_str());
    return 1;
  }
  app.exec();
  window->reset();  // the window goes before the application object
  return 0;
}
