#pragma once

#include <string>

#include "model/error.h"

namespace ws {

inline constexpr const char* kAppName = "Wirescape";
inline constexpr const char* kAppVersion = "0.1.0";

// The user's configuration directory: $XDG_CONFIG_HOME, else $HOME/.config
// (~/Library/Application Support on macOS).
Result<std::string> UserConfigDir();

// The per-user folder "Wirescape", created when missing.
Result<std::string> PrepareConfigDir();

// Prepares the per-user state and creates and shows the main window. Needs a QApplication.
Status Run();

}  // namespace ws
