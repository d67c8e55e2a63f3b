#include "model/fs.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "model/path.h"

namespace ws {

std::string SysError(const std::string& op, const std::string& path, int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return op + " " + path + ": " + text;
}

Status MakeDirAll(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Fail(SysError("mkdir", dir, ENOTDIR));
  }
  const std::string parent = PathDir(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (auto s = MakeDirAll(parent); !s) return s;
  }
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return Fail(SysError("mkdir", dir, errno));
  return {};
}

}  // namespace ws
