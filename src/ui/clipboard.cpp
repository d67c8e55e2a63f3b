#include "ui/clipboard.h"

#include <string>

#include "json/diagram_codec.h"

namespace ws::ui {

std::unique_ptr<QMimeData> RecordsMimeData(const canvas::Records& records) {
  ws::Diagram carrier;
  for (const auto& device : records.Devices)
    if (device) Ensure(carrier.Devices)[device->ID] = device;
  for (const auto& text : records.Texts)
    if (text) Ensure(carrier.Texts)[text->ID] = text;
  auto data = std::make_unique<QMimeData>();
  const Result<std::string> json = json::EncodeDiagram(carrier, true);
  if (json) data->setData(kRecordsMimeType, QByteArray::fromStdString(*json));
  return data;
}

std::optional<canvas::Records> RecordsFromMimeData(const QMimeData* data) {
  if (!data || !data->hasFormat(kRecordsMimeType)) return std::nullopt;
  const QByteArray bytes = data->data(kRecordsMimeType);
  ws::Diagram carrier;
  if (!json::DecodeDiagram(std::string_view(bytes.constData(), bytes.size()), carrier))
    return std::nullopt;
  canvas::Records records;
  if (carrier.Devices)
    for (const auto& [id, device] : *carrier.Devices)
      if (device) records.Devices.push_back(device);
  if (carrier.Texts)
    for (const auto& [id, text] : *carrier.Texts)
      if (text) records.Texts.push_back(text);
  if (records.empty()) return std::nullopt;
  return records;
}

}  // namespace ws::ui
