#include <QApplication>
#include <cstdio>

#include "app/app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(ws::kAppName);
  QCoreApplication::setApplicationName(ws::kAppName);
  QCoreApplication::setApplicationVersion(ws::kAppVersion);

  if (auto status = ws::Run(); !status) {
    std::fprintf(stderr, "%s\n", status.error().text().c_str());
    return 1;
  }
  app.exec();
  return 0;
}
