// Reader of cable lists exported from an inventory as CSV: one cable a row, named by the device
// and port at each end. Quoting follows RFC 4180, which spreadsheet exports follow closely enough.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/text.h"
#include "neighbours/neighbour_table.h"

namespace ws::neighbours {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Far more columns than any inventory export has; a line of nothing but commas would otherwise
// cost a string per comma.
constexpr size_t kMaxFields = 1000;

struct Record {
  std::vector<std::string> fields;
  int line = 0;  // where the record starts; a quoted field may carry it over several lines
  bool blank = false;
};

class CsvCursor {
 public:
  explicit CsvCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }

  // Reads the record at the cursor. False when a quoted field runs to the end of the text
  // (OpenQuoteLine() then names where it opened) or when the record has more than kMaxFields
  // fields (TooWide()).
  bool Next(Record& record) {
    record.fields.clear();
    record.line = line_;
    bool quoted = false;
    while (true) {
      std::string field;
      size_t p = pos_;
      while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
      if (p < text_.size() && text_[p] == '"') {
        quoted = true;
        open_quote_line_ = line_;
        pos_ = p + 1;
        if (!ReadQuoted(field)) return false;
      }
      // Unquoted text, or whatever a sloppy export left after the closing quote.
      while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n') {
        field.push_back(text_[pos_++]);
      }
      record.fields.push_back(std::move(field));
      if (record.fields.size() > kMaxFields) {
        too_wide_ = true;
        return false;
      }
      if (pos_ >= text_.size()) break;
      if (text_[pos_++] == '\n') {
        ++line_;
        break;
      }
    }
    record.blank = !quoted && record.fields.size() == 1 && TrimSpace(record.fields[0]).empty();
    return true;
  }

  int OpenQuoteLine() const { return open_quote_line_; }
  bool TooWide() const { return too_wide_; }

 private:
  bool ReadQuoted(std::string& field) {
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          field.push_back('"');
          ++pos_;
          continue;
        }
        return true;
      }
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') continue;
      if (c == '\n') ++line_;
      field.push_back(c);
    }
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int open_quote_line_ = 0;
  bool too_wide_ = false;
};

constexpr std::array<std::string_view, 4> kColumns = {"side_a_device", "side_a_name",
                                                      "side_b_device", "side_b_name"};

std::unexpected<Error> LineError(int line, const std::string& what) {
  return Fail("Cable CSV: line " + std::to_string(line) + ": " + what);
}

}  // namespace

std::optional<Result<NeighbourTable>> ReadCableCsv(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  CsvCursor cursor(text);
  Record record;
  do {
    // A header that cannot be read at all says nothing about being a cable list.
    if (cursor.AtEnd() || !cursor.Next(record)) return std::nullopt;
  } while (record.blank);

  // A header naming some of the columns is a cable list that lacks the others.
  std::array<size_t, kColumns.size()> index{};
  std::string missing;
  bool any = false;
  for (size_t c = 0; c < kColumns.size(); ++c) {
    const auto found = std::find_if(
        record.fields.begin(), record.fields.end(),
        [&](const std::string& name) { return AsciiLower(TrimSpace(name)) == kColumns[c]; });
    if (found == record.fields.end()) {
      missing += (missing.empty() ? "" : ", ") + std::string(kColumns[c]);
      continue;
    }
    any = true;
    index[c] = static_cast<size_t>(found - record.fields.begin());
  }
  if (!any) return std::nullopt;
  if (!missing.empty()) return LineError(record.line, "no column " + missing);
  const size_t needed = *std::max_element(index.begin(), index.end()) + 1;
  const size_t header_size = record.fields.size();

  NeighbourTable table;
  table.Kind = Format::CableCsv;
  while (!cursor.AtEnd()) {
    if (!cursor.Next(record)) {
      if (cursor.TooWide())
        return LineError(record.line, "more than " + std::to_string(kMaxFields) + " fields");
      return LineError(cursor.OpenQuoteLine(), "unterminated quote");
    }
    if (record.blank) continue;
    const auto empty = [](const std::string& f) { return TrimSpace(f).empty(); };
    if (std::all_of(record.fields.begin(), record.fields.end(), empty)) continue;  // ",,,,"
    if (record.fields.size() < needed) {
      const size_t n = record.fields.size();
      return LineError(record.line, std::to_string(n) + (n == 1 ? " field" : " fields") +
                                        ", the header has " + std::to_string(header_size));
    }
    std::array<std::string, kColumns.size()> value;
    for (size_t c = 0; c < kColumns.size(); ++c) value[c] = TrimSpace(record.fields[index[c]]);
    // An empty device name would read as "the file's own device", which a cable list has not.
    for (size_t c : {size_t{0}, size_t{2}}) {
      if (value[c].empty()) return LineError(record.line, "no " + std::string(kColumns[c]));
    }
    Neighbour n;
    n.LocalDevice = std::move(value[0]);
    n.LocalPort = std::move(value[1]);
    n.RemoteDevice = std::move(value[2]);
    n.RemotePort = std::move(value[3]);
    n.Line = record.line;
    if (table.Neighbours.size() >= kMaxImportEntries) return LineError(n.Line, TooManyEntries());
    table.Neighbours.push_back(std::move(n));
  }
  return Result<NeighbourTable>(std::move(table));
}

}  // namespace ws::neighbours
