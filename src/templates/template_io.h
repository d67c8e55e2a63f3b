#pragma once

#include <cstdint>
#include <string>

#include "model/error.h"
#include "templates/store.h"

namespace ws::templates {

// The largest template file imported: far above any real library, and small enough that its
// parsed form stays well within memory.
inline constexpr uint64_t kMaxTemplateFileBytes = 16 << 20;

// Stores the templates of a file holding an array of templates or a single one. A file above
// kMaxTemplateFileBytes is refused unread.
Status ImportTemplatesFromFile(Store& store, const std::string& path);
// Imports every *.json file (any letter case) below dir, in name order, depth first. Links to
// folders are not followed.
Status ImportTemplatesFromDir(Store& store, const std::string& dir);
// Writes every stored template as an indented array ("null" for an empty store).
Status ExportTemplatesToFile(Store& store, const std::string& path);

}  // namespace ws::templates
