#pragma once

// The graphical mirror of one diagram: one item per device, text, stack and drawable link, kept
// in id-keyed indexes. The scene turns records into items and back out again, routes all links,
// hides the member links of port channels and recolours from the application palette.
//
// The scene never writes a record. Following an editor, it redraws from what the editor
// announces; without one (the headless renderer) it draws a diagram once.

#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QObject>
#include <QPalette>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "canvas/device_item.h"
#include "canvas/group_item.h"
#include "canvas/inline_text.h"
#include "canvas/link_item.h"
#include "canvas/link_routing.h"
#include "canvas/stack_item.h"
#include "edit/change.h"
#include "model/diagram.h"

namespace ws::edit {
class Editor;
}

namespace ws::canvas {

// The value under a key of an id-keyed index, or an empty one when the key is absent.
template <class Map>
typename Map::mapped_type findOr(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? typename Map::mapped_type() : found->second;
}

inline const QRectF kSceneRect(-2000, -2000, 4000, 4000);

class Scene;

// The toolkit scene that a canvas scene draws into. The boxes in it tell it their moves, and it
// hands them to its canvas scene.
class ItemScene final : public QGraphicsScene {
  Q_OBJECT

 public:
  explicit ItemScene(Scene& owner) : Owner(owner) {}
  Scene& Owner;
};

class Scene : public QObject {
  Q_OBJECT

 public:
  explicit Scene(std::shared_ptr<ws::Diagram> diagram);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  std::unique_ptr<QGraphicsScene> QScene;  // owns every item placed in it
  std::shared_ptr<ws::Diagram> Diagram;    // the canvas's diagram, not a copy
  std::map<std::string, std::shared_ptr<DeviceItem>> Devices;
  std::map<std::string, std::shared_ptr<LinkItem>> Links;
  std::map<std::string, InlineTextItem*> Texts;
  std::map<std::string, std::shared_ptr<StackItem>> Stacks;
  std::map<std::string, GroupItem*> Groups;
  // Port channels. Every member link of a registered logical link has an entry telling how many
  // registered logical links bundle it and how many of those are hovered, so that its visibility
  // is known at once however many channels share it. Logical links over the same channel ports
  // share one member list: a channel of thousands of logical links keeps no copy per link.
  struct ChannelMembership {
    int owners = 0;
    int hovered = 0;
  };
  using MemberLink = std::pair<const std::string, ChannelMembership>;  // an entry of the map below
  using MemberLinks = std::vector<MemberLink*>;
  std::map<std::string, std::shared_ptr<const MemberLinks>> logicalMembers;
  std::unordered_map<std::string, ChannelMembership> memberToLogical;
  std::map<std::string, bool> logicalHover;
  std::optional<QPalette> palette;
  LayoutGrid layoutGrid;

  // Throws every item away and builds the scene again from the diagram.
  void RebuildFromDiagram();
  // Draws from what the editor announces from now on: the records a step added, removed or
  // changed, the elements it moved, new settings and a new diagram.
  void Follow(edit::Editor& editor);

  // Adding an element whose id the scene already shows keeps the item it has.
  std::shared_ptr<DeviceItem> AddDevice(const ws::Device& device);
  // Also takes the drawn links attached to the device's ports off the scene.
  void RemoveDevice(const std::string& deviceID);
  // Texts are plain text, selectable, and edited in place.
  InlineTextItem* AddText(const ws::Text& text);
  void RemoveText(const std::string& textID);
  GroupItem* AddGroup(const ws::Group& group);
  void RemoveGroup(const std::string& groupID);
  // Draws the group again as its record now stands.
  void UpdateGroup(const ws::Group& group);
  std::shared_ptr<StackItem> AddStack(const std::shared_ptr<ws::Stack>& stack);
  // Also takes the drawn links attached to the stack off the scene.
  void RemoveStack(const std::string& stackID);
  // None when either end cannot be resolved: the link stays in the diagram, undrawn.
  std::shared_ptr<LinkItem> AddLink(const std::shared_ptr<ws::Link>& link);
  // Draws links whose records are in the diagram, routing once at the end.
  void AddLinks(const std::vector<std::shared_ptr<ws::Link>>& links);
  // Leaves the record in the diagram and the other links where they are.
  void RemoveLink(const std::string& linkID);

  // Re-routes every link from scratch: groups parallel links, spreads them, places labels.
  void RefreshLinks();
  // Re-routes only the links of one device or stack ("device:<id>", "stack:<id>") in the slots
  // the last refresh gave them, moving their labels within the grid: a drag step must not
  // re-route a whole large diagram. The refresh that ends a move settles every label again.
  void RefreshLinksOf(const std::string& owner);

  void SetLogicalLinkHover(const std::string& logicalLinkID, bool hovered);
  void ApplyPalette(const std::optional<QPalette>& newPalette);

  // The item whose position is the element's: a device's or a stack's box, a text; none for any
  // other kind or an id the scene does not show.
  QGraphicsItem* PositionedItem(edit::Element kind, const std::string& id) const;

  // A device's or a stack's box moved (a drag, a step placing it): the links of its owner follow.
  void BoxMoved(const MovableRectItem& box);

  // The ids of the selected items tagged `type`, sorted, without repeats or empty ids.
  std::vector<std::string> SelectedIDs(std::string_view type) const;
  void SetItemsMovable(bool movable);

  std::shared_ptr<LinkEndpoint> resolveEndpoint(
      const std::string& deviceID, const std::string& portID,
      const std::optional<ws::StackEndpoint>& stack) const;
  QColor linkColor(std::string_view kind) const;

  // Port channels: which physical links a logical link bundles, and which are hidden.
  void registerLogicalLink(const ws::Link& logicalLink);
  std::vector<std::string> logicalMemberLinks(const ws::Link& logicalLink) const;
  std::vector<std::string> portChannelMembers(const std::string& deviceID,
                                              const std::string& portID) const;
  void updateMemberLinkVisibility(const std::string& linkID);

  void applyPaletteToDevice(DeviceItem* item, const QPalette* p) const;
  void applyPaletteToStack(StackItem* item, const QPalette* p) const;
  void applyPaletteToText(QGraphicsTextItem* item, const QPalette* p) const;
  void applyPaletteToLink(LinkItem* item, const QPalette* p) const;
  void applyPaletteToGroup(GroupItem* item, const QPalette* p) const;

 signals:
  // Items that links attach to have left the scene, so that nothing goes on using them (a link
  // being drawn from one of them).
  void anchorsRemoved();
  // The title of a group was edited in place, with the text as typed.
  void groupTitleEdited(const std::string& groupID, const QString& title);
  // A text's edit in place ended: kept (with the text as typed) or cancelled by Escape.
  void textEdited(const std::string& textID, const QString& text);
  void textEditCancelled(const std::string& textID);

 private:
  void addDiagramElements();
  void clearIndexes();
  void unregisterLogicalLinkID(const std::string& logicalLinkID);
  std::shared_ptr<const MemberLinks> channelMemberLinks(const ws::Link& logicalLink);
  void showMemberLink(const std::string& linkID, const ChannelMembership& membership);
  // What a step did, drawn.
  void removeRecords(const edit::Records& records);
  void redrawRecords(const edit::Records& records);
  void addRecords(const edit::Records& records);
  void placeElements(const std::vector<edit::Move>& moves);
  void redrawDevice(const ws::Device& device);
  // A stack shows its members' names and ports: the stacks holding any of the devices follow them.
  void redrawStacksOf(const std::vector<std::shared_ptr<ws::Device>>& devices);
  void redrawStack(const std::shared_ptr<ws::Stack>& stack);
  void redrawLink(const std::shared_ptr<ws::Link>& link);
  // Draws the links whose records end on the owner ("device:<id>", "stack:<id>").
  void addLinksOn(const std::string& owner);

  // While set, AddLink leaves all routing to the one refresh that ends the bulk add: each added
  // link would otherwise re-route every link, and the last refresh decides everything anyway.
  class BulkAdd {
   public:
    explicit BulkAdd(Scene& scene) : scene_(scene), was_(scene.bulkAdding_) {
      scene.bulkAdding_ = true;
    }
    ~BulkAdd() {
      scene_.bulkAdding_ = was_;
      if (!was_) scene_.bulkChannels_.reset();
    }
    BulkAdd(const BulkAdd&) = delete;
    BulkAdd& operator=(const BulkAdd&) = delete;

   private:
    Scene& scene_;
    bool was_;
  };
  bool bulkAdding_ = false;
  // The records stand still while a bulk add runs: the links at each port are indexed once, and
  // each channel's members are found once for all the logical links over it.
  struct ChannelIndex;
  std::shared_ptr<ChannelIndex> bulkChannels_;

  // The drawn links of each device or stack, by the names RefreshLinksOf takes.
  std::unordered_map<std::string, std::set<std::string>> linksByOwner_;
};

std::unique_ptr<Scene> NewScene(std::shared_ptr<ws::Diagram> diagram);

// "#rrggbb" or "rrggbb", either case, white space around ignored; none for anything else.
std::optional<QColor> parseHexColor(std::string_view text);

}  // namespace ws::canvas
