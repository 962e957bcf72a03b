// Reads an entry of the terminal database through libtinfo, and lets it go again.
#include "platform/posix/terminal_database.h"

#include <map>
#include <memory>
#include <string>

// After every other header: it defines macros named after the capabilities.
#include <term.h>

namespace dezaridu {

CapabilityLookup ReadTerminalEntry(const char* term) {
  if (term == nullptr || *term == '\0') return {};
  int status = 0;
  // No output descriptor: the entry is only read, never used to write to a terminal.
  if (setupterm(term, -1, &status) != 0) return {};  // 0 is curses' OK
  auto strings = std::make_shared<std::map<std::string, std::string, std::less<>>>();
  const auto take = [&](const char* name) {
    const char* value = tigetstr(name);
    // nullptr: the entry lacks it; -1: the name is not a string capability there.
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
      strings->emplace(name, value);
    }
  };
  for (const KeyCapability& capability : kKeyCapabilities) take(capability.name);
  for (const KeyCapability& capability : kCtrlFunctionKeyCapabilities) take(capability.name);
  take("kf13");
  del_curterm(cur_term);
  return [strings](const char* name) -> std::optional<std::string> {
    const auto found = strings->find(std::string_view(name));
    if (found == strings->end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace dezaridu
