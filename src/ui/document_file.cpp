#include "ui/document_file.h"

#include "model/fs.h"
#include "model/path.h"

namespace ws::ui {

std::string UntitledName(const std::string& diagramTitle) {
  if (diagramTitle.find_first_not_of(" \t") == std::string::npos ||
      diagramTitle == "Untitled Diagram")
    return "Untitled";
  return diagramTitle;
}

void DocumentFile::SetFile(std::string path, std::shared_ptr<ws::Document> document) {
  path_ = std::move(path);
  document_ = std::move(document);
  CheckReadOnly();
}

bool DocumentFile::CheckReadOnly() {
  readOnly_ = !path_.empty() && !CheckWritable(path_);
  return readOnly_;
}

bool DocumentFile::SetModified(bool modified) {
  const bool was = Dirty();
  modified_ = modified;
  return Dirty() != was;
}

void DocumentFile::MarkClean() {
  modified_ = false;
  recovered_ = false;
}

void DocumentFile::MarkRecovered() { recovered_ = true; }

std::shared_ptr<ws::Document> DocumentFile::ForSave(
    const std::shared_ptr<ws::Diagram>& diagram) const {
  std::shared_ptr<ws::Document> doc = document_ ? document_ : factory_.New(diagram);
  doc->Diagram = diagram;
  doc->Manifest.FormatVersion = kFormatVersion;
  doc->Manifest.AppVersion = factory_.AppVersion;
  return doc;
}

QString DocumentFile::WindowTitle(const std::string& diagramTitle) const {
  const std::string name = path_.empty() ? UntitledName(diagramTitle) : PathBase(path_);
  return QString::fromStdString("Wirescape - " + name + (recovered_ ? " (recovered)" : "") +
                                (readOnly_ ? " (read-only)" : "") + (Dirty() ? " *" : ""));
}

}  // namespace ws::ui
