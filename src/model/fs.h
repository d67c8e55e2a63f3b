#pragma once

#include <string>

#include "model/error.h"

namespace ws {

// A system error in the usual form: "open /a/b: permission denied".
std::string SysError(const std::string& op, const std::string& path, int err);

// Creates dir and any missing parents with mode 0755; an existing directory is fine.
Status MakeDirAll(const std::string& dir);

}  // namespace ws
