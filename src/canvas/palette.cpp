// Neutral colours come from the application's colour scheme; whatever carries meaning (link
// kinds, ports, stack links, the stack anchor, icons) keeps its own colour.

#include <QPen>

#include "canvas/scene.h"

namespace ws::canvas {
namespace {

void colourBox(QGraphicsRectItem* box, const QPalette& p, QPalette::ColorRole fill) {
  box->setBrush(p.color(fill));
  box->setPen(QPen(p.color(QPalette::Mid)));
}

template <class Item>
void colourText(Item* text, const QPalette& p) {
  if (text) text->setDefaultTextColor(p.color(QPalette::WindowText));
}

}  // namespace

void Scene::ApplyPalette(const std::optional<QPalette>& newPalette) {
  if (!newPalette) return;
  palette = *newPalette;
  const QPalette* p = &*palette;
  QScene->setBackgroundBrush(p->color(QPalette::Window));
  for (const auto& [id, device] : Devices) applyPaletteToDevice(device.get(), p);
  for (const auto& [id, stack] : Stacks) applyPaletteToStack(stack.get(), p);
  for (const auto& [id, text] : Texts) applyPaletteToText(text, p);
  for (const auto& [id, link] : Links) applyPaletteToLink(link.get(), p);
  for (const auto& [id, group] : Groups) applyPaletteToGroup(group, p);
}

void Scene::applyPaletteToDevice(DeviceItem* item, const QPalette* p) const {
  if (!item || !p) return;
  colourBox(item->Rect, *p, QPalette::Base);
  colourText(item->Label, *p);
  colourText(item->MgmtLabel, *p);
}

void Scene::applyPaletteToStack(StackItem* item, const QPalette* p) const {
  if (!item || !p) return;
  colourBox(item->Rect, *p, QPalette::Base);
  colourText(item->Title, *p);
  for (QGraphicsRectItem* band : item->MemberRects) colourBox(band, *p, QPalette::AlternateBase);
  for (QGraphicsTextItem* label : item->MemberLabels) colourText(label, *p);
  for (QGraphicsTextItem* label : item->StackLabels) colourText(label, *p);
}

void Scene::applyPaletteToText(QGraphicsTextItem* item, const QPalette* p) const {
  if (!item || !p) return;
  colourText(item, *p);
}

void Scene::applyPaletteToLink(LinkItem* item, const QPalette* p) const {
  if (!item || !p) return;
  // Both the shown and the remembered colour, so deselecting later restores the palette's.
  item->updateLabelDefaultColor(p->color(QPalette::WindowText));
}

void Scene::applyPaletteToGroup(GroupItem* item, const QPalette* p) const {
  if (!item || !p) return;
  // A light wash of the selection colour reads on light and dark backgrounds alike.
  QColor fill = p->color(QPalette::Highlight);
  fill.setAlpha(28);
  QColor border = p->color(QPalette::WindowText);
  border.setAlpha(110);
  item->SetColors(fill, border, p->color(QPalette::WindowText));
}

}  // namespace ws::canvas
