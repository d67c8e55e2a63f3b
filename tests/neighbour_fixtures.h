#pragma once

// Neighbour tables written for the tests: a core switch's CDP listing, as its prompt names it.

namespace ws::test {

// A core switch's CDP table, as its prompt names it, with two access switches.
constexpr const char* kCoreCdp = R"(core-sw1#show cdp neighbors detail
-------------------------
Device ID: access-1.example.com
Entry address(es):
  IP address: 10.0.10.21
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP
Interface: TenGigabitEthernet1/1/1,  Port ID (outgoing port): GigabitEthernet0/1
Holdtime : 150 sec

-------------------------
Device ID: access-2.example.com
Entry address(es):
  IP address: 10.0.10.22
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP
Interface: TenGigabitEthernet1/1/2,  Port ID (outgoing port): GigabitEthernet0/1
Holdtime : 150 sec
)";

}  // namespace ws::test
