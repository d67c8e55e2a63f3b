#pragma once

// The document on screen and its file: where it was opened from or last saved to, what a save
// writes back besides the diagram, and whether the diagram changed since.

#include <QString>
#include <memory>
#include <string>

#include "doc/document.h"
#include "model/diagram.h"

namespace ws::ui {

// What a document never saved goes by: its diagram's title, unless it has none but the one every
// new diagram starts with; "Untitled" then.
std::string UntitledName(const std::string& diagramTitle);

class DocumentFile {
 public:
  explicit DocumentFile(std::string appVersion) { factory_.AppVersion = std::move(appVersion); }

  // Empty for a diagram never saved.
  const std::string& Path() const { return path_; }
  // The document as it was opened or last saved: its assets, templates and creation time. None
  // for a diagram never saved.
  const std::shared_ptr<ws::Document>& Document() const { return document_; }
  const std::string& AppVersion() const { return factory_.AppVersion; }
  // Changed since the file: modified, or recovered and not saved since.
  bool Dirty() const { return modified_ || recovered_; }
  // The document came from a recovery copy and has not been saved since.
  bool Recovered() const { return recovered_; }
  // The file cannot be written where it stands (CheckWritable), as found when it was opened or
  // last saved, or by the last CheckReadOnly: a save must go to another file.
  bool ReadOnly() const { return readOnly_; }
  // Looks again whether the file can be written; answers ReadOnly.
  bool CheckReadOnly();

  // The diagram on screen now stands for this file (empty and none for a new diagram).
  void SetFile(std::string path, std::shared_ptr<ws::Document> document);
  // The diagram on screen differs from its file, or (undone back to it) no longer does; true when
  // that changed Dirty.
  bool SetModified(bool modified);
  // The diagram on screen is what its file holds.
  void MarkClean();
  // The diagram on screen came from a recovery copy: changed, and titled as recovered.
  void MarkRecovered();

  // What a save writes: the opened document with the diagram on screen, or a new one.
  std::shared_ptr<ws::Document> ForSave(const std::shared_ptr<ws::Diagram>& diagram) const;
  // "Wirescape - <file name>", marked "(recovered)", "(read-only)" and " *" as it stands. A
  // diagram never saved goes by its title, or "Untitled" without one.
  QString WindowTitle(const std::string& diagramTitle) const;

 private:
  Factory factory_;
  std::string path_;
  std::shared_ptr<ws::Document> document_;
  bool modified_ = false;
  bool recovered_ = false;
  bool readOnly_ = false;
};

}  // namespace ws::ui
