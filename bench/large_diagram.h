#pragma once

// The large documents the benchmarks measure: a campus of 1,000 (or more) switches with 48 ports
// each and two links per switch, and a dense diagram of 2,000 devices joined by 10,000 links.

#include <memory>
#include <string>
#include <vector>

#include "model/diagram.h"
#include "model/id.h"

namespace ws::bench {

// Text and a number; spelt out because GCC 12 misreads "text" + std::to_string(n) (-Wrestrict).
inline std::string Numbered(std::string text, int n) {
  text += std::to_string(n);
  return text;
}

inline std::shared_ptr<Port> MakePort(const std::string& id, const std::string& name,
                                      const std::string& side, int order) {
  auto port = std::make_shared<Port>();
  port->ID = id;
  port->TemplateID = id;
  port->Name = name;
  port->Kind = "RJ45";
  port->Side = side;
  port->Order = order;
  port->Speed = "1G";
  port->PoE = true;
  return port;
}

inline std::shared_ptr<Device> MakeSwitch(int i, double x, double y, int ports,
                                          const char* const* sides, int sideCount) {
  auto dev = std::make_shared<Device>();
  dev->ID = NewID();
  dev->TemplateID = "cisco-cbs350-48p-4g";
  dev->Icon = "device_icons/switch.png";
  dev->Hostname = Numbered("sw-", i);
  dev->UUID = NewID();
  dev->PosX = x;
  dev->PosY = y;
  auto& map = Ensure(dev->Ports);
  for (int p = 1; p <= ports; ++p) {
    const std::string id = Numbered("gi1-0-", p);
    map[id] = MakePort(id, Numbered("Gi1/0/", p), sides[p % sideCount], p);
  }
  return dev;
}

inline std::shared_ptr<Link> MakeLink(const Device& a, int portA, const Device& b, int portB) {
  auto link = std::make_shared<Link>();
  link->ID = NewID();
  link->PortA = {a.ID, Numbered("gi1-0-", portA)};
  link->PortB = {b.ID, Numbered("gi1-0-", portB)};
  link->Kind = "copper";
  link->Label = "Gi1/0/" + std::to_string(portA) + " -> Gi1/0/" + std::to_string(portB);
  return link;
}

// `count` switches (1,000 unless told) of 48 bottom ports in rows of 40, and two links per
// switch between them.
inline std::shared_ptr<Diagram> CampusDiagram(int count = 1000) {
  static const char* const bottom[] = {"bottom"};
  auto d = NewDiagram(NewID());
  std::vector<std::shared_ptr<Device>> devices;
  for (int i = 0; i < count; ++i) {
    devices.push_back(MakeSwitch(i, (i % 40) * 180.5, (i / 40) * 140.25, 48, bottom, 1));
    (*d->Devices)[devices.back()->ID] = devices.back();
  }
  for (int i = 0; i < 2 * count; ++i) {
    auto link = MakeLink(*devices[i % count], i / count * 2 + 1, *devices[(i * 7 + 1) % count],
                         i / count * 2 + 2);
    (*d->Links)[link->ID] = link;
  }
  return d;
}

// 2,000 devices of 24 ports on all four sides in rows of 50; each device links to five
// neighbours, so that every device has about ten links and some pairs run in parallel. The
// device "sw-1025" has ten more, twenty in all, to drag around.
inline std::shared_ptr<Diagram> DenseDiagram() {
  static const char* const sides[] = {"top", "right", "bottom", "left"};
  auto d = NewDiagram(NewID());
  std::vector<std::shared_ptr<Device>> devices;
  constexpr int kDevices = 2000, kColumns = 50;
  for (int i = 0; i < kDevices; ++i) {
    devices.push_back(
        MakeSwitch(i, (i % kColumns) * 300.0 - 7500, (i / kColumns) * 220.0 - 4400, 24, sides, 4));
    (*d->Devices)[devices.back()->ID] = devices.back();
  }
  const int steps[] = {1, kColumns, kColumns + 1, 2, 1};
  for (int i = 0; i < kDevices; ++i) {
    for (int k = 0; k < 5; ++k) {
      const int j = (i + steps[k]) % kDevices;
      auto link = MakeLink(*devices[i], 1 + (2 * k) % 24, *devices[j], 2 + (2 * k + 5) % 24);
      (*d->Links)[link->ID] = link;
    }
  }
  for (int k = 0; k < 10; ++k) {
    auto link = MakeLink(*devices[1025], 13 + k, *devices[1025 + 2 * kColumns + k - 5], 20);
    (*d->Links)[link->ID] = link;
  }
  return d;
}

// A three-tier campus of 1,000 switches: 2 cores and 20 distribution switches (100 ports) with
// their roles, 978 access switches (48 ports) without one, each with uplinks to two distribution
// switches; 1,997 links. Placed on a grid of rows of 40, as drawn by hand.
inline std::shared_ptr<Diagram> ThreeTierCampus() {
  static const char* const bottom[] = {"bottom"};
  auto d = NewDiagram(NewID());
  std::vector<std::shared_ptr<Device>> devices;
  for (int i = 0; i < 1000; ++i) {
    const int ports = i >= 2 && i < 22 ? 100 : 48;
    devices.push_back(MakeSwitch(i, (i % 40) * 840.0, (i / 40) * 160.0, ports, bottom, 1));
    devices.back()->Role = i < 2 ? "core" : i < 22 ? "distribution" : "";
    (*d->Devices)[devices.back()->ID] = devices.back();
  }
  const auto link = [&](int a, int portA, int b, int portB) {
    auto l = MakeLink(*devices[a], portA, *devices[b], portB);
    (*d->Links)[l->ID] = l;
  };
  link(0, 48, 1, 48);
  for (int i = 2; i < 22; ++i) {
    link(0, i, i, 99);
    link(1, i, i, 100);
  }
  for (int i = 22; i < 1000; ++i) {
    const int first = 2 + (i - 22) % 20, second = 2 + (i - 22 + 7) % 20;
    link(first, 1 + (i - 22) / 20, i, 47);
    link(second, 50 + (i - 22) / 20, i, 48);
  }
  return d;
}

}  // namespace ws::bench
