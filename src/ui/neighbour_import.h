#pragma once

// "Import Neighbours…": neighbour tables read from files become the devices, ports and links the
// diagram lacks, as one undoable step. A dialog first lists each file with its format, the
// device that reported it (editable) and its count of neighbours or its error.

#include <QDialog>
#include <string>
#include <vector>

#include "edit/change.h"
#include "model/diagram.h"
#include "model/error.h"
#include "neighbours/merge.h"

class QTableWidget;

namespace ws::ui {

// One chosen file as read.
struct NeighbourFile {
  std::string Path;
  Result<neighbours::NeighbourTable> Table;
  std::string LocalDevice;  // as the dialog shows it, and as the user changed it
};

// Reads each file and proposes its reporting device.
std::vector<NeighbourFile> readNeighbourFiles(const std::vector<std::string>& paths);

// The plan as one "Import Neighbours" step: new devices and links added, the changed devices
// revised in place.
edit::Change importChange(const ws::Diagram& diagram, const neighbours::ImportPlan& plan);

// Whether the file is one device's table with no device named for it (its name cleared).
bool needsDevice(const NeighbourFile& file);

// The files that could not be read or name no reporting device, one line each, for the summary.
std::string skippedFilesText(const std::vector<NeighbourFile>& files);

class NeighbourImportDialog final : public QDialog {
  Q_OBJECT

 public:
  NeighbourImportDialog(std::vector<NeighbourFile> files, QWidget* parent);

  QTableWidget* Table() const { return table_; }
  // The files with the device names as they stand in the table.
  std::vector<NeighbourFile> Files() const;

 private:
  std::vector<NeighbourFile> files_;
  QTableWidget* table_ = nullptr;
};

}  // namespace ws::ui
