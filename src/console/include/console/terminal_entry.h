// A compiled terminfo entry, as ncurses' tic writes it: the string capabilities the editor
// takes its keys from. Pure: the host finds and reads the file; this reads its bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace dezaridu {

// No compiled entry is larger: the bound of the format with 32-bit numbers (the older
// format's is 4,096 bytes).
inline constexpr std::size_t kLargestTerminalEntry = 32768;

// The standard string capabilities the editor reads, by their place among an entry's
// strings: the order of ncurses' term.h, which every compiled entry shares.
struct StandardString {
  std::string_view name;
  std::size_t ordinal;
};
inline constexpr StandardString kStandardStrings[] = {
    {"kbs", 55},   {"kdch1", 59}, {"kcud1", 61}, {"kf1", 66},   {"kf10", 67},  {"kf2", 68},
    {"kf3", 69},   {"kf4", 70},   {"kf5", 71},   {"kf6", 72},   {"kf7", 73},   {"kf8", 74},
    {"kf9", 75},   {"khome", 76}, {"kich1", 77}, {"kcub1", 79}, {"knp", 81},   {"kpp", 82},
    {"kcuf1", 83}, {"kcuu1", 87}, {"kend", 164}, {"kent", 165}, {"kf11", 216}, {"kf12", 217},
    {"kf13", 218}, {"kf25", 230}, {"kf26", 231}, {"kf27", 232}, {"kf28", 233}, {"kf29", 234},
    {"kf30", 235}, {"kf31", 236}, {"kf32", 237}, {"kf33", 238}, {"kf34", 239}, {"kf35", 240},
    {"kf36", 241},
};
// User-defined capabilities: the standard table has no place for them, so tic writes them
// with their names into the extended section.
inline constexpr std::string_view kExtendedStrings[] = {"kHOM5", "kEND5"};

// String capabilities by name. An empty value is a capability the entry gives as empty.
using EntryStrings = std::map<std::string, std::string, std::less<>>;

// The capabilities of kKeyCapabilities and kCtrlFunctionKeyCapabilities, and kf13, that the
// entry `bytes` gives; nullopt where `bytes` are no sound entry: a magic number of neither
// format, more bytes than the format allows, a count below zero, a section cut short, a
// string offset outside its table, a string without its NUL, an extended capability without
// its name. An entry is taken whole or not at all.
std::optional<EntryStrings> ParseTerminalEntry(std::string_view bytes);

}  // namespace dezaridu
