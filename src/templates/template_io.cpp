#include "templates/template_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "model/fs.h"

namespace ws::templates {
namespace {

Result<std::string> readFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(SysError("open", path, errno));
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return Fail(SysError("read", path, err));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return data;
}

// An array of templates, where null elements stay empty; nullopt when the value is no array
// or any element fails to decode.
std::optional<std::vector<std::optional<Template>>> decodeArray(const json::Value& v) {
  std::vector<std::optional<Template>> out;
  if (v.is_null()) return out;
  if (!v.is_array()) return std::nullopt;
  for (const json::Value& e : v) {
    if (e.is_null()) {
      out.emplace_back();
      continue;
    }
    json::Reader r;
    Template t;
    ReadTemplate(r, e, t);
    if (!r.ok()) return std::nullopt;
    out.emplace_back(std::move(t));
  }
  return out;
}

Result<std::vector<std::optional<Template>>> decodeFile(const std::string& text) {
  auto v = json::ParseFirst(text);
  if (!v) return Fail(Error::Wrap("invalid template json: ", v.error()));
  if (auto list = decodeArray(*v)) return *list;
  json::Reader r;
  Template single;
  ReadTemplate(r, *v, single);
  if (!r.ok()) return Fail(Error::Wrap("invalid template json: ", r.error()));
  return std::vector<std::optional<Template>>{std::move(single)};
}

Status walk(Store& store, const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return Fail(SysError("open", dir, errno));
  std::vector<std::string> names;
  errno = 0;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int err = errno;
  closedir(d);
  if (err != 0) return Fail(SysError("readdirent", dir, err));
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return Fail(SysError("lstat", path, errno));
    if (S_ISDIR(st.st_mode)) {
      if (auto s = walk(store, path); !s) return s;
      continue;
    }
    // A link to a folder is skipped like a folder, never walked into.
    struct stat target {};
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
      continue;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!lower.ends_with(".json")) continue;
    if (auto s = ImportTemplatesFromFile(store, path); !s) return s;
  }
  return {};
}

}  // namespace

Status ImportTemplatesFromFile(Store& store, const std::string& path) {
  auto text = readFile(path);
  if (!text) return Fail(text.error());
  auto list = decodeFile(*text);
  if (!list) return Fail(list.error());
  for (const auto& t : *list) {
    if (auto s = store.Upsert(t ? &*t : nullptr); !s) return s;
  }
  return {};
}

Status ImportTemplatesFromDir(Store& store, const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return Fail(SysError("lstat", dir, errno));
  if (!S_ISDIR(st.st_mode)) return Fail(SysError("open", dir, ENOTDIR));
  return walk(store, dir);
}

Status ExportTemplatesToFile(Store& store, const std::string& path) {
  auto list = store.List();
  if (!list) return Fail(list.error());
  json::Writer w(true);
  if (list->empty()) {
    w.Null();
  } else {
    w.BeginArray();
    for (const Template& t : *list) WriteTemplate(w, t);
    w.EndArray();
  }
  auto bytes = w.Finish();
  if (!bytes) return Fail(bytes.error());

  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(SysError("open", path, errno));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = write(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return Fail(SysError("write", path, err));
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) return Fail(SysError("close", path, errno));
  return {};
}

}  // namespace ws::templates
