#pragma once

// The key of the "Legend" dock: a swatch and the name of every link kind and stack link kind,
// in the colours of one diagram's settings. The widget does not follow later changes; the
// window builds a new one whenever the colours or the diagram change.

#include <QString>
#include <string_view>

#include "model/diagram.h"

class QHBoxLayout;
class QWidget;

namespace ws::ui {

// Shown for a kind without a colour, or with one that is no "#rrggbb" colour.
inline constexpr const char* kLegendMissingColor = "#777777";

// The swatch's style sheet for a stored colour. Only a readable colour reaches the style sheet:
// the text comes from the document, and a style sheet can load files.
QString legendSwatchStyle(std::string_view color);

// One row: a 14 x 14 swatch, the kind's name, a stretch.
QHBoxLayout* legendRow(const QString& name, std::string_view color);

// "Links" with copper, fiber, serial and logical, then "Stack Links" with stack, ring, mesh and
// line, in the colours of `settings`.
QWidget* buildLegendWidget(const DiagramSettings& settings, QWidget* parent);

}  // namespace ws::ui
