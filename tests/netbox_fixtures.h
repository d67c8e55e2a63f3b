#pragma once

// Small NetBox device-type files written for the tests: one of each shape the import meets.

#include <string>

namespace ws::test::netbox {

// A 48-port PoE access switch with four SFP uplinks, a management port and a console port.
inline std::string switchYAML() {
  std::string y =
      "manufacturer: Cisco\n"
      "model: Catalyst 9300L-48P-4G\n"
      "slug: c9300l-48p-4g\n"
      "part_number: C9300L-48P-4G\n"
      "u_height: 1\n"
      "is_full_depth: false\n"
      "comments: |\n"
      "  Stackable access switch.\n"
      "  Second line is left out.\n"
      "interfaces:\n";
  for (int i = 1; i <= 48; ++i) {
    y += "  - name: GigabitEthernet1/0/" + std::to_string(i) +
         "\n    type: 1000base-t\n    poe_mode: pse\n    poe_type: type2-ieee802.3at\n";
  }
  for (int i = 1; i <= 4; ++i) {
    y += "  - name: GigabitEthernet1/1/" + std::to_string(i) + "\n    type: 1000base-x-sfp\n";
  }
  y += "  - name: GigabitEthernet0/0\n    type: 1000base-t\n    mgmt_only: true\n"
       "console-ports:\n  - name: con 0\n    type: rj-45\n"
       "power-ports:\n  - name: PS-A\n    type: iec-60320-c14\n";
  return y;
}

// A small router: fast uplinks, logical interfaces to leave out, two names with one slug.
inline constexpr const char* kRouterYAML = R"(manufacturer: MikroTik
model: RB5009UG+S+IN
slug: MikroTik-RB5009UG-S-IN
interfaces:
  - name: ether1
    type: 2.5gbase-t
    enabled: false
  - name: sfp-sfpplus1
    type: 10gbase-x-sfpp
  - name: bridge
    type: bridge
  - name: loopback0
    type: virtual
  - name: bond1
    type: lag
  - name: Port/1
    type: 25gbase-x-sfp28
  - name: port-1
    type: 100gbase-x-qsfp28
  - name: lte1
    type: lte
  - name: fe0
    type: 100base-tx
  - name: serial0
    type: t1
module-bays:
  - name: Slot 1
)";

// An access point: powered over its one copper port, radios that are no ports.
inline constexpr const char* kAPYAML = R"(manufacturer: Ubiquiti
model: U6 Pro
interfaces:
  - name: eth0
    type: 1000base-t
    poe_mode: pd
  - name: radio0
    type: ieee802.11ax
  - name: radio1
    type: ieee802.11ac
)";

// Nine levels of ten aliases: a billion nodes once expanded, a few lines as written.
inline std::string laughsYAML() {
  std::string y = "manufacturer: Acme\nmodel: Laugh\na0: &a0 [lol]\n";
  for (int i = 1; i <= 9; ++i) {
    y += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
    for (int j = 0; j < 10; ++j) y += (j ? ", *a" : "*a") + std::to_string(i - 1);
    y += "]\n";
  }
  return y + "interfaces: *a9\n";
}

inline constexpr const char* kBrokenYAML = "manufacturer: Acme\nmodel: [unclosed\n";

}  // namespace ws::test::netbox
