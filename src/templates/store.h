#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/error.h"
#include "templates/template.h"

struct sqlite3;

namespace ws::templates {

// The user's device templates. Every read returns new records owned by the caller.
class Store {
 public:
  virtual ~Store() = default;
  virtual Status Close() = 0;
  virtual Status EnsureDefaults() = 0;
  virtual Result<Template> Get(const std::string& id) = 0;
  virtual Result<std::vector<Template>> List() = 0;
  virtual Result<std::vector<Template>> Search(const std::string& query) = 0;
  // A null template fails with "templates: nil template".
  virtual Status Upsert(const Template* t) = 0;
  // Stores the templates in order, all or none: the first failure is returned and whatever
  // was stored before it is undone. This default cannot undo, so it stores nothing unless
  // every template is there; a store that can undo writes overrides it.
  virtual Status UpsertAll(const std::vector<const Template*>& list);
};

class SQLiteStore : public Store {
 public:
  explicit SQLiteStore(sqlite3* db) : db(db) {}
  ~SQLiteStore() override;
  SQLiteStore(const SQLiteStore&) = delete;
  SQLiteStore& operator=(const SQLiteStore&) = delete;

  Status Close() override;
  Status EnsureDefaults() override;
  Result<Template> Get(const std::string& id) override;
  Result<std::vector<Template>> List() override;
  // Templates whose vendor, model or id contains the query, ignoring letter case.
  Result<std::vector<Template>> Search(const std::string& query) override;
  Status Upsert(const Template* t) override;
  // One transaction: a failure rolls back every row of the list.
  Status UpsertAll(const std::vector<const Template*>& list) override;

  Status migrate();
  Status importDefaults();

 private:
  Result<std::vector<Template>> queryTemplates(const char* sql, const std::string* param);

  sqlite3* db;
};

// Opens (creating when missing) the template database at path.
Result<std::shared_ptr<SQLiteStore>> OpenSQLite(const std::string& path);
// Opens an existing template database only to read it: nothing is created or written, not even
// its schema.
Result<std::shared_ptr<SQLiteStore>> OpenSQLiteReadOnly(const std::string& path);

}  // namespace ws::templates
