#pragma once

#include <string>

#include "model/error.h"

namespace ws {

// A system error in the usual form: "open /a/b: permission denied".
std::string SysError(const std::string& op, const std::string& path, int err);

// The user's configuration directory: $XDG_CONFIG_HOME, else $HOME/.config
// (~/Library/Application Support on macOS).
Result<std::string> UserConfigDir();

// Creates dir and any missing parents with mode 0755; an existing directory is fine.
Status MakeDirAll(const std::string& dir);

}  // namespace ws
