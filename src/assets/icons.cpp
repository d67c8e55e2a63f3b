#include "assets/icons.h"

#include <QFile>

#include "model/path.h"

// The icon set is a resource of a static library: register it before first use.
static void initDeviceIcons() { Q_INIT_RESOURCE(device_icons); }

namespace ws {
namespace {

std::string_view trimSpace(std::string_view s) {
  const char* ws = " \t\n\r\v\f";
  const size_t first = s.find_first_not_of(ws);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

}  // namespace

Result<std::string> ReadIcon(std::string_view raw) {
  static const bool registered = (initDeviceIcons(), true);
  (void)registered;
  const std::string_view path = trimSpace(raw);
  if (path.empty()) return Fail("assets: empty icon path");
  const std::string full = path.starts_with("device_icons/")
                               ? std::string(path)
                               : CleanPath("device_icons/" + std::string(path));
  // Only names inside the icon folder resolve; ".." cannot climb out into other resources.
  QFile file(QString::fromStdString(":/" + full));
  if (!full.starts_with("device_icons/") || !file.open(QIODevice::ReadOnly)) {
    return Fail("open " + full + ": file does not exist");
  }
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace ws
