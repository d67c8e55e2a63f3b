/*
 * Turns neighbour tables read from files into one undoable edit of the diagram. importNeighbours
 * drives it: the files become NeighbourFile records, the dialog lets the user correct the
 * reporting device of each, the usable ones go into a plan, and importChange makes that plan an
 * edit::Change for the editor. A file that fails to read stays in the vector with its error
 * instead of stopping the others, so the same records serve the dialog, the choice of inputs and
 * the closing summary.
 */
#include "ui/neighbour_import.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <set>

#include "canvas/layout_graph.h"
#include "neighbours/port_names.h"
#include "neighbours/read.h"
#include "ui/auto_layout.h"
#include "ui/device_dialogs.h"
#include "ui/main_window.h"

namespace ws::ui {
namespace {

QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Outside text (file names, names and errors from the files) with its control characters shown,
// so that none can reorder or hide what the table says.
QString shown(const std::string& s) { return toQ(neighbours::EscapeControls(s)); }

std::string fileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The values are the table's column indexes, so their order must match the header labels and the
// column count of 4 in the dialog's constructor.
enum Column { kFile, kFormat, kDevice, kNeighbours };

// Table cells show outside data: plain items, never markup, and only the device is editable.
QTableWidgetItem* cell(const QString& text, bool editable = false) {
  auto* item = new QTableWidgetItem(text);
  // A QTableWidgetItem is editable by default, so the flags are set whole instead of being added
  // to.
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

}  // namespace

std::vector<NeighbourFile> readNeighbourFiles(const std::vector<std::string>& paths) {
  std::vector<NeighbourFile> files;
  for (const std::string& path : paths) {
    NeighbourFile file{path, neighbours::ReadNeighbourFile(path), {}};
    // A failed read leaves the name empty and its error in Table, so the result has one entry per
    // path, in the order given.
    if (file.Table) file.LocalDevice = neighbours::LocalDeviceName(*file.Table, {}, path);
    files.push_back(std::move(file));
  }
  return files;
}

edit::Change importChange(const ws::Diagram& diagram, const neighbours::ImportPlan& plan) {
  edit::Change change;
  change.Text = QStringLiteral("Import Neighbours");
  change.Added.Devices = plan.NewDevices;
  change.Added.Links = plan.NewLinks;
  for (const auto& changed : plan.ChangedDevices) {
    // Matched by ID against the diagram's own records; a changed device that the diagram does not
    // hold is left out of the step.
    const std::shared_ptr<ws::Device> record = FindRecord(diagram.Devices, changed->ID);
    if (record) edit::Revise(change.Revised, record, *changed);
  }
  return change;
}

bool needsDevice(const NeighbourFile& file) {
  // An unreadable file does not count as needing a device: its read error is reported instead.
  if (!file.Table || !file.LocalDevice.empty()) return false;
  // A cable list names both ends of every row; other tables are one device's view.
  for (const neighbours::Neighbour& n : file.Table->Neighbours)
    if (n.LocalDevice.empty()) return true;
  // Also reached by a table with no rows, so an empty table with its name cleared is not held
  // back.
  return false;
}

// The branches mirror the filter in importNeighbours: a file is either an input there or a line
// here, so a new reason to skip has to go into both.
std::string skippedFilesText(const std::vector<NeighbourFile>& files) {
  std::string text;
  for (const NeighbourFile& file : files) {
    if (!file.Table) {
      text += "  " + file.Table.error().text() + "\n";
    } else if (needsDevice(file)) {
      // The device column was cleared: whose neighbours these are is not known.
      text += "  " + fileName(file.Path) + ": no device named\n";
    } else if (file.LocalDevice.size() > neighbours::kMaxNameBytes) {
      // The limit is on UTF-8 bytes, not characters: a name of 10 two-byte letters counts as 20.
      text += "  " + fileName(file.Path) + ": a device name longer than " +
              std::to_string(neighbours::kMaxNameBytes) + " bytes\n";
    }
  }
  // The heading appears only above at least one line, so callers can append the result without a
  // test.
  return text.empty() ? text : "Files skipped:\n" + text;
}

NeighbourImportDialog::NeighbourImportDialog(std::vector<NeighbourFile> files, QWidget* parent)
    : QDialog(parent), files_(std::move(files)) {
  setWindowTitle(QStringLiteral("Import Neighbours"));
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(QStringLiteral(
      "Each file is one device's neighbour table. Check the device that reported it."));
  hint->setWordWrap(true);
  layout->addWidget(hint);

  table_ = new QTableWidget(static_cast<int>(files_.size()), 4, this);
  table_->setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Format"),
                                     QStringLiteral("Device"), QStringLiteral("Neighbours")});
  table_->verticalHeader()->hide();
  // Row i shows files_[i], and Files() reads the names back by the same index, so rows must not be
  // sorted, added or removed.
  for (size_t i = 0; i < files_.size(); ++i) {
    const NeighbourFile& file = files_[i];
    const int row = static_cast<int>(i);
    table_->setItem(row, kFile, cell(shown(fileName(file.Path))));
    if (file.Table) {
      table_->setItem(row, kFormat,
                      cell(toQ(std::string(neighbours::FormatName(file.Table->Kind)))));
      // The name is put in unescaped because Files() reads this cell back: an escape shown here
      // would be taken as part of the name.
      table_->setItem(row, kDevice, cell(toQ(file.LocalDevice), true));
      table_->setItem(row, kNeighbours, cell(QString::number(file.Table->Neighbours.size())));
    } else {
      table_->setItem(row, kFormat, cell(QStringLiteral("-")));
      // With no table there is nothing to name a device for, so this cell stays read-only and the
      // error takes the last column.
      table_->setItem(row, kDevice, cell(QString()));
      table_->setItem(row, kNeighbours, cell(shown(file.Table.error().text())));
    }
  }
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  // AcceptRole makes the box emit accepted() for this button, which the connection below turns
  // into accept().
  QPushButton* import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
  import->setDefault(true);
  // Nothing to import when no file could be read.
  import->setEnabled(std::any_of(files_.begin(), files_.end(),
                                 [](const NeighbourFile& file) { return file.Table.has_value(); }));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(720, 360);
}

std::vector<NeighbourFile> NeighbourImportDialog::Files() const {
  // A copy is edited, so files_ keeps the names first proposed and the call can be repeated.
  std::vector<NeighbourFile> files = files_;
  for (size_t i = 0; i < files.size(); ++i) {
    const QTableWidgetItem* device = table_->item(static_cast<int>(i), kDevice);
    if (files[i].Table && device)
      files[i].LocalDevice = neighbours::CleanName(device->text().toStdString());
  }
  return files;
}

void MainWindow::importNeighbours(const std::function<bool(NeighbourImportDialog&)>& confirm) {
  const QString caption = QStringLiteral("Import Neighbours");
  const QString filter = QStringLiteral("Neighbour tables (*)");
  const QStringList chosen = askOpenFiles(caption, filter);
  if (chosen.isEmpty() || !canvas_ || !canvas_->Diagram()) return;
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(path.toStdString());

  NeighbourImportDialog dialog(readNeighbourFiles(paths), this);
  // A confirm function takes the place of showing the dialog: it gets the filled dialog, and its
  // answer decides whether the import goes on.
  const bool accepted = confirm ? confirm(dialog) : dialog.exec() == QDialog::Accepted;
  if (!accepted) return;
  const std::vector<NeighbourFile> files = dialog.Files();

  std::vector<neighbours::ImportInput> inputs;
  // Of three files, one unreadable, one with its needed name cleared and one good, only the last
  // becomes an input; the other two are listed in the summary.
  for (const NeighbourFile& file : files)
    if (file.Table && !needsDevice(file) && file.LocalDevice.size() <= neighbours::kMaxNameBytes)
      inputs.push_back({fileName(file.Path), file.LocalDevice, *file.Table});
  // An import of nothing would add nothing and say so only in counts of zero.
  if (inputs.empty()) {
    prompts_.Warning(this, caption,
                     toQ("No file could be imported.\n" +
                         neighbours::EscapeControls(skippedFilesText(files))));
    return;
  }
  // Up to the Apply below, each early return leaves the diagram as it was.
  if (const Status limits = neighbours::CheckLimits(inputs); !limits) {
    prompts_.Warning(this, caption, toQ(limits.error().text()));
    return;
  }
  Result<std::vector<templates::Template>> catalogue = templates_->List();
  if (!catalogue) {
    prompts_.Warning(this, caption, toQ(catalogue.error().text()));
    return;
  }
  const auto makeDevice = [](const templates::Template& t) { return deviceFromTemplate(t, {}); };
  const neighbours::ImportPlan plan =
      neighbours::PlanImport(*canvas_->Diagram(), inputs, *catalogue, makeDevice);
  // Taken before Apply, since afterwards the new devices would already be in the diagram.
  const bool wasEmpty = !canvas_->Diagram()->Devices || canvas_->Diagram()->Devices->empty();
  edit::Change change = importChange(*canvas_->Diagram(), plan);
  // The change is used again for the second Apply, so it must not be moved from here.
  const QUndoCommand* step = canvas_->Editor->Apply(change);
  // The new devices are laid out among the ones that stay (all of them into an empty diagram):
  // the layout needs them drawn, so the step is taken back and made again with their moves.
  std::set<std::string> placed;
  if (!wasEmpty)
    for (const auto& device : plan.NewDevices) placed.insert(device->ID);
  if (step && !plan.NewDevices.empty()) {
    canvas::SceneLayout laid = canvas::LayOutScene(*canvas_->Scene, placed, layout::Style::Layered,
                                                   TemplateCategories(*templates_));
    // Withdraw comes last so that the step is taken back only once there are moves to put in its
    // place. If the layout fails or moves nothing, the import stands as first applied.
    if (laid.Error.empty() && !laid.Moves.empty() && canvas_->Editor->Withdraw(step)) {
      // The moves join the same change, so a single undo removes the devices and restores the
      // layout together.
      change.Moves = std::move(laid.Moves);
      canvas_->Editor->Apply(std::move(change));
    }
  }
  // A network imported into an empty diagram is shown whole; into a drawing, the view stays.
  if (wasEmpty && !plan.NewDevices.empty()) fitScene();
  prompts_.Inform(this, caption,
                  toQ(neighbours::SummaryText(plan.Summary) +
                      neighbours::EscapeControls(skippedFilesText(files))));
}

}  // namespace ws::ui
