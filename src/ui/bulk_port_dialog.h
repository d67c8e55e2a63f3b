#pragma once

#include <QDialog>
#include <QMetaObject>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "templates/template.h"
#include "ui/port_fields.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;

namespace ws::ui {

// The IDs a generated port must not take: the editor's table, or the ports generated so far.
using IDSet = std::set<std::string>;

// What the generator is asked for, read afresh from the dialog's widgets for every run.
struct bulkConfig {
  int Count = 8;
  int StartNumber = 1;
  int OrderStart = 1;
  int OrderStep = 1;
  std::string Prefix = "Gi1/0/";
  std::string IDFormat = "{prefix}{n}";
  std::string Kind = kDefaultPortKind;
  std::string Side = kDefaultPortSide;
  std::string Speed;
  std::string ComboGroup;
  std::string Notes;
  bool PoE = false;
  bool Optional = false;
  bool SkipExisting = true;
  bool AutoRenumber = false;
};

struct bulkResult {
  std::vector<templates::Port> Ports;
  int SkippedCount = 0;
  // Each the colliding ID, or the port name when no ID could be made for it.
  std::vector<std::string> Skipped;
};

// `existing` holds the IDs already in the editor's table. A collision is skipped unless
// `AutoRenumber` is on, whatever `SkipExisting` says, so the result never repeats an ID.
bulkResult buildBulkPorts(const bulkConfig& c, const IDSet& existing);

// Fills "{n}", "{name}" and "{prefix}" (in that order) into the format; a blank format
// means "{prefix}{n}". The result is passed through `sanitizeID`.
std::string buildID(std::string_view format, std::string_view prefix, std::string_view name, int n);

// A free ID near the colliding one, or the empty text when none of the candidates is free.
std::string findNextID(std::string_view format, std::string_view prefix, std::string_view name,
                       int n, const IDSet* existing, const IDSet* generated);

// Trimmed; blanks, "/", "\" and ":" become "-"; lower case.
std::string sanitizeID(std::string_view text);

bool hasID(const IDSet* set, std::string_view id);

// The "Bulk Add Ports" dialog. It reads the editor's table through `TableIDs` each time it
// previews or commits, and hands the generated ports to `AddPortRow` on OK; it changes
// nothing else.
class BulkPortDialog : public QDialog {
 public:
  // `tableRowCount` sets the default "Order Start" (one past the last row).
  BulkPortDialog(QWidget* parent, int tableRowCount, std::function<IDSet()> tableIDs,
                 std::function<void(const templates::Port&)> addPortRow);
  ~BulkPortDialog() override;

  BulkPortDialog(const BulkPortDialog&) = delete;
  BulkPortDialog& operator=(const BulkPortDialog&) = delete;

  bulkConfig bulkConfigFromInputs() const;
  bulkResult buildBulkPorts() const;
  void refreshPreview();

  std::function<IDSet()> TableIDs;
  std::function<void(const templates::Port&)> AddPortRow;

  QFormLayout* Form = nullptr;
  QSpinBox* CountSpin = nullptr;
  QLineEdit* PrefixEdit = nullptr;
  QLineEdit* IDFormatEdit = nullptr;
  QSpinBox* StartNumberSpin = nullptr;
  QComboBox* KindCombo = nullptr;
  QComboBox* SideCombo = nullptr;
  QSpinBox* OrderStartSpin = nullptr;
  QSpinBox* OrderStepSpin = nullptr;
  QLineEdit* SpeedEdit = nullptr;
  QLineEdit* ComboGroupEdit = nullptr;
  QCheckBox* SkipExistingBox = nullptr;
  QCheckBox* AutoRenumberBox = nullptr;
  QCheckBox* PoEBox = nullptr;
  QLineEdit* NotesEdit = nullptr;
  QCheckBox* OptionalBox = nullptr;
  QComboBox* FilterCombo = nullptr;
  QLabel* PreviewLabel = nullptr;
  QListWidget* PreviewList = nullptr;
  QDialogButtonBox* Buttons = nullptr;

 private:
  void buildForm();
  void connectPreview();
  void commit();

  // Cut in the destructor: children still signal while QWidget tears them down, after this
  // object's members are gone.
  std::vector<QMetaObject::Connection> connections_;
};

// Runs the dialog modally over the editor; returns the dialog's result code.
int RunBulkAddPorts(QWidget* parent, int tableRowCount, std::function<IDSet()> tableIDs,
                    std::function<void(const templates::Port&)> addPortRow);

}  // namespace ws::ui
