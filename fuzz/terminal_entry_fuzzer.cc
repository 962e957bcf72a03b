// Reads arbitrary bytes as a compiled terminfo entry, and holds the reading against the same
// format read a second way: the place of every section worked out from the counts first,
// then each checked against the entry's length.
//
// Input: the entry's bytes. Checks: the two readings agree, an entry taken is no longer than
// its format allows, and every string taken is bytes of the entry that end at a NUL.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_entry.h"

namespace dezaridu {
namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The second reading: absolute places first, then one check of each against the length.
class Reference {
 public:
  explicit Reference(std::string_view bytes) : bytes_(bytes) {}

  std::optional<EntryStrings> Read() {
    if (bytes_.size() < 12) return std::nullopt;
    const int magic = Short(0);
    const std::size_t numberSize = magic == 0432 ? 2 : magic == 01036 ? 4 : 0;
    if (numberSize == 0 || bytes_.size() > (numberSize == 2 ? 4096u : 32768u)) {
      return std::nullopt;
    }
    std::size_t counts[5];
    for (int i = 0; i < 5; ++i) {
      if (Short(2 + 2 * i) < 0) return std::nullopt;
      counts[i] = static_cast<std::size_t>(Short(2 + 2 * i));
    }
    const std::size_t numbers = Even(12 + counts[0] + counts[1]);
    const std::size_t offsets = numbers + counts[2] * numberSize;
    const std::size_t table = offsets + 2 * counts[3];
    const std::size_t end = table + counts[4];
    if (12 + counts[0] + counts[1] > bytes_.size() || end > bytes_.size()) return std::nullopt;
    EntryStrings strings;
    for (std::size_t i = 0; i < counts[3]; ++i) {
      if (!String(offsets + 2 * i, table, end)) return std::nullopt;
    }
    for (const StandardString& standard : kStandardStrings) {
      if (standard.ordinal >= counts[3]) continue;
      if (const auto value = *String(offsets + 2 * standard.ordinal, table, end)) {
        strings[std::string(standard.name)] = std::string(*value);
      }
    }

    const std::size_t extended = Even(end);
    if (extended + 10 > bytes_.size()) return strings;
    std::size_t ext[5];
    bool any = false, negative = false;
    for (int i = 0; i < 5; ++i) {
      any = any || Short(extended + 2 * i) > 0;
      negative = negative || Short(extended + 2 * i) < 0;
      ext[i] = static_cast<std::size_t>(Short(extended + 2 * i));
    }
    if (!any) return strings;
    if (negative) return std::nullopt;
    const std::size_t names = ext[0] + ext[1] + ext[2];
    if (extended + 10 + ext[0] > bytes_.size()) return std::nullopt;
    const std::size_t extOffsets = Even(extended + 10 + ext[0]) + ext[1] * numberSize;
    const std::size_t nameOffsets = extOffsets + 2 * ext[2];
    const std::size_t extTable = nameOffsets + 2 * names;
    const std::size_t extEnd = extTable + ext[4];
    if (extEnd > bytes_.size()) return std::nullopt;
    std::vector<std::optional<std::string_view>> values;
    std::size_t namesStart = extTable;
    for (std::size_t i = 0; i < ext[2]; ++i) {
      const auto value = String(extOffsets + 2 * i, extTable, extEnd);
      if (!value) return std::nullopt;
      if (*value) namesStart += (*value)->size() + 1;
      values.push_back(*value);
    }
    if (namesStart > extEnd) return std::nullopt;
    std::vector<std::string_view> stringNames;
    for (std::size_t i = 0; i < names; ++i) {
      const auto name = String(nameOffsets + 2 * i, namesStart, extEnd);
      if (!name || !*name || (*name)->empty()) return std::nullopt;
      if (i >= ext[0] + ext[1]) stringNames.push_back(**name);
    }
    for (std::string_view wanted : kExtendedStrings) {
      for (std::size_t i = 0; i < stringNames.size(); ++i) {
        if (stringNames[i] == wanted) {
          if (values[i]) strings[std::string(wanted)] = std::string(*values[i]);
          break;
        }
      }
    }
    return strings;
  }

 private:
  int Short(std::size_t at) const {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes_[at]) |
                                     static_cast<std::uint8_t>(bytes_[at + 1]) << 8);
  }
  // `at`, moved on to an even offset where the entry goes on that far.
  std::size_t Even(std::size_t at) const { return at % 2 && at < bytes_.size() ? at + 1 : at; }
  // The string whose offset is at `at`, in the table from `table` to `end`: nullopt where it
  // is broken, an empty optional where it is absent or cancelled.
  std::optional<std::optional<std::string_view>> String(std::size_t at, std::size_t table,
                                                        std::size_t end) const {
    const int offset = Short(at);
    if (offset == -1 || offset == -2) return std::optional<std::string_view>();
    if (offset < 0) return std::nullopt;
    const std::size_t start = table + static_cast<std::size_t>(offset);
    for (std::size_t i = start; i < end; ++i) {
      if (bytes_[i] == '\0') return bytes_.substr(start, i - start);
    }
    return std::nullopt;
  }

  std::string_view bytes_;
};

}  // namespace
}  // namespace dezaridu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dezaridu;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<EntryStrings> strings = ParseTerminalEntry(bytes);
  Check(strings == Reference(bytes).Read());
  if (!strings) return 0;
  Check(size <= (bytes[1] == '\x01' ? 4096u : kLargestTerminalEntry));
  for (const auto& [name, value] : *strings) {
    Check(bytes.find(value + '\0') != std::string_view::npos);
  }
  return 0;
}
