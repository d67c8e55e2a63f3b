#include <sqlite3.h>

#include "model/fs.h"
#include "model/path.h"
#include "templates/store.h"

namespace ws::templates {
namespace {

const char kSchema[] = R"(
CREATE TABLE IF NOT EXISTS schema_migrations (
	version INTEGER PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS templates (
	id TEXT PRIMARY KEY,
	vendor TEXT NOT NULL,
	model TEXT NOT NULL,
	category TEXT NOT NULL,
	json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS settings (
	key TEXT PRIMARY KEY,
	value TEXT NOT NULL
);)";

const char kBegin[] = "BEGIN IMMEDIATE";
const char kCommit[] = "COMMIT";
const char kRollback[] = "ROLLBACK";
const char kInsertVersion[] = "INSERT OR IGNORE INTO schema_migrations (version) VALUES (1);";
const char kCount[] = "SELECT COUNT(1) FROM templates";
const char kList[] = "SELECT json FROM templates ORDER BY vendor, model";
const char kGet[] = "SELECT json FROM templates WHERE id = ?";
const char kSearch[] =
    "SELECT json FROM templates WHERE instr(lower(vendor), lower(?1)) > 0 OR "
    "instr(lower(model), lower(?1)) > 0 OR instr(lower(id), lower(?1)) > 0 ORDER BY vendor, model";
const char kUpsert[] =
    "INSERT INTO templates (id, vendor, model, category, json)\n\t\t "
    "VALUES (?, ?, ?, ?, ?)\n\t\t "
    "ON CONFLICT(id) DO UPDATE SET vendor=excluded.vendor, model=excluded.model, "
    "category=excluded.category, json=excluded.json";

// Waits this long for another running instance to release the database.
constexpr int kBusyTimeoutMs = 5000;

// A prepared statement that is finalised on every way out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK; }
  sqlite3_stmt* get() const { return stmt_; }
  void bindText(int index, const std::string& s) {
    if (rc_ == SQLITE_OK)
      rc_ = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

Error dbError(sqlite3* db) { return Error(sqlite3_errmsg(db)); }

std::string columnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : "";
}

}  // namespace

Result<std::shared_ptr<SQLiteStore>> OpenSQLite(const std::string& path) {
  if (auto s = MakeDirAll(PathDir(path)); !s) return Fail(s.error());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    Error e("templates: open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return Fail(e);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  auto store = std::make_shared<SQLiteStore>(db);
  if (auto s = store->migrate(); !s) {
    // Naming the file tells the user which database is damaged; it is left as it was.
    Error e = Error::Wrap("templates: open " + path + ": ", s.error());
    store->Close();
    return Fail(e);
  }
  return store;
}

Result<std::shared_ptr<SQLiteStore>> OpenSQLiteReadOnly(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    Error e("templates: open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_close(db);
    return Fail(e);
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return std::make_shared<SQLiteStore>(db);
}

SQLiteStore::~SQLiteStore() { Close(); }

Status SQLiteStore::Close() {
  if (!db) return {};
  const int rc = sqlite3_close(db);
  if (rc != SQLITE_OK) return Fail(sqlite3_errstr(rc));
  db = nullptr;
  return {};
}

Status SQLiteStore::migrate() {
  for (const char* sql : {kSchema, kInsertVersion}) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(dbError(db));
  }
  return {};
}

Status SQLiteStore::EnsureDefaults() {
  sqlite3_int64 stored = 0;
  {
    // The count's statement must be finished before importing: a read left open would turn
    // every insert into a lock upgrade that fails at once while another instance writes.
    Statement count(db, kCount);
    if (!count.ok() || sqlite3_step(count.get()) != SQLITE_ROW) return Fail(dbError(db));
    stored = sqlite3_column_int64(count.get(), 0);
  }
  if (stored > 0) return {};
  return importDefaults();
}

Status SQLiteStore::importDefaults() {
  auto defaults = loadDefaultTemplates();
  if (!defaults) return Fail(defaults.error());
  for (const Template& t : *defaults) {
    if (auto s = Upsert(&t); !s) return s;
  }
  return {};
}

Result<std::vector<Template>> SQLiteStore::queryTemplates(const char* sql,
                                                          const std::string* param) {
  Statement stmt(db, sql);
  if (param) stmt.bindText(1, *param);
  if (!stmt.ok()) return Fail(dbError(db));
  std::vector<Template> out;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    auto t = DecodeTemplate(columnText(stmt.get(), 0));
    if (!t) return Fail(t.error());
    out.push_back(std::move(*t));
  }
  if (rc != SQLITE_DONE) return Fail(dbError(db));
  return out;
}

Result<std::vector<Template>> SQLiteStore::List() { return queryTemplates(kList, nullptr); }

Result<std::vector<Template>> SQLiteStore::Search(const std::string& query) {
  return queryTemplates(kSearch, &query);
}

Result<Template> SQLiteStore::Get(const std::string& id) {
  Statement stmt(db, kGet);
  stmt.bindText(1, id);
  if (!stmt.ok()) return Fail(dbError(db));
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) return Fail("sql: no rows in result set");
  if (rc != SQLITE_ROW) return Fail(dbError(db));
  return DecodeTemplate(columnText(stmt.get(), 0));
}

Status SQLiteStore::Upsert(const Template* t) {
  if (!t) return Fail("templates: nil template");
  auto encoded = EncodeTemplate(*t, false);
  if (!encoded) return Fail(encoded.error());
  Statement stmt(db, kUpsert);
  for (const auto& [index, text] : {std::pair<int, const std::string*>{1, &t->ID},
                                    {2, &t->Vendor},
                                    {3, &t->Model},
                                    {4, &t->Category},
                                    {5, &*encoded}}) {
    stmt.bindText(index, *text);
  }
  if (!stmt.ok() || sqlite3_step(stmt.get()) != SQLITE_DONE) {
    return Fail(Error::Wrap("templates: upsert: ", dbError(db)));
  }
  return {};
}

Status Store::UpsertAll(const std::vector<const Template*>& list) {
  for (const Template* t : list) {
    if (!t) return Fail("templates: nil template");
  }
  for (const Template* t : list) {
    if (auto s = Upsert(t); !s) return s;
  }
  return {};
}

Status SQLiteStore::UpsertAll(const std::vector<const Template*>& list) {
  // Immediate: the write lock is taken (waiting for another instance) before the first row, so
  // no insert can fail later on a lock upgrade.
  if (sqlite3_exec(db, kBegin, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail(Error::Wrap("templates: upsert: ", dbError(db)));
  }
  Status s;
  for (const Template* t : list) {
    if (s = Upsert(t); !s) break;
  }
  if (s && sqlite3_exec(db, kCommit, nullptr, nullptr, nullptr) != SQLITE_OK) {
    s = Fail(Error::Wrap("templates: upsert: ", dbError(db)));
  }
  // A failed statement or commit can end the transaction itself; roll back only what is open.
  if (!s && !sqlite3_get_autocommit(db)) sqlite3_exec(db, kRollback, nullptr, nullptr, nullptr);
  return s;
}

}  // namespace ws::templates
