#pragma once

// The "Export Drawing" dialog: format, scale, margin, background, legend and whether only the
// selection is drawn. The widgets are built and read apart from running the dialog, so that
// tests answer it without a modal loop.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <memory>
#include <optional>

#include "export/render.h"

namespace ws::ui {

class ExportDrawingDialog {
 public:
  // The dialog showing `initial`; "Selection only" can be ticked only with `hasSelection`.
  ExportDrawingDialog(QWidget* parent, const exporter::DrawingOptions& initial, bool hasSelection);

  std::unique_ptr<QDialog> Dialog;
  QComboBox* Format = nullptr;      // PNG, SVG, PDF
  QComboBox* Scale = nullptr;       // 1x, 2x, 4x; PNG only
  QSpinBox* Margin = nullptr;       // scene units
  QComboBox* Background = nullptr;  // white, transparent; transparent not for PDF
  QCheckBox* Legend = nullptr;
  QCheckBox* SelectionOnly = nullptr;

  // What the widgets show now.
  exporter::DrawingOptions Options() const;

 private:
  // Scale is for images only, and a PDF page is white.
  void followFormat();
};

// The options the dialog was last accepted with, also in an earlier run (kept in "ui.ini"; all
// but "Selection only"). One never kept, or kept as nothing the dialog offers, is the default.
exporter::DrawingOptions RememberedDrawingOptions();
void RememberDrawingOptions(const exporter::DrawingOptions& options);

// Runs the dialog; none when it was cancelled.
std::optional<exporter::DrawingOptions> AskDrawingOptions(QWidget* parent,
                                                          const exporter::DrawingOptions& initial,
                                                          bool hasSelection);

}  // namespace ws::ui
