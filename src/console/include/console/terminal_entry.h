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

// String capabilities by name. An empty value is a capability the entry gives as empty.
using EntryStrings = std::map<std::string, std::string, std::less<>>;

// The capabilities of kKeyCapabilities and kCtrlFunctionKeyCapabilities, and kf13, that the
// entry `bytes` gives; nullopt where `bytes` are no sound entry: a magic number of neither
// format, more bytes than the format allows, a count below zero, a section cut short, a
// string offset outside its table, a string without its NUL, an extended capability without
// its name. An entry is taken whole or not at all.
std::optional<EntryStrings> ParseTerminalEntry(std::string_view bytes);

}  // namespace dezaridu
