// Template files from other installations and from NetBox's device-type library. An import
// stores all of a file or nothing, and what the store exports imports again unchanged.

#include <algorithm>
#include <string_view>

#include "fuzz_targets.h"
#include "support.h"
#include "templates/netbox_import.h"
#include "templates/store.h"
#include "templates/template_io.h"

namespace ws::fuzz {
namespace {

constexpr std::string_view kTarget = "templates";

// Every stored template, in store order, as the store writes it.
Result<std::string> storedTemplates(templates::Store& store) {
  auto list = store.List();
  if (!list) return Fail(list.error());
  std::string out;
  for (const templates::Template& t : *list) {
    auto text = templates::EncodeTemplate(t, false);
    if (!text) return Fail(text.error());
    out += *text;
    out += '\n';
  }
  return out;
}

std::shared_ptr<templates::SQLiteStore> openStore() {
  auto store = templates::OpenSQLite(":memory:");
  if (!store) {
    Report(kTarget, "an in-memory template store cannot be opened: " + store.error().text());
    return nullptr;
  }
  return *store;
}

// The file import, then export -> import into a fresh store: both stores must hold the same.
void importFile(const uint8_t* data, size_t size) {
  const std::string input = WriteScratch("input.json", data, size);
  if (input.empty()) return;
  auto store = openStore();
  if (!store) return;
  if (auto s = templates::ImportTemplatesFromFile(*store, input); !s) {
    Note(kTarget, "import refused: " + s.error().text());
    // All or nothing: a refused file leaves the store empty.
    auto left = store->List();
    if (left && !left->empty()) {
      Report(kTarget, "a refused import stored " + std::to_string(left->size()) +
                          " templates: " + s.error().text());
    }
    return;
  }
  const auto stored = storedTemplates(*store);
  if (!stored) return;  // a value the store's encoding refuses (a non-finite real)
  Note(kTarget, "imported " + std::to_string(std::count(stored->begin(), stored->end(), '\n')) +
                    " templates");

  const std::string exported = ScratchDir() + "/exported.json";
  if (auto s = templates::ExportTemplatesToFile(*store, exported); !s) {
    Report(kTarget, "the imported templates cannot be exported: " + s.error().text());
    return;
  }
  auto again = openStore();
  if (!again) return;
  if (auto s = templates::ImportTemplatesFromFile(*again, exported); !s) {
    Report(kTarget, "an exported template file cannot be imported: " + s.error().text());
    return;
  }
  const auto restored = storedTemplates(*again);
  if (!restored || *restored != *stored) {
    Report(kTarget, "export and import changed the templates: " +
                        (restored ? FirstDifference(*stored, *restored) : restored.error().text()));
  }
}

// The NetBox mapping of the same bytes as YAML; a template it makes must survive the store.
void mapDeviceType(const uint8_t* data, size_t size) {
  auto t =
      templates::DeviceTypeTemplate(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!t) {
    Note(kTarget, "not a device type: " + t.error().text());
    return;
  }
  Note(kTarget, "device type mapped to " + t->ID);
  auto store = openStore();
  if (!store) return;
  if (auto s = store->Upsert(&*t); !s) {
    Report(kTarget, "a mapped device type cannot be stored: " + s.error().text());
    return;
  }
  auto read = store->Get(t->ID);
  const auto want = templates::EncodeTemplate(*t, false);
  const auto got = read ? templates::EncodeTemplate(*read, false) : Result<std::string>();
  if (!read || !want || !got || *want != *got) {
    Report(kTarget, "a mapped device type reads back differently: " +
                        (read && want && got ? FirstDifference(*want, *got) : "unreadable"));
  }
}

}  // namespace

int FuzzTemplates(const uint8_t* data, size_t size) {
  importFile(data, size);
  mapDeviceType(data, size);
  return 0;
}

}  // namespace ws::fuzz
