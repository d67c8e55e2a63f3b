#pragma once

// Turns neighbour tables into what a diagram lacks: the devices, ports and links they report
// that it does not have yet. The diagram itself is only read; the caller applies the plan as one
// step. What cannot be decided (a port name that fits two ports, two reports of one port that
// disagree) is reported, never guessed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/diagram.h"
#include "neighbours/neighbour_table.h"
#include "templates/template.h"

namespace ws::neighbours {

// One file's table, with the device that reported it.
struct ImportInput {
  std::string FileName;     // as shown in the summary
  std::string LocalDevice;  // the reporting device's host name
  NeighbourTable Table;
};

struct ImportSummary {
  int DevicesAdded = 0;
  int LinksAdded = 0;
  int PortsAdded = 0;                  // ports added to devices that lacked a reported one
  int ChannelsAdded = 0;               // port channels made from members reported under one parent
  int NoLocalPort = 0;                 // entries that name no local port: a device, but no link
  // Reports of one port that disagree, a port reported as cabled to itself, and ambiguous names
  // (a port name that fits two ports, a short host name that fits two full ones).
  std::vector<std::string> Conflicts;
  std::vector<std::string> NotSeen;  // links of the diagram that no report mentions
  std::vector<std::string> Refused;  // entries the readers left out, with file, line and why
  // Cables whose far port was reported only as a MAC address or a number, and that no other
  // report or link places.
  std::vector<std::string> NotPlaced;
};

struct ImportPlan {
  std::vector<std::shared_ptr<ws::Device>> NewDevices;
  // Copies of devices of the diagram with reported ports or a management address added; each
  // takes the place of the record of its id.
  std::vector<std::shared_ptr<ws::Device>> ChangedDevices;
  std::vector<std::shared_ptr<ws::Link>> NewLinks;
  ImportSummary Summary;
};

// Makes a new device (fresh id, every port of the template) from a template.
using DeviceMaker = std::function<std::shared_ptr<ws::Device>(const templates::Template&)>;

// Whether one import may take the inputs: at most kMaxImportEntries entries in all, and at most
// kMaxDeviceEntries reported by one device or naming one device as their neighbour. The error
// names the limit (and the device) that the inputs pass.
Status CheckLimits(const std::vector<ImportInput>& inputs);

// What the inputs add to the diagram. New devices come from the best matching template of the
// catalogue (or a plain device when none matches) and are placed on a grid beside the drawing.
ImportPlan PlanImport(const ws::Diagram& diagram, const std::vector<ImportInput>& inputs,
                      const std::vector<templates::Template>& catalogue,
                      const DeviceMaker& makeDevice);

// Puts the plan into the diagram directly, for a diagram that keeps no undo history (the
// command-line importer).
void ApplyPlan(ws::Diagram& diagram, const ImportPlan& plan);

// The template a reported platform or description names best; none when none fits.
const templates::Template* MatchTemplate(const std::vector<templates::Template>& catalogue,
                                         const std::string& platform);

// The summary as plain text, one line per count, then the conflicts and the links not seen, then
// the links not placed and the refused entries when there are any. Control characters in names
// show as \xNN.
std::string SummaryText(const ImportSummary& summary);

}  // namespace ws::neighbours
