#pragma once

// Neighbour tables as devices report them (LLDP, CDP) or as an inventory exports its cables: one
// entry per cable seen from one end. Readers turn each output format into these; nothing here
// knows a diagram.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace ws::neighbours {

// One neighbour as one device reported it: the cable from its local port to the remote port.
struct Neighbour {
  std::string LocalDevice;   // empty: the file's local device (a cable list names both ends)
  std::string LocalPort;     // empty when the output names none
  std::string LocalParent;   // the aggregate the local port is a member of, where reported
  std::string RemoteDevice;  // system name or device id as reported (a CDP serial still attached)
  std::string RemotePort;    // port id or interface name, as reported
  // The id of the aggregate the remote port is a member of, where reported (LLDP's 802.3 link
  // aggregation field); links to ports of one aggregate become one port channel.
  std::string RemoteAggregate;
  std::string RemotePlatform;  // platform, model or system description
  std::string RemoteManagementIP;
  std::vector<std::string> Capabilities;  // as reported: "Router", "Bridge", "Switch", ...
  int Line = 0;  // the 1-based line where its block starts; 0 where the format has no lines
};

enum class Format {
  LldpdJson,
  LldpdJson0,
  LldpdXml,
  LldpdKeyValue,
  CiscoCdp,     // IOS, IOS-XE and NX-OS "show cdp neighbors detail"
  CiscoLldp,    // IOS, IOS-XE and NX-OS "show lldp neighbors detail"
  AristaLldp,   // EOS "show lldp neighbors detail"
  JuniperLldp,  // Junos "show lldp neighbors"
  CableCsv,
};

// The format's name as the import dialog lists it.
inline std::string_view FormatName(Format format) {
  switch (format) {
    case Format::LldpdJson:
      return "lldpd JSON";
    case Format::LldpdJson0:
      return "lldpd JSON (json0)";
    case Format::LldpdXml:
      return "lldpd XML";
    case Format::LldpdKeyValue:
      return "lldpd key-value";
    case Format::CiscoCdp:
      return "Cisco CDP";
    case Format::CiscoLldp:
      return "Cisco LLDP";
    case Format::AristaLldp:
      return "Arista LLDP";
    case Format::JuniperLldp:
      return "Juniper LLDP";
    case Format::CableCsv:
      return "Cable CSV";
  }
  return "unknown";
}

struct NeighbourTable {
  Format Kind = Format::LldpdJson;
  std::string LocalDevice;  // as the output names it (a prompt line); empty when it does not
  std::vector<Neighbour> Neighbours;
  // Entries left out, each with where it was and why ("line 12: a device name longer than 255
  // bytes"), for the import's summary.
  std::vector<std::string> Refused;
};

// The most entries one import takes: far beyond any campus (a few thousand devices with some
// dozens of neighbours each), and few enough that planning and drawing them stay in seconds.
// A reader stops once a table holds more.
inline constexpr size_t kMaxImportEntries = 100'000;
// The most entries that one device reports, or that name one device as their neighbour: more
// than the ports of the largest chassis.
inline constexpr size_t kMaxDeviceEntries = 10'000;

// A count as the messages write it: "100,000".
inline std::string CountText(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Why a table or an import with more than kMaxImportEntries entries is refused.
inline std::string TooManyEntries() {
  return "more than " + CountText(kMaxImportEntries) +
         " neighbour entries, the most one import takes";
}

// Each reader answers none when the text is not in its formats, and an error naming the line
// (when the format has lines) when it is but a block cannot be read.
std::optional<Result<NeighbourTable>> ReadLldpd(std::string_view text);
std::optional<Result<NeighbourTable>> ReadDeviceCli(std::string_view text);
std::optional<Result<NeighbourTable>> ReadCableCsv(std::string_view text);

}  // namespace ws::neighbours
