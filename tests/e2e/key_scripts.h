// Runs of the editor given as the files before, the keys typed and the files after, one
// for each way editing ends. The same scripts drive the program in a terminal and at a
// Windows console: both must leave exactly these bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dezaridu::e2e {

struct KeyScript {
  const char* what;
  std::optional<std::string> configBefore;    // MG.CFG, absent when empty
  std::optional<std::string> commentsBefore;  // MG.TXT, absent when empty
  // Typed as it stands; a key by its name in braces: "{Down}", "{Ctrl-F10}".
  std::string keys;
  std::string configAfter;
  std::string commentsAfter;
};

// The editor runs on "mg.cfg" in an empty directory but for the files before.
extern const std::vector<KeyScript> kKeyScripts;

// The keys of a script one by one: each a named key ("Down") or one typed character.
std::vector<std::string> KeysOf(const std::string& script);

}  // namespace dezaridu::e2e
