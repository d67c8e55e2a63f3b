#include "model/diagram.h"

namespace ws {

DiagramSettings DefaultDiagramSettings() {
  DiagramSettings s;
  s.LinkColors = StringMap{
      {"copper", "#3278c8"}, {"fiber", "#1f9d55"}, {"serial", "#cc7a00"}, {"logical", "#6b6b6b"}};
  s.StackLinkColors = StringMap{
      {"stack", "#777777"}, {"ring", "#4682b4"}, {"mesh", "#8a5fb2"}, {"line", "#777777"}};
  return s;
}

std::shared_ptr<Diagram> NewDiagram(const std::string& id) {
  auto d = std::make_shared<Diagram>();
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
