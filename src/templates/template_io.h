#pragma once

#include <string>

#include "model/error.h"
#include "templates/store.h"

namespace ws::templates {

// Stores the templates of a file holding an array of templates or a single one.
Status ImportTemplatesFromFile(Store& store, const std::string& path);
// Imports every *.json file (any letter case) below dir, in name order, depth first. Links to
// folders are not followed.
Status ImportTemplatesFromDir(Store& store, const std::string& dir);
// Writes every stored template as an indented array ("null" for an empty store).
Status ExportTemplatesToFile(Store& store, const std::string& path);

}  // namespace ws::templates
