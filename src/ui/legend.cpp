/*
 * Builds the legend as nested layouts: each section puts a heading and one row per kind into the
 * panel's layout, and each row pairs a colour swatch with a name. The stored colour text passes
 * through legendSwatchStyle, which lets it into the swatch's style sheet only after the canvas
 * parser accepts it.
 */
#include "ui/legend.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <string>

#include "canvas/scene.h"

namespace ws::ui {

namespace {

QLabel* plainLabel(const QString& text) {
  auto* label = new QLabel(text);
  // QLabel guesses the format by default, so a text that looks like markup would be rendered as
  // such.
  label->setTextFormat(Qt::PlainText);
  return label;
}

template <size_t N>
void addSection(QVBoxLayout* layout, const QString& heading,
                const std::array<const char*, N>& kinds, const Maybe<StringMap>& colors) {
  layout->addWidget(plainLabel(heading));
  for (const char* kind : kinds) {
    // The row has no parent until it is added here; the layout then owns it.
    layout->addLayout(legendRow(QString::fromLatin1(kind), KindColor(colors, kind)));
  }
}

}  // namespace

QString legendSwatchStyle(std::string_view color) {
  // The canvas reads the same texts with the same parser, so a swatch matches the drawn links;
  // a stored "#rrggbb" goes through as written.
  QString shown = QString::fromLatin1(kLegendMissingColor);
  if (canvas::parseHexColor(color)) {
    const QString text = QString::fromUtf8(color.data(), qsizetype(color.size())).trimmed();
    // An accepted text without its hash gets one: "1f77b4" becomes "#1f77b4".
    shown = text.startsWith(QLatin1Char('#')) ? text : QLatin1Char('#') + text;
  }
  return QStringLiteral("background-color: ") + shown +
         QStringLiteral("; border: 1px solid #333333;");
}

QHBoxLayout* legendRow(const QString& name, std::string_view color) {
  auto* row = new QHBoxLayout;
  auto* swatch = new QLabel;
  swatch->setFixedSize(14, 14);
  swatch->setStyleSheet(legendSwatchStyle(color));
  row->addWidget(swatch);
  row->addWidget(plainLabel(name));
  row->addStretch();
  return row;
}

QWidget* buildLegendWidget(const DiagramSettings& settings, QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* layout = new QVBoxLayout(widget);
  addSection(layout, QStringLiteral("Links"), kLinkKinds, settings.LinkColors);
  addSection(layout, QStringLiteral("Stack Links"), kStackLinkKinds, settings.StackLinkColors);
  // Takes up spare height, so the rows stay together at the top.
  layout->addStretch();
  return widget;
}

}  // namespace ws::ui
