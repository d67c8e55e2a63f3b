#pragma once

// Where the file dialogs start and the name a save dialog offers. They start in the open
// document's folder, else in the folder the last one ended in (kept in "ui.ini" across runs); a
// save offers the document's file name, else its diagram's title.

#include <string>

namespace ws::ui {

// The settings key of the folder the last file dialog ended in.
inline constexpr char kLastFolderKey[] = "dialogs/lastFolder";

// `text` as a file name: characters no file system takes in a name become "-", and the
// surrounding blanks go. Empty when nothing usable is left.
std::string SafeFileName(const std::string& text);
// The name a save dialog offers for the document at `documentPath` (empty when never saved) with
// the diagram title `title`: the file's name, else the name it goes by untitled (UntitledName),
// with `extension` (".png") in place of its own.
std::string SuggestedFileName(const std::string& documentPath, const std::string& title,
                              const std::string& extension);

// The folder the last file dialog ended in; empty when none is kept or it is gone.
std::string RememberedFolder();
// The folder a file dialog ended in, for the next one.
void RememberFolder(const std::string& folder);

}  // namespace ws::ui
