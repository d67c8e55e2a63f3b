#include "ui/export_drawing_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "ui/main_window.h"
#include "ui/settings_values.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

constexpr exporter::DrawingFormat kFormats[] = {
    exporter::DrawingFormat::PNG, exporter::DrawingFormat::SVG, exporter::DrawingFormat::PDF};
constexpr double kScales[] = {1, 2, 4};
constexpr int kMaxMargin = 1000;

const QString kFormatKey = QStringLiteral("exportDrawing/format");
const QString kScaleKey = QStringLiteral("exportDrawing/scale");
const QString kMarginKey = QStringLiteral("exportDrawing/margin");
const QString kBackgroundKey = QStringLiteral("exportDrawing/background");
const QString kLegendKey = QStringLiteral("exportDrawing/legend");

QString fileFilter(exporter::DrawingFormat format) {
  switch (format) {
    case exporter::DrawingFormat::SVG:
      return QStringLiteral("SVG Image (*.svg)");
    case exporter::DrawingFormat::PDF:
      return QStringLiteral("PDF (*.pdf)");
    case exporter::DrawingFormat::PNG:
      break;
  }
  return QStringLiteral("PNG Image (*.png)");
}

}  // namespace

ExportDrawingDialog::ExportDrawingDialog(QWidget* parent, const exporter::DrawingOptions& initial,
                                         bool hasSelection)
    : Dialog(std::make_unique<QDialog>(parent)) {
  Dialog->setWindowTitle(QStringLiteral("Export Drawing"));
  auto* form = new QFormLayout;

  Format = new QComboBox;
  for (const char* name : {"PNG", "SVG", "PDF"}) Format->addItem(QString::fromLatin1(name));
  for (int i = 0; i < 3; ++i) {
    if (kFormats[i] == initial.Format) Format->setCurrentIndex(i);
  }
  form->addRow(QStringLiteral("Format"), Format);

  Scale = new QComboBox;
  Scale->setCurrentIndex(-1);
  for (int i = 0; i < 3; ++i) {
    Scale->addItem(QString::number(kScales[i]) + QStringLiteral("×"));
    if (kScales[i] == initial.Scale) Scale->setCurrentIndex(i);
  }
  if (Scale->currentIndex() < 0) Scale->setCurrentIndex(1);
  form->addRow(QStringLiteral("Scale"), Scale);

  Margin = new QSpinBox;
  Margin->setRange(0, kMaxMargin);
  Margin->setValue(initial.Margin);
  form->addRow(QStringLiteral("Margin"), Margin);

  Background = new QComboBox;
  Background->addItem(QStringLiteral("White"));
  Background->addItem(QStringLiteral("Transparent"));
  Background->setCurrentIndex(initial.Transparent ? 1 : 0);
  form->addRow(QStringLiteral("Background"), Background);

  Legend = new QCheckBox(QStringLiteral("Include legend"));
  Legend->setChecked(initial.Legend);
  form->addRow(Legend);
  SelectionOnly = new QCheckBox(QStringLiteral("Selection only"));
  SelectionOnly->setEnabled(hasSelection);
  SelectionOnly->setChecked(hasSelection && initial.SelectionOnly);
  form->addRow(SelectionOnly);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, Dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, Dialog.get(), &QDialog::reject);
  auto* layout = new QVBoxLayout(Dialog.get());
  layout->addLayout(form);
  layout->addWidget(buttons);

  QObject::connect(Format, &QComboBox::currentIndexChanged, Dialog.get(),
                   [this] { followFormat(); });
  followFormat();
}

void ExportDrawingDialog::followFormat() {
  const exporter::DrawingFormat format = kFormats[std::max(0, Format->currentIndex())];
  Scale->setEnabled(format == exporter::DrawingFormat::PNG);
  Background->setEnabled(format != exporter::DrawingFormat::PDF);
}

exporter::DrawingOptions ExportDrawingDialog::Options() const {
  exporter::DrawingOptions options;
  options.Format = kFormats[std::max(0, Format->currentIndex())];
  options.Scale = kScales[std::max(0, Scale->currentIndex())];
  options.Margin = Margin->value();
  options.Transparent =
      options.Format != exporter::DrawingFormat::PDF && Background->currentIndex() == 1;
  options.Legend = Legend->isChecked();
  options.SelectionOnly = SelectionOnly->isEnabled() && SelectionOnly->isChecked();
  return options;
}

exporter::DrawingOptions RememberedDrawingOptions() {
  exporter::DrawingOptions options;
  auto settings = qsettings();
  if (const std::optional<QString> name = settingsText(*settings, kFormatKey)) {
    if (const auto format = exporter::FormatNamed(*name)) {
      options.Format = *format;
    } else {
      reportUnreadableSetting(*settings, kFormatKey);
    }
  }
  if (const std::optional<int> scale = settingsInt(*settings, kScaleKey)) {
    if (std::find(std::begin(kScales), std::end(kScales), *scale) != std::end(kScales)) {
      options.Scale = *scale;
    } else {
      reportUnreadableSetting(*settings, kScaleKey);
    }
  }
  if (const std::optional<int> margin = settingsInt(*settings, kMarginKey)) {
    if (*margin >= 0 && *margin <= kMaxMargin) {
      options.Margin = *margin;
    } else {
      reportUnreadableSetting(*settings, kMarginKey);
    }
  }
  if (const std::optional<QString> background = settingsText(*settings, kBackgroundKey)) {
    if (*background == QLatin1String("white") || *background == QLatin1String("transparent")) {
      options.Transparent = *background == QLatin1String("transparent");
    } else {
      reportUnreadableSetting(*settings, kBackgroundKey);
    }
  }
  options.Legend = settingsFlag(*settings, kLegendKey, options.Legend);
  return options;
}

void RememberDrawingOptions(const exporter::DrawingOptions& options) {
  auto settings = qsettings();
  settings->setValue(kFormatKey, exporter::FormatExtension(options.Format).mid(1));
  settings->setValue(kScaleKey, static_cast<int>(options.Scale));
  settings->setValue(kMarginKey, options.Margin);
  settings->setValue(kBackgroundKey,
                     options.Transparent ? QStringLiteral("transparent") : QStringLiteral("white"));
  settings->setValue(kLegendKey, options.Legend);
  settings->sync();
}

std::optional<exporter::DrawingOptions> AskDrawingOptions(QWidget* parent,
                                                          const exporter::DrawingOptions& initial,
                                                          bool hasSelection) {
  ExportDrawingDialog dialog(parent, initial, hasSelection);
  if (dialog.Dialog->exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Options();
}

void MainWindow::exportDrawing(const DrawingOptionsPrompt& ask) {
  canvas::Scene* scene = canvas_->Scene.get();
  const bool hasSelection = scene && !scene->QScene->selectedItems().isEmpty();
  const std::optional<exporter::DrawingOptions> options =
      ask ? ask(hasSelection) : AskDrawingOptions(this, RememberedDrawingOptions(), hasSelection);
  if (!options) return;
  RememberDrawingOptions(*options);
  const std::optional<std::string> target =
      askSaveTarget(QStringLiteral("Export Drawing"), fileFilter(options->Format),
                    exporter::FormatExtension(options->Format).toStdString());
  if (!target) return;
  const Status s = scene ? exporter::ExportDrawing(*scene, *target, *options)
                         : Status(Fail("export: nil scene"));
  if (!s) prompts_.Warning(this, "Export Failed", QString::fromStdString(s.error().text()));
}

}  // namespace ws::ui
