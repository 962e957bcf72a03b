// Reads a compiled terminfo entry: a header of six little-endian shorts, the names, the
// booleans, the numbers, the string offsets and their table; then, where tic put one, the
// extended section with the capabilities the standard table has no place for.
#include "console/terminal_entry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/terminal_keys.h"

namespace dezaridu {
namespace {

constexpr int kMagic16 = 0432;   // numbers of 16 bits
constexpr int kMagic32 = 01036;  // numbers of 32 bits
constexpr std::size_t kLargestEntry16 = 4096;

// Offsets that name no string: the entry lacks the capability (-1) or cancels it (-2).
constexpr int kAbsent = -1;
constexpr int kCancelled = -2;

// Every capability the editor takes a key from is one of the two.
consteval bool KnowsEveryKeyCapability() {
  const auto known = [](std::string_view name) {
    for (const StandardString& standard : kStandardStrings) {
      if (standard.name == name) return true;
    }
    for (std::string_view extended : kExtendedStrings) {
      if (extended == name) return true;
    }
    return false;
  };
  for (const KeyCapability& capability : kKeyCapabilities) {
    if (!known(capability.name)) return false;
  }
  for (const KeyCapability& capability : kCtrlFunctionKeyCapabilities) {
    if (!known(capability.name)) return false;
  }
  return true;
}
static_assert(KnowsEveryKeyCapability(), "a key capability the entry reader cannot find");

// The signed little-endian short at `index` of `shorts`.
int ShortAt(std::string_view shorts, std::size_t index) {
  const auto low = static_cast<std::uint8_t>(shorts[2 * index]);
  const auto high = static_cast<std::uint8_t>(shorts[2 * index + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

// The entry's bytes, read front to back; a read past the end fails and reads nothing.
class EntryCursor {
 public:
  explicit EntryCursor(std::string_view bytes) : bytes_(bytes) {}

  // The next `count` bytes; nullopt where fewer are left.
  std::optional<std::string_view> Take(std::size_t count) {
    if (count > bytes_.size() - position_) return std::nullopt;
    const std::string_view taken = bytes_.substr(position_, count);
    position_ += count;
    return taken;
  }
  // The next `N` shorts; nullopt where fewer are left.
  template <std::size_t N>
  std::optional<std::array<int, N>> Shorts() {
    const std::optional<std::string_view> bytes = Take(2 * N);
    if (!bytes) return std::nullopt;
    std::array<int, N> shorts{};
    for (std::size_t i = 0; i < N; ++i) shorts[i] = ShortAt(*bytes, i);
    return shorts;
  }
  // Skips the byte that brings the next section to an even offset (the entry may end there).
  void AlignToEven() {
    if (position_ % 2 != 0 && position_ < bytes_.size()) ++position_;
  }
  std::size_t Left() const { return bytes_.size() - position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

template <std::size_t N>
bool AnyBelowZero(const std::array<int, N>& counts) {
  return std::ranges::any_of(counts, [](int count) { return count < 0; });
}

// A table of NUL-terminated strings, and the offsets into it.
class StringTable {
 public:
  explicit StringTable(std::string_view bytes) : bytes_(bytes), lastNul_(bytes.rfind('\0')) {}

  // Whether `offset` is -1, -2 or the start of a string that ends with a NUL: one that
  // starts no later than the table's last NUL.
  bool Sound(int offset) const {
    if (offset == kAbsent || offset == kCancelled) return true;
    return offset >= 0 && lastNul_ != std::string_view::npos &&
           static_cast<std::size_t>(offset) <= lastNul_;
  }
  // The string at a sound `offset`; nullopt for -1 and -2.
  std::optional<std::string_view> At(int offset) const {
    if (offset < 0) return std::nullopt;
    const auto start = static_cast<std::size_t>(offset);
    return bytes_.substr(start, bytes_.find('\0', start) - start);
  }

 private:
  std::string_view bytes_;
  std::size_t lastNul_;
};

// The capabilities of the extended section: its header of five counts, its booleans and
// numbers (skipped), the offsets of its strings, the offsets of the names of all its
// capabilities, and one table holding the strings and then the names. nullopt where the
// section is broken.
std::optional<EntryStrings> ReadExtendedSection(EntryCursor& entry, std::size_t numberSize,
                                                EntryStrings strings) {
  entry.AlignToEven();
  // An entry may end with its standard sections; and a header of nothing above zero is no
  // section either, as ncurses reads it.
  if (entry.Left() < 10) return strings;
  const std::array<int, 5> header = *entry.Shorts<5>();
  if (std::ranges::none_of(header, [](int count) { return count > 0; })) return strings;
  if (AnyBelowZero(header)) return std::nullopt;
  // The fourth count, of the strings and names in the table, is not needed to read them.
  const auto booleanCount = static_cast<std::size_t>(header[0]);
  const auto numberCount = static_cast<std::size_t>(header[1]);
  const auto stringCount = static_cast<std::size_t>(header[2]);
  const auto tableSize = static_cast<std::size_t>(header[4]);
  const std::size_t nameCount = booleanCount + numberCount + stringCount;
  if (!entry.Take(booleanCount)) return std::nullopt;
  entry.AlignToEven();
  const std::optional<std::string_view> numbers = entry.Take(numberCount * numberSize);
  const std::optional<std::string_view> offsets = entry.Take(2 * stringCount);
  const std::optional<std::string_view> nameOffsets = entry.Take(2 * nameCount);
  const std::optional<std::string_view> table = entry.Take(tableSize);
  if (!numbers || !offsets || !nameOffsets || !table) return std::nullopt;

  const StringTable stringTable(*table);
  std::vector<std::optional<std::string_view>> values;
  values.reserve(stringCount);
  // The names follow the strings that are there, and their offsets count from the first
  // name: tic writes each string there is once, one after another.
  std::size_t namesStart = 0;
  for (std::size_t i = 0; i < stringCount; ++i) {
    const int offset = ShortAt(*offsets, i);
    if (!stringTable.Sound(offset)) return std::nullopt;
    values.push_back(stringTable.At(offset));
    if (values.back()) namesStart += values.back()->size() + 1;
  }
  if (namesStart > table->size()) return std::nullopt;
  const StringTable names(table->substr(namesStart));
  // The booleans' names, the numbers' and then the strings'.
  std::vector<std::string_view> stringNames;
  stringNames.reserve(stringCount);
  for (std::size_t i = 0; i < nameCount; ++i) {
    const int offset = ShortAt(*nameOffsets, i);
    if (!names.Sound(offset)) return std::nullopt;
    const std::optional<std::string_view> name = names.At(offset);
    if (!name || name->empty()) return std::nullopt;  // a capability without a name
    if (i >= booleanCount + numberCount) stringNames.push_back(*name);
  }
  // A name given twice is its first string's, as ncurses looks it up.
  for (std::string_view wanted : kExtendedStrings) {
    for (std::size_t i = 0; i < stringCount; ++i) {
      if (stringNames[i] != wanted) continue;
      if (values[i]) strings.emplace(wanted, *values[i]);
      break;
    }
  }
  return strings;
}

}  // namespace

std::optional<EntryStrings> ParseTerminalEntry(std::string_view bytes) {
  EntryCursor entry(bytes);
  const std::optional<std::string_view> magic = entry.Take(2);
  if (!magic) return std::nullopt;
  std::size_t numberSize = 0;
  std::size_t largest = 0;
  if (ShortAt(*magic, 0) == kMagic16) {
    numberSize = 2;
    largest = kLargestEntry16;
  } else if (ShortAt(*magic, 0) == kMagic32) {
    numberSize = 4;
    largest = kLargestTerminalEntry;
  } else {
    return std::nullopt;
  }
  if (bytes.size() > largest) return std::nullopt;

  const std::optional<std::array<int, 5>> header = entry.Shorts<5>();
  if (!header || AnyBelowZero(*header)) return std::nullopt;
  const auto nameSize = static_cast<std::size_t>((*header)[0]);
  const auto booleanCount = static_cast<std::size_t>((*header)[1]);
  const auto numberCount = static_cast<std::size_t>((*header)[2]);
  const auto stringCount = static_cast<std::size_t>((*header)[3]);
  const auto tableSize = static_cast<std::size_t>((*header)[4]);
  if (!entry.Take(nameSize) || !entry.Take(booleanCount)) return std::nullopt;
  // The numbers start at an even offset: the first machines to read these files trapped on
  // a short at an odd address.
  entry.AlignToEven();
  const std::optional<std::string_view> numbers = entry.Take(numberCount * numberSize);
  const std::optional<std::string_view> offsets = entry.Take(2 * stringCount);
  const std::optional<std::string_view> table = entry.Take(tableSize);
  if (!numbers || !offsets || !table) return std::nullopt;

  const StringTable stringTable(*table);
  for (std::size_t i = 0; i < stringCount; ++i) {
    if (!stringTable.Sound(ShortAt(*offsets, i))) return std::nullopt;
  }
  EntryStrings strings;
  for (const StandardString& standard : kStandardStrings) {
    // An entry compiled before the capability was known has fewer strings.
    if (standard.ordinal >= stringCount) continue;
    if (const auto value = stringTable.At(ShortAt(*offsets, standard.ordinal))) {
      strings.emplace(standard.name, *value);
    }
  }
  return ReadExtendedSection(entry, numberSize, std::move(strings));
}

}  // namespace dezaridu
