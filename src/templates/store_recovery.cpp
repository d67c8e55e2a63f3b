#include "templates/store_recovery.h"

#include <sys/stat.h>

#include <QLockFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "model/fs.h"
#include "templates/sqlite_statement.h"

namespace ws::templates {
namespace {

const char kRowsFrom[] = "SELECT rowid, json FROM templates WHERE rowid >= ?1 ORDER BY rowid";
const char kLastRow[] = "SELECT rowid FROM templates ORDER BY rowid DESC LIMIT 1";

// How long an instance waits for another one that is setting the same damaged store aside.
constexpr int kRecoveryLockWaitMs = 20000;
// When the end of a damaged table cannot be read, rows are looked for this far past the last
// one that could.
constexpr sqlite3_int64 kRowidsTriedPastDamage = 10000;
constexpr sqlite3_int64 kMaxRowid = std::numeric_limits<sqlite3_int64>::max();

// The highest rowid of the table, when the end of the table can be read.
std::optional<sqlite3_int64> lastRowid(sqlite3* db) {
  Statement stmt(db, kLastRow);
  if (!stmt.ok() || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(stmt.get(), 0);
}

// Where the passes stop: the table's last row or, when that cannot be read, a good way past the
// last row that could.
sqlite3_int64 passesEnd(std::optional<sqlite3_int64> last, sqlite3_int64 lastRead) {
  if (last) return *last;
  if (lastRead > kMaxRowid - kRowidsTriedPastDamage) return kMaxRowid;
  return lastRead + kRowidsTriedPastDamage;
}

// Reads the table in rowid order. A row that cannot be read ends a pass; the next pass starts
// one rowid further, so the rows of a damaged page are passed over one by one until a readable
// row is reached. The program's rows have rowids from 1 up.
std::vector<Template> readRows(sqlite3* db) {
  std::vector<Template> found;
  Statement rows(db, kRowsFrom);
  if (!rows.ok()) return found;
  const std::optional<sqlite3_int64> last = lastRowid(db);
  sqlite3_int64 next = 1, lastRead = 0;
  for (;;) {
    sqlite3_reset(rows.get());
    sqlite3_bind_int64(rows.get(), 1, next);
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
      const sqlite3_int64 rowid = sqlite3_column_int64(rows.get(), 0);
      if (rowid < next) break;  // out of order: the page is damaged
      lastRead = rowid;
      if (auto t = DecodeTemplate(columnText(rows.get(), 1))) found.push_back(std::move(*t));
      if (rowid == kMaxRowid) return found;
      next = rowid + 1;
    }
    if (rc == SQLITE_DONE) break;
    if (next >= passesEnd(last, lastRead)) break;
    ++next;
  }
  return found;
}

// The first free name of the form DamagedCopyPath: two damages within a second keep both copies.
std::string freeDamagedPath(const std::string& path) {
  const std::string base = DamagedCopyPath(path, Time::NowUTC());
  std::string candidate = base;
  struct stat info {};
  for (int n = 2; lstat(candidate.c_str(), &info) == 0; ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

// Moves the file and the journal SQLite may have left beside it: a journal left behind would be
// played back into the new store.
Status moveAside(const std::string& path, const std::string& aside) {
  if (std::rename(path.c_str(), aside.c_str()) != 0) return Fail(SysError("rename", path, errno));
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    const std::string from = path + companion;
    if (std::rename(from.c_str(), (aside + companion).c_str()) != 0 && errno != ENOENT) {
      return Fail(SysError("rename", from, errno));
    }
  }
  return {};
}

Result<OpenedTemplateStore> setAside(const std::string& path, const Error& cause) {
  const std::string aside = freeDamagedPath(path);
  if (auto s = moveAside(path, aside); !s) {
    return Fail(cause.text() + "; cannot set it aside: " + s.error().text());
  }
  auto fresh = OpenSQLite(path);
  if (!fresh) return Fail(fresh.error());
  auto builtIn = loadDefaultTemplates();
  if (!builtIn) return Fail(builtIn.error());
  std::vector<Template> own = OwnTemplates(ReadableTemplates(aside), *builtIn);
  std::vector<const Template*> rows;
  for (const auto* list : {&*builtIn, &own}) {
    for (const Template& t : *list) rows.push_back(&t);
  }
  if (auto s = (*fresh)->UpsertAll(rows); !s) return Fail(s.error());
  return OpenedTemplateStore{*fresh, SetAsideStore{aside, cause.text(), own.size()}};
}

}  // namespace

std::string DamagedCopyPath(const std::string& path, const Time& at) {
  Time whole = at.UTC();
  whole.nanos = 0;
  std::string stamp;
  for (char c : whole.FormatRFC3339()) {
    if (c != '-' && c != ':') stamp += c;
  }
  return path + ".damaged-" + stamp;
}

std::vector<Template> ReadableTemplates(const std::string& path) {
  sqlite3* db = nullptr;
  std::vector<Template> found;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // Lets SQLite read a file shorter than its header says, as far as it goes; the connection
    // is read-only, so nothing is written.
    sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    found = readRows(db);
  }
  sqlite3_close(db);
  return found;
}

std::vector<Template> OwnTemplates(std::vector<Template> found,
                                   const std::vector<Template>& builtIn) {
  std::map<std::string, std::string> shipped;
  for (const Template& t : builtIn) {
    if (auto text = EncodeTemplate(t, false)) shipped[t.ID] = *text;
  }
  std::vector<Template> own;
  std::set<std::string> seen;
  for (Template& t : found) {
    // A damaged table may show a row twice; the first one counts.
    if (!seen.insert(t.ID).second) continue;
    const auto it = shipped.find(t.ID);
    if (it != shipped.end() && EncodeTemplate(t, false) == it->second) continue;
    own.push_back(std::move(t));
  }
  return own;
}

Result<OpenedTemplateStore> OpenTemplateStore(const std::string& path) {
  auto opened = OpenSQLiteChecked(path);
  if (!opened) {
    // Two instances may find the damage at once: one sets it aside while the other waits here,
    // then finds the new store and opens it as it is. Any failure waits, not only damage: an
    // open that meets the store while the other is moving it and making the new one fails
    // otherwise.
    QLockFile lock(QString::fromStdString(path + ".lock"));
    if (!lock.tryLock(kRecoveryLockWaitMs)) return Fail(opened.error().Cause);
    opened = OpenSQLiteChecked(path);
    if (!opened && opened.error().Damaged) return setAside(path, opened.error().Cause);
  }
  if (!opened) return Fail(opened.error().Cause);
  if (auto s = (*opened)->EnsureDefaults(); !s) return Fail(s.error());
  return OpenedTemplateStore{*opened, std::nullopt};
}

}  // namespace ws::templates
