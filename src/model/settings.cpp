/*
 * Supplies the starting state of a diagram and looks up the colour of a kind. NewDiagram takes its
 * settings from DefaultDiagramSettings, which builds both colour tables from the kind lists.
 */
#include "model/diagram.h"

namespace ws {
namespace {

// The default colour of each kind, in the order of the kind lists.
constexpr std::array<const char*, 4> kDefaultLinkColors = {"#3278c8", "#1f9d55", "#cc7a00",
                                                           "#6b6b6b"};
constexpr std::array<const char*, 4> kDefaultStackLinkColors = {"#777777", "#4682b4", "#8a5fb2",
                                                                "#777777"};

// Pairs the two arrays by position, so reordering a kind list without its colours changes which
// colour a kind gets.
StringMap colorTable(const std::array<const char*, 4>& kinds,
                     const std::array<const char*, 4>& colors) {
  StringMap table;
  for (size_t i = 0; i < kinds.size(); ++i) table[kinds[i]] = colors[i];
  return table;
}

}  // namespace

std::string KindColor(const Maybe<StringMap>& colors, const std::string& kind) {
  // A missing table and an unknown kind both give an empty string, so a caller cannot tell them
  // apart.
  if (!colors) return {};
  const auto found = colors->find(kind);
  return found == colors->end() ? std::string() : found->second;
}

DiagramSettings DefaultDiagramSettings() {
  DiagramSettings s;
  s.LinkColors = colorTable(kLinkKinds, kDefaultLinkColors);
  s.StackLinkColors = colorTable(kStackLinkKinds, kDefaultStackLinkColors);
  return s;
}

std::shared_ptr<Diagram> NewDiagram(const std::string& id) {
  auto d = std::make_shared<Diagram>();
  // Read once, so a new diagram has equal creation and update times.
  const Time now = Time::NowUTC();
  d->ID = id;
  d->Title = "Untitled Diagram";
  d->CreatedAt = now;
  d->UpdatedAt = now;
  d->Devices.emplace();
  d->Links.emplace();
  d->Texts.emplace();
  d->Groups.emplace();
  d->Stacks.emplace();
  d->Settings = DefaultDiagramSettings();
  d->View = ViewState{1.0, 0, 0, true, false};
  return d;
}

}  // namespace ws
