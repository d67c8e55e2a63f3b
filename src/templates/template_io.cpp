#include "templates/template_io.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "model/fs.h"
#include "model/text.h"

namespace ws::templates {
namespace {

// A value is taken for a template only when it names at least one of these: a manifest or a
// diagram imported by mistake would otherwise become a blank template.
bool looksLikeTemplate(const json::Value& v) {
  if (!v.is_object()) return true;  // the reader reports what else it is
  for (const auto& [key, value] : v.items()) {
    if (value.is_null()) continue;
    if (json::EqualFold(key, "vendor") || json::EqualFold(key, "model") ||
        json::EqualFold(key, "ports")) {
      return true;
    }
  }
  return false;
}

Result<Template> decodeOne(const json::Value& v) {
  json::Reader r;
  Template t;
  ReadTemplate(r, v, t);
  if (!r.ok()) return Fail(r.error());
  if (!looksLikeTemplate(v)) return Fail("not a template: it has no vendor, model or ports");
  return t;
}

bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skipString(std::string_view s, size_t i) {
  for (++i; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] == '\\') ++i;
  }
  return i + 1;
}

size_t skipDigits(std::string_view s, size_t i) {
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i;
}

// Where the first JSON value of s ends. s must begin (after a byte-order mark and white
// space) with a value the JSON reader accepted, so only its extent is traced here.
size_t valueEnd(std::string_view s) {
  size_t i = s.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < s.size() && isJSONSpace(s[i])) ++i;
  if (i == s.size()) return i;
  switch (s[i]) {
    case '"':
      return skipString(s, i);
    case 't':
    case 'n':
      return i + 4;
    case 'f':
      return i + 5;
    case '{':
    case '[': {
      int depth = 0;
      for (; i < s.size(); ++i) {
        if (s[i] == '"') {
          i = skipString(s, i) - 1;
        } else if (s[i] == '{' || s[i] == '[') {
          ++depth;
        } else if ((s[i] == '}' || s[i] == ']') && --depth == 0) {
          return i + 1;
        }
      }
      return i;
    }
    default:  // a number: -?int(.digits)?([eE][+-]?digits)?
      if (s[i] == '-') ++i;
      i = skipDigits(s, i);
      if (i < s.size() && s[i] == '.') i = skipDigits(s, i + 1);
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        i = skipDigits(s, i);
      }
      return i;
  }
}

// The JSON reader stops after the first value; a file with more in it is no template file
// (two files pasted together, an editor's leftovers) and importing half of it would hide that.
Status onlySpaceAfterValue(std::string_view text) {
  const size_t end = std::min(valueEnd(text), text.size());
  for (size_t i = end; i < text.size(); ++i) {
    if (!isJSONSpace(text[i])) {
      return Fail("json: text after the value at offset " + std::to_string(i));
    }
  }
  return {};
}

Result<std::vector<std::optional<Template>>> decodeFile(const std::string& text) {
  auto v = json::ParseFirst(text);
  if (!v) return Fail(Error::Wrap("invalid template json: ", v.error()));
  if (auto s = onlySpaceAfterValue(text); !s) {
    return Fail(Error::Wrap("invalid template json: ", s.error()));
  }
  std::vector<std::optional<Template>> list;
  if (v->is_null()) return list;
  if (!v->is_array()) {
    auto single = decodeOne(*v);
    if (!single) return Fail(Error::Wrap("invalid template json: ", single.error()));
    list.emplace_back(std::move(*single));
    return list;
  }
  // Elements are counted from 1, as people count them when they go looking.
  for (size_t i = 0; i < v->size(); ++i) {
    const json::Value& element = (*v)[i];
    if (element.is_null()) {
      list.emplace_back();  // refused as a nil template when stored
      continue;
    }
    auto t = decodeOne(element);
    if (!t) {
      return Fail(
          Error::Wrap("invalid template json: element " + std::to_string(i + 1) + ": ", t.error()));
    }
    list.emplace_back(std::move(*t));
  }
  return list;
}

}  // namespace

Status ImportTemplatesFromFile(Store& store, const std::string& path) {
  auto text = ReadWholeFile(path, kMaxTemplateFileBytes);
  if (!text) return Fail(text.error());
  auto list = decodeFile(*text);
  if (!list) return Fail(list.error());
  // Everything is checked before anything is stored, so a file imports whole or not at all.
  std::vector<const Template*> templates;
  for (const auto& t : *list) {
    if (!t) return Fail("templates: nil template");
    if (TrimSpace(t->ID).empty()) return Fail("templates: template without id");
    templates.push_back(&*t);
  }
  return store.UpsertAll(templates);
}

Status ImportTemplatesFromDir(Store& store, const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return Fail(SysError("lstat", dir, errno));
  if (!S_ISDIR(st.st_mode)) return Fail(SysError("open", dir, ENOTDIR));
  return WalkFolder(
      dir, [](const std::string&) { return true; },
      [&store](const FolderEntry& entry) -> Status {
        if (!AsciiLower(entry.Relative).ends_with(".json")) return {};
        return ImportTemplatesFromFile(store, entry.Path);
      });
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
  return WriteFileAtomically(path, 0644, *bytes);
}

}  // namespace ws::templates
