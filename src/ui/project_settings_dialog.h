#pragma once

// "Project Settings": the per-diagram colours of the four link kinds and the four stack link
// kinds. The dialog writes straight into the diagram's settings and leaves redrawing, and on the
// window the undo step, to its apply callback.

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "model/diagram.h"

class QFormLayout;
class QLineEdit;
class QWidget;

namespace ws::canvas {
struct Canvas;
}

namespace ws::ui {

// Asks the user for a colour; an invalid colour means the user cancelled.
using ColorPicker =
    std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;

// QColorDialog::getColor.
QColor PickColorWithDialog(const QColor& initial, QWidget* parent, const QString& title);

class ProjectSettingsDialog {
 public:
  ProjectSettingsDialog() = default;
  // Deletes the dialog widget, whose buttons refer to this record.
  ~ProjectSettingsDialog();
  ProjectSettingsDialog(const ProjectSettingsDialog&) = delete;
  ProjectSettingsDialog& operator=(const ProjectSettingsDialog&) = delete;

  QPointer<QDialog> Dialog;
  // The settings the dialog starts from; none: the dialog applies nothing.
  std::optional<DiagramSettings> Settings;
  // Told the settings as the dialog leaves them; the dialog itself writes nowhere.
  std::function<void(const DiagramSettings& after)> OnApply;
  std::map<std::string, QLineEdit*> LinkEdits;
  std::map<std::string, QLineEdit*> StackEdits;
  // What "Pick" opens; tests answer in its place.
  ColorPicker PickColor = PickColorWithDialog;

  // Reads every field, trimmed and unchecked, into a copy of the settings and hands it to OnApply.
  void apply();
};

// The dialog, not yet shown; the caller runs `Dialog->exec()`. OK applies, Cancel drops edits.
std::unique_ptr<ProjectSettingsDialog> NewProjectSettingsDialog(
    QWidget* parent, std::optional<DiagramSettings> settings,
    std::function<void(const DiagramSettings&)> onApply);

// One row "kind: [colour] [Pick]"; the field is recorded in `fields` under the kind.
void addColorRow(ProjectSettingsDialog& dialog, QFormLayout* form, const std::string& kind,
                 const std::string& color, std::map<std::string, QLineEdit*>& fields);

// The dialog on the window's diagram. An OK that changes the settings is one "Project Settings"
// undo step, which redraws the scene and the legend and stamps the diagram; any other OK only
// redraws.
std::unique_ptr<ProjectSettingsDialog> NewWindowProjectSettingsDialog(QWidget* parent,
                                                                      canvas::Canvas& canvas);

}  // namespace ws::ui
