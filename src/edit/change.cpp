#include "edit/change.h"

#include <tuple>
#include <utility>

namespace ws::edit {
namespace {

// Exact; the NaN of a damaged record counts as equal to itself, so that it never reads as a change.
bool sameNumber(double a, double b) { return a == b || (a != a && b != b); }

bool samePlace(double ax, double ay, double bx, double by) {
  return sameNumber(ax, bx) && sameNumber(ay, by);
}

template <class T>
void revise(std::vector<Revision<T>>& into, const std::shared_ptr<T>& record, T after) {
  if (!record || Same(*record, after)) return;
  into.push_back({record, *record, std::move(after)});
}

template <class T>
void collect(std::vector<std::shared_ptr<T>>& into, const std::vector<Revision<T>>& from) {
  for (const Revision<T>& revision : from) into.push_back(revision.Record);
}

bool sameEnd(const std::optional<ws::StackEndpoint>& a, const std::optional<ws::StackEndpoint>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::tie(a->StackID, a->MemberID, a->PortID, a->Abstract) ==
                   std::tie(b->StackID, b->MemberID, b->PortID, b->Abstract);
}

auto fields(const ws::StackMember& m) {
  return std::tie(m.ID, m.DeviceID, m.MemberNo, m.Role, m.PosIndex);
}
auto fields(const ws::StackPort& p) {
  return std::tie(p.ID, p.Name, p.Kind, p.Side, p.Order, p.MemberID, p.Abstract);
}
auto fields(const ws::StackLink& l) { return std::tie(l.ID, l.From, l.To, l.Kind, l.Label); }

template <class T>
bool sameList(const Maybe<std::vector<T>>& a, const Maybe<std::vector<T>>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->size() != b->size()) return false;
  for (size_t i = 0; i < a->size(); ++i)
    if (fields((*a)[i]) != fields((*b)[i])) return false;
  return true;
}

}  // namespace

Records Revisions::records() const {
  Records r;
  collect(r.Devices, Devices);
  collect(r.Texts, Texts);
  collect(r.Groups, Groups);
  collect(r.Links, Links);
  collect(r.Stacks, Stacks);
  return r;
}

void Revise(Revisions& r, const std::shared_ptr<ws::Device>& record, ws::Device after) {
  revise(r.Devices, record, std::move(after));
}
void Revise(Revisions& r, const std::shared_ptr<ws::Text>& record, ws::Text after) {
  revise(r.Texts, record, std::move(after));
}
void Revise(Revisions& r, const std::shared_ptr<ws::Group>& record, ws::Group after) {
  revise(r.Groups, record, std::move(after));
}
void Revise(Revisions& r, const std::shared_ptr<ws::Link>& record, ws::Link after) {
  revise(r.Links, record, std::move(after));
}
void Revise(Revisions& r, const std::shared_ptr<ws::Stack>& record, ws::Stack after) {
  revise(r.Stacks, record, std::move(after));
}

bool Same(const ws::Device& a, const ws::Device& b) {
  const auto text = [](const ws::Device& d) {
    return std::tie(d.ID, d.TemplateID, d.Icon, d.Hostname, d.UUID, d.ManagementIP,
                    d.ManagementPortID, d.Location, d.Rack, d.Role, d.Notes, d.Tags,
                    d.Labels.ShowHostname, d.Labels.ShowIP, d.Labels.ShowVLAN);
  };
  return text(a) == text(b) && samePlace(a.PosX, a.PosY, b.PosX, b.PosY) && a.Ports == b.Ports;
}

bool Same(const ws::Text& a, const ws::Text& b) {
  return a.ID == b.ID && a.Text == b.Text && samePlace(a.PosX, a.PosY, b.PosX, b.PosY);
}

bool Same(const ws::Group& a, const ws::Group& b) {
  return a.ID == b.ID && a.Title == b.Title && samePlace(a.PosX, a.PosY, b.PosX, b.PosY) &&
         samePlace(a.Width, a.Height, b.Width, b.Height);
}

bool Same(const ws::Link& a, const ws::Link& b) {
  const auto text = [](const ws::Link& l) {
    return std::tie(l.ID, l.PortA.DeviceID, l.PortA.PortID, l.PortB.DeviceID, l.PortB.PortID,
                    l.Kind, l.Label);
  };
  if (text(a) != text(b) || !sameEnd(a.StackA, b.StackA) || !sameEnd(a.StackB, b.StackB) ||
      a.BendPoints.size() != b.BendPoints.size())
    return false;
  for (size_t i = 0; i < a.BendPoints.size(); ++i) {
    const ws::Point &p = a.BendPoints[i], &q = b.BendPoints[i];
    if (!samePlace(p.X, p.Y, q.X, q.Y)) return false;
  }
  return true;
}

bool Same(const ws::Stack& a, const ws::Stack& b) {
  return std::tie(a.ID, a.Name, a.Vendor, a.Model, a.Metadata) ==
             std::tie(b.ID, b.Name, b.Vendor, b.Model, b.Metadata) &&
         samePlace(a.PosX, a.PosY, b.PosX, b.PosY) && sameList(a.Members, b.Members) &&
         sameList(a.Ports, b.Ports) && sameList(a.Links, b.Links);
}

bool Same(const ws::DiagramSettings& a, const ws::DiagramSettings& b) {
  return a.LinkColors == b.LinkColors && a.StackLinkColors == b.StackLinkColors;
}

}  // namespace ws::edit
