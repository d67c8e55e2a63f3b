#include "assets/icons.h"

#include <QFile>

#include "model/path.h"
#include "model/text.h"

// The icon set is a resource of a static library: register it before first use.
static void initDeviceIcons() { Q_INIT_RESOURCE(device_icons); }

namespace ws {

Result<std::string> ReadIcon(std::string_view raw) {
  static const bool registered = (initDeviceIcons(), true);
  (void)registered;
  const std::string_view path = TrimSpace(raw);
  if (path.empty()) return Fail("assets: empty icon path");
  // Both forms are normalised before the folder check: the resource system resolves ".." itself,
  // so "device_icons/../x" unchecked would read another resource of the program.
  const std::string full = CleanPath(
      path.starts_with("device_icons/") ? std::string(path) : "device_icons/" + std::string(path));
  QFile file(QString::fromStdString(":/" + full));
  if (!full.starts_with("device_icons/") || !file.open(QIODevice::ReadOnly)) {
    return Fail("open " + full + ": file does not exist");
  }
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace ws
