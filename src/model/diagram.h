#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/shared_text.h"
#include "model/time.h"

namespace ws {

// A collection that may never have been created: absent collections are written as null and
// read from null or a missing key; an empty one is written as {} or [].
template <class T>
using Maybe = std::optional<T>;

// Creates an absent collection so that it can be added to.
template <class T>
T& Ensure(std::optional<T>& collection) {
  if (!collection) collection.emplace();
  return *collection;
}

template <class T>
using RecordMap = std::map<std::string, std::shared_ptr<T>>;
using StringMap = std::map<std::string, std::string>;

// The record under `id`, or none when the collection is absent or has no such record.
template <class T>
std::shared_ptr<T> FindRecord(const Maybe<RecordMap<T>>& records, const std::string& id) {
  if (!records) return nullptr;
  const auto found = records->find(id);
  return found == records->end() ? nullptr : found->second;
}

// The records under `ids` that exist, in the order of ids.
template <class T>
std::vector<std::shared_ptr<T>> FindRecords(const Maybe<RecordMap<T>>& records,
                                            const std::vector<std::string>& ids) {
  std::vector<std::shared_ptr<T>> found;
  for (const std::string& id : ids)
    if (auto record = FindRecord(records, id)) found.push_back(std::move(record));
  return found;
}

// A port's texts other than its id and notes repeat across a network's devices, and are shared.
struct Port {
  std::string ID;
  SharedText TemplateID;
  SharedText Name;
  SharedText Kind;
  SharedText ComboGroup;
  SharedText Side;
  int64_t Order = 0;
  SharedText Speed;
  bool PoE = false;
  SharedText Role;
  bool VLANCapable = false;
  std::string Notes;
  bool Disabled = false;
  std::vector<std::string> ChannelMembers;
};

struct DeviceLabels {
  bool ShowHostname = false;
  bool ShowIP = false;
  bool ShowVLAN = false;
};

struct Device {
  std::string ID;
  std::string TemplateID;
  std::string Icon;
  std::string Hostname;
  std::string UUID;
  std::string ManagementIP;
  std::string ManagementPortID;
  std::string Location;
  std::string Rack;
  std::string Role;
  std::string Notes;
  std::vector<std::string> Tags;
  double PosX = 0;
  double PosY = 0;
  Maybe<RecordMap<Port>> Ports;
  DeviceLabels Labels;
};

struct PortRef {
  std::string DeviceID;
  std::string PortID;
};

struct StackEndpoint {
  std::string StackID;
  std::string MemberID;
  std::string PortID;
  bool Abstract = false;
};

struct Point {
  double X = 0;
  double Y = 0;
};

struct Link {
  std::string ID;
  PortRef PortA;
  PortRef PortB;
  std::optional<StackEndpoint> StackA;
  std::optional<StackEndpoint> StackB;
  std::string Kind;
  std::string Label;
  std::vector<Point> BendPoints;
};

struct StackMember {
  std::string ID;
  std::string DeviceID;
  int64_t MemberNo = 0;
  std::string Role;
  int64_t PosIndex = 0;
};

struct StackPort {
  std::string ID;
  std::string Name;
  std::string Kind;
  std::string Side;
  int64_t Order = 0;
  std::string MemberID;
  bool Abstract = false;
};

struct StackLink {
  std::string ID;
  std::string From;
  std::string To;
  std::string Kind;
  std::string Label;
};

struct Stack {
  std::string ID;
  std::string Name;
  std::string Vendor;
  std::string Model;
  double PosX = 0;
  double PosY = 0;
  Maybe<std::vector<StackMember>> Members;
  Maybe<std::vector<StackPort>> Ports;
  Maybe<std::vector<StackLink>> Links;
  StringMap Metadata;
};

struct Text {
  std::string ID;
  std::string Text;
  double PosX = 0;
  double PosY = 0;
};

struct Group {
  std::string ID;
  std::string Title;
  double PosX = 0;
  double PosY = 0;
  double Width = 0;
  double Height = 0;
};

struct ViewState {
  double Zoom = 0;
  double CenterX = 0;
  double CenterY = 0;
  bool ShowGrid = false;
  bool SnapToGrid = false;
};

struct DiagramSettings {
  Maybe<StringMap> LinkColors;
  Maybe<StringMap> StackLinkColors;
};

struct Diagram {
  std::string ID;
  std::string Title;
  Time CreatedAt;
  Time UpdatedAt;
  Maybe<RecordMap<Device>> Devices;
  Maybe<RecordMap<Link>> Links;
  Maybe<RecordMap<Text>> Texts;
  Maybe<RecordMap<Group>> Groups;
  Maybe<RecordMap<Stack>> Stacks;
  DiagramSettings Settings;
  ViewState View;
};

// The kinds of link and of stack link, in the order they are shown to the user.
inline constexpr std::array<const char*, 4> kLinkKinds = {"copper", "fiber", "serial", "logical"};
inline constexpr std::array<const char*, 4> kStackLinkKinds = {"stack", "ring", "mesh", "line"};

// The colour a table gives a kind; "" when the table is absent or has none.
std::string KindColor(const Maybe<StringMap>& colors, const std::string& kind);

// The default colour table for link kinds and stack link kinds; a fresh pair of maps per call.
DiagramSettings DefaultDiagramSettings();

// A new diagram with the given identifier, empty collections, default colours and view.
std::shared_ptr<Diagram> NewDiagram(const std::string& id);

}  // namespace ws
