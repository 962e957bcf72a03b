// File names: the characters the game's names may hold, and what every host's rules share;
// each host's own rules are in platform/<host>/file_names.cc.
#include "settings/file_names.h"

#include <utility>
#include <vector>

#include "settings/failing_places.h"

namespace dezaridu {
namespace {

// Besides these, any byte below 32 refuses a name; both checks apply only past a drive prefix.
constexpr std::string_view kRefusedCharacters = "\"+,:;<=>[]|*?";

}  // namespace

// Only an ASCII letter followed by a colon counts: "c:MG.TXT" is true, while "1:" or a
// one-character name is false.
bool HasDriveLetter(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return false;
  const char c = name[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Runs of separators collapse, and leading or trailing ones add nothing: "a//b/" gives {"a", "b"},
// and an empty path gives no components.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!current.empty()) components.push_back(std::move(current));
      // A moved-from string has no specified contents, so it is cleared before the next component
      // collects into it.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) components.push_back(std::move(current));
  return components;
}

bool IsRefusedFileName(std::string_view name) {
  if (name.empty()) return true;
  // Skipping the drive prefix lets its colon pass: "C:MG.TXT" is accepted, but "MG:TXT" is
  // refused.
  const size_t start = HasDriveLetter(name) ? 2 : 0;
  for (size_t i = start; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 32 || kRefusedCharacters.find(name[i]) != std::string_view::npos) return true;
  }
  return false;
}

std::string HostNames::JoinPath(const std::string& directory, const std::string& name) const {
  // With no directory, the name stays as given, so a relative name remains relative.
  if (directory.empty()) return name;
  std::string path = directory;
  path += PathSeparatorAfter(directory);
  return path + name;
}

std::string ResolveFileName(const FileName& fileName, FileStep step, FileSystem& fs) {
  // The shared refusal is checked before the host's own rules ever see the name.
  if (IsRefusedFileName(fileName.text)) {
    FatalError(kBadFileName, On(fileName.role, kPlaceNameRefused));
  }
  return fs.NameRules().Resolve(fileName, step, fs);
}

}  // namespace dezaridu
