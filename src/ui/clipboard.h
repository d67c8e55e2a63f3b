#pragma once

// Devices and texts on the clipboard, for pasting into this or another document of the program:
// the records as a diagram in the document file's JSON layout holding only them.

#include <QMimeData>
#include <memory>
#include <optional>

#include "canvas/duplicate.h"

namespace ws::ui {

inline constexpr const char* kRecordsMimeType = "application/x-wirescape-records";

std::unique_ptr<QMimeData> RecordsMimeData(const canvas::Records& records);

// The records the data carries; none when it carries none of ours or they cannot be read.
std::optional<canvas::Records> RecordsFromMimeData(const QMimeData* data);

}  // namespace ws::ui
