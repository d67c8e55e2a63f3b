#include "ui/file_dialogs.h"

#include <cstring>
#include <filesystem>

#include "model/path.h"
#include "ui/document_file.h"
#include "ui/main_window.h"
#include "ui/settings_values.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

bool isFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The answer's folder goes to the next dialog.
void rememberFolderOf(const QString& chosen) {
  if (!chosen.isEmpty()) RememberFolder(PathDir(chosen.toStdString()));
}

}  // namespace

std::string SafeFileName(const std::string& text) {
  std::string name = text;
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || std::strchr("/\\:*?\"<>|", c)) c = '-';
  }
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  // "." and ".." name folders, not files.
  if (name.find_first_not_of('.') == std::string::npos) return "";
  return name;
}

std::string SuggestedFileName(const std::string& documentPath, const std::string& title,
                              const std::string& extension) {
  std::string stem;
  if (!documentPath.empty()) {
    stem = PathBase(documentPath);
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  } else {
    stem = SafeFileName(UntitledName(title));
  }
  if (stem.empty()) stem = "Untitled";
  return stem + extension;
}

std::string RememberedFolder() {
  auto settings = qsettings();
  const std::optional<QString> folder = settingsText(*settings, kLastFolderKey);
  if (!folder) return "";
  const std::string path = folder->toStdString();
  return isFolder(path) ? path : "";
}

void RememberFolder(const std::string& folder) {
  if (folder.empty()) return;
  auto settings = qsettings();
  settings->setValue(kLastFolderKey, QString::fromStdString(folder));
  settings->sync();
}

std::string MainWindow::dialogFolder() const {
  if (!file_.Path().empty()) {
    const std::string folder = PathDir(file_.Path());
    if (isFolder(folder)) return folder;
  }
  return RememberedFolder();
}

QString MainWindow::askOpenFile(const QString& caption, const QString& filter) {
  const QString chosen =
      prompts_.OpenFile(this, caption, filter, QString::fromStdString(dialogFolder()));
  rememberFolderOf(chosen);
  return chosen;
}

QStringList MainWindow::askOpenFiles(const QString& caption, const QString& filter) {
  const QStringList chosen =
      prompts_.OpenFiles(this, caption, filter, QString::fromStdString(dialogFolder()));
  if (!chosen.isEmpty()) rememberFolderOf(chosen.front());
  return chosen;
}

QString MainWindow::askFolder(const QString& caption) {
  const QString chosen = prompts_.OpenFolder(this, caption, QString::fromStdString(dialogFolder()));
  if (!chosen.isEmpty()) RememberFolder(CleanPath(chosen.toStdString()));
  return chosen;
}

std::optional<std::string> MainWindow::askSaveTarget(const QString& caption, const QString& filter,
                                                     const std::string& extension, bool offerName) {
  const auto& diagram = canvas_->Diagram();
  const std::string name =
      offerName ? SuggestedFileName(file_.Path(), diagram ? diagram->Title : "", extension) : "";
  const QString chosen = prompts_.SaveFile(
      this, caption, filter, QString::fromStdString(dialogFolder()), QString::fromStdString(name));
  if (chosen.isEmpty()) return std::nullopt;
  rememberFolderOf(chosen);
  const std::string typed = chosen.toStdString();
  const std::string target = withDefaultExtension(typed, extension);
  // The dialog asked about the name as typed; the file really written may be another one.
  if (target != typed && std::filesystem::exists(target)) {
    const QString question =
        QString::fromStdString(PathBase(target)) + " already exists.\nDo you want to replace it?";
    if (!prompts_.Confirm || !prompts_.Confirm(this, caption, question)) return std::nullopt;
  }
  return target;
}

}  // namespace ws::ui
