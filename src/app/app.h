#pragma once

#include <memory>
#include <string>

#include "model/error.h"
#include "model/fs.h"

namespace ws {

namespace ui {
class MainWindow;
}

inline constexpr const char* kAppName = "Wirescape";
inline constexpr const char* kAppVersion = "0.1.0";

// The per-user folder "Wirescape", created when missing.
Result<std::string> PrepareConfigDir();

// Prepares the per-user state and creates and shows the main window, which keeps the template
// store open. The caller keeps the window until the event loop ends. Needs a QApplication.
Result<std::unique_ptr<ui::MainWindow>> Run();

}  // namespace ws
