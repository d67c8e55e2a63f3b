// The scene as a listener: what each step of the editor did to the records, drawn.

#include <QGraphicsScene>
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "canvas/grid.h"
#include "canvas/scene.h"
#include "edit/editor.h"
#include "edit/link_rules.h"

namespace ws::canvas {
namespace {

// Whether the item still draws the ports of the record as they are.
bool samePorts(const DeviceItem& item, const ws::Device& device) {
  size_t count = 0;
  if (device.Ports) {
    for (const auto& [key, port] : *device.Ports) {
      if (!port) continue;
      ++count;
      const std::shared_ptr<PortItem> drawn = findOr(item.Ports, key);
      if (!drawn) return false;
      const ws::Port& was = *drawn->Record;
      if (was.TemplateID != port->TemplateID || was.Name != port->Name || was.Kind != port->Kind ||
          was.Side != port->Side || was.Order != port->Order)
        return false;
    }
  }
  return count == item.Ports.size();
}

template <class Item>
void setText(Item* item, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (item && item->toPlainText() != shown) item->setPlainText(shown);
}

void setPosition(QGraphicsItem* item, double x, double y) {
  const QPointF at = SanePoint(x, y);
  if (item && (item->pos().x() != at.x() || item->pos().y() != at.y())) item->setPos(at);
}

}  // namespace

void Scene::Follow(edit::Editor& editor) {
  QObject* context = QScene.get();
  using E = edit::Editor;
  QObject::connect(&editor, &E::recordsRemoved, context,
                   [this](const edit::Records& r) { removeRecords(r); });
  QObject::connect(&editor, &E::recordsChanged, context,
                   [this](const edit::Records& r) { redrawRecords(r); });
  QObject::connect(&editor, &E::recordsAdded, context,
                   [this](const edit::Records& r) { addRecords(r); });
  QObject::connect(&editor, &E::elementsMoved, context,
                   [this](const std::vector<edit::Move>& moves) { placeElements(moves); });
  // New colours reach links, stacks and the legend alike: everything is drawn again.
  QObject::connect(&editor, &E::settingsChanged, context, [this] { RebuildFromDiagram(); });
  QObject::connect(&editor, &E::diagramReset, context, [this, &editor] {
    Diagram = editor.Diagram();
    RebuildFromDiagram();
  });
}

void Scene::removeRecords(const edit::Records& r) {
  // Links first, before the elements they end on go.
  for (const auto& link : r.Links) RemoveLink(link->ID);
  for (const auto& group : r.Groups) RemoveGroup(group->ID);
  for (const auto& text : r.Texts) RemoveText(text->ID);
  for (const auto& stack : r.Stacks) RemoveStack(stack->ID);
  for (const auto& device : r.Devices) RemoveDevice(device->ID);
}

void Scene::addRecords(const edit::Records& r) {
  for (const auto& device : r.Devices) AddDevice(*device);
  for (const auto& text : r.Texts) AddText(*text);
  for (const auto& group : r.Groups) AddGroup(*group);
  for (const auto& stack : r.Stacks) {
    AddStack(stack);
    addLinksOn("stack:" + stack->ID);
  }
  // Links last, so that the elements they end on are there to route them to.
  if (!r.Links.empty()) AddLinks(r.Links);
}

void Scene::redrawRecords(const edit::Records& r) {
  for (const auto& group : r.Groups) UpdateGroup(*group);
  for (const auto& text : r.Texts) {
    InlineTextItem* item = findOr(Texts, text->ID);
    setText(item, text->Text);
    setPosition(item, text->PosX, text->PosY);
  }
  for (const auto& device : r.Devices) redrawDevice(*device);
  redrawStacksOf(r.Devices);
  for (const auto& stack : r.Stacks) redrawStack(stack);
  for (const auto& link : r.Links) redrawLink(link);
  // Texts and groups leave the links as they are: a large diagram is not routed for a title.
  if (!r.Devices.empty() || !r.Stacks.empty() || !r.Links.empty()) RefreshLinks();
}

void Scene::redrawDevice(const ws::Device& device) {
  const std::shared_ptr<DeviceItem> item = findOr(Devices, device.ID);
  if (item && item->IconName == device.Icon && samePorts(*item, device)) {
    setText(item->Label, device.Hostname);
    setText(item->MgmtLabel, device.ManagementIP);
    setPosition(item->Rect, device.PosX, device.PosY);
  } else {
    const bool selected = item && item->Rect->isSelected();
    RemoveDevice(device.ID);
    const std::shared_ptr<DeviceItem> drawn = AddDevice(device);
    if (selected) drawn->Rect->setSelected(true);
    addLinksOn("device:" + device.ID);
  }
}

void Scene::redrawStacksOf(const std::vector<std::shared_ptr<ws::Device>>& devices) {
  if (devices.empty() || !Diagram || !Diagram->Stacks) return;
  std::unordered_set<std::string_view> ids;
  for (const auto& device : devices) ids.insert(device->ID);
  std::vector<std::shared_ptr<ws::Stack>> holding;
  for (const auto& [id, stack] : *Diagram->Stacks) {
    if (!stack || !stack->Members || !Stacks.contains(id)) continue;
    if (std::any_of(stack->Members->begin(), stack->Members->end(),
                    [&](const ws::StackMember& member) { return ids.contains(member.DeviceID); }))
      holding.push_back(stack);
  }
  for (const auto& stack : holding) redrawStack(stack);
}

void Scene::redrawStack(const std::shared_ptr<ws::Stack>& stack) {
  const std::shared_ptr<StackItem> item = findOr(Stacks, stack->ID);
  const bool selected = item && item->Rect->isSelected();
  RemoveStack(stack->ID);
  const std::shared_ptr<StackItem> drawn = AddStack(stack);
  if (selected && drawn) drawn->Rect->setSelected(true);
  addLinksOn("stack:" + stack->ID);
}

void Scene::redrawLink(const std::shared_ptr<ws::Link>& link) {
  const std::shared_ptr<LinkItem> item = findOr(Links, link->ID);
  // A new label on a link drawn with one is written in place; anything else draws it anew.
  if (item && item->Label && item->Kind == link->Kind &&
      item->OwnerA == endpointGroupKey(link->PortA, link->StackA) &&
      item->OwnerB == endpointGroupKey(link->PortB, link->StackB)) {
    setText(item->Label, link->Label);
    return;
  }
  const bool selected = item && item->Path->isSelected();
  RemoveLink(link->ID);
  const std::shared_ptr<LinkItem> drawn = AddLink(link);
  if (selected && drawn) drawn->Path->setSelected(true);
}

void Scene::addLinksOn(const std::string& owner) {
  if (!Diagram || !Diagram->Links) return;
  std::vector<std::shared_ptr<ws::Link>> links;
  for (const auto& [id, link] : *Diagram->Links) {
    if (!link || Links.contains(id)) continue;
    if (endpointGroupKey(link->PortA, link->StackA) == owner ||
        endpointGroupKey(link->PortB, link->StackB) == owner)
      links.push_back(link);
  }
  if (!links.empty()) AddLinks(links);
}

void Scene::placeElements(const std::vector<edit::Move>& moves) {
  for (const edit::Move& move : moves) {
    // A group is drawn from its record as a whole; everything else is one item at a place.
    if (move.Kind == edit::Element::Group) {
      if (const auto group = Diagram ? FindRecord(Diagram->Groups, move.ID) : nullptr)
        UpdateGroup(*group);
      continue;
    }
    setPosition(PositionedItem(move.Kind, move.ID), move.To.X, move.To.Y);
  }
  // Every label settles once the elements stand where they go.
  RefreshLinks();
}

}  // namespace ws::canvas
