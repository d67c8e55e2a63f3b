#pragma once

// Rules about links that every part of the program shares: which device a link ends on, and the
// label a link gets when it has none.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/diagram.h"

namespace ws::edit {

// Whether the link is drawn on the device at either end. An end that names a stack is drawn on
// the stack; a device end is matched by its exact id, as the drawing resolves it.
bool LinkEndsOnDevice(const ws::Link& link, const std::string& deviceID);

// The name an end shows: the port's name, else its id; a stack port's name, else its id.
std::string EndpointLabel(const ws::Diagram& diagram, const ws::PortRef& port,
                          const std::optional<ws::StackEndpoint>& stack);

// Whether both ends of the link name something that can be drawn.
bool LinkDrawable(const ws::Diagram& diagram, const ws::Link& link);

// "<a> -> <b>" for a drawable link without a label; empty when it keeps the one it has.
std::string DefaultLinkLabel(const ws::Diagram& diagram, const ws::Link& link);

// Gives every drawable link without a label its default one, as opening a diagram does.
void FillLinkLabels(ws::Diagram& diagram);

// The port at one end of a link (a stack member's port for a stack end); none for a whole stack
// or a port that is not there.
std::shared_ptr<ws::Port> EndPort(const ws::Diagram& diagram, const ws::PortRef& port,
                                  const std::optional<ws::StackEndpoint>& stack);
// The kind of the port at one end of a link (a stack member's port for a stack end); empty for a
// whole stack or a port that is not there.
std::string EndPortKind(const ws::Diagram& diagram, const ws::PortRef& port,
                        const std::optional<ws::StackEndpoint>& stack);
// Port kinds that stand for a port channel.
bool IsLogicalPortKind(std::string_view kind);
// Port kinds of optical modules: SFP, SFP+, QSFP and their faster kin (SFP28, QSFP28, ...).
bool IsOpticalPortKind(std::string_view kind);
// The kind a new link between ports of these kinds gets: "logical" when either is a port
// channel, "fiber" when both are optical, else "copper".
std::string LinkKindForPorts(std::string_view kindA, std::string_view kindB);
// Whether a link joins an optical port to one that is not: both kinds known, neither logical.
bool PortMediaDiffer(std::string_view kindA, std::string_view kindB);

}  // namespace ws::edit
