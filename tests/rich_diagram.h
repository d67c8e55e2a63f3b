#pragma once

// A diagram with every field of every record set to something other than its zero value, so
// that a reader or writer that drops or mixes up any field shows it.

#include <memory>

#include "model/diagram.h"

namespace ws::test {

inline std::shared_ptr<Diagram> RichDiagram() {
  auto d = std::make_shared<Diagram>();
  d->ID = "diagram-1";
  d->Title = "Campus <core> & \"edge\"";
  d->CreatedAt = Time::FromUnix(1714555812, 123456789);
  d->UpdatedAt = Time::FromUnix(1714559999, 5000);
  d->Settings = DefaultDiagramSettings();
  (*d->Settings.LinkColors)["custom"] = "#010203";
  d->View = {1.75, -40.5, 1e-7, true, true};

  auto port = std::make_shared<Port>();
  *port = {"gi1", "tp-gi1", "Gi1/0/1", "RJ45", "combo-1",     "left", 3,
           "10G", true,     "uplink",  true,   "spare\nline", true,   {"gi2", "gi3"}};
  auto dev = std::make_shared<Device>();
  dev->ID = "dev-1";
  dev->TemplateID = "cisco-x";
  dev->Icon = "device_icons/router.png";
  dev->Hostname = "core-1";
  dev->UUID = "uuid-1";
  dev->ManagementIP = "10.0.0.1";
  dev->ManagementPortID = "gi1";
  dev->Location = "hall";
  dev->Rack = "r2";
  dev->Role = "core";
  dev->Notes = "é ✓ \xe2\x80\xa8";
  dev->Tags = {"a", "b"};
  dev->PosX = -12.25;
  dev->PosY = 1e21;
  dev->Ports = RecordMap<Port>{{"gi1", port}};
  dev->Labels = {true, true, true};
  d->Devices = RecordMap<Device>{{"dev-1", dev}};

  auto link = std::make_shared<Link>();
  *link = {"link-1",
           {"dev-1", "gi1"},
           {"dev-2", "gi9"},
           StackEndpoint{"stack-1", "m1", "sp1", true},
           StackEndpoint{"stack-1", "m2", "sp2", false},
           "fiber",
           "to core",
           {{1.5, -2}, {3, 4.125}}};
  d->Links = RecordMap<Link>{{"link-1", link}};

  auto text = std::make_shared<Text>();
  *text = {"text-1", "note", 5, 6};
  d->Texts = RecordMap<Text>{{"text-1", text}};
  auto group = std::make_shared<Group>();
  *group = {"group-1", "floor", 1, 2, 300, 200};
  d->Groups = RecordMap<Group>{{"group-1", group}};

  auto stack = std::make_shared<Stack>();
  stack->ID = "stack-1";
  stack->Name = "pair";
  stack->Vendor = "v";
  stack->Model = "m";
  stack->PosX = 7;
  stack->PosY = 8;
  stack->Members = std::vector<StackMember>{{"m1", "dev-1", 1, "active", 0}, {"m2", "", 2, "", 1}};
  stack->Ports = std::vector<StackPort>{{"sp1", "S1", "stack", "top", 1, "m1", true}};
  stack->Links = std::vector<StackLink>{{"sl1", "m1", "m2", "ring", "r"}};
  stack->Metadata = {{"site", "x"}, {"floor", "2"}};
  d->Stacks = RecordMap<Stack>{{"stack-1", stack}};
  return d;
}

}  // namespace ws::test
