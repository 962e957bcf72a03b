// The configuration file: seven lines, one setting each, in the game's fixed order.
#include <array>
#include <string>
#include <utility>

#include "settings/settings_files.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

constexpr int kConfigLines = 7;

// The members in the order of the file's lines (const or not, as the record is).
template <typename Record>
auto ConfigMembers(Record& record) {
  return std::array{&record.bbsFilePath,   &record.bbsName,     &record.sysopFirstName,
                    &record.sysopLastName, &record.playsPerDay, &record.jokerProbability,
                    &record.bankruptMode};
}

}  // namespace

void LoadConfigFile(const std::string& name, SettingsRecord& record, FileSystem& fs) {
  // An empty file is not read at all: the settings simply start empty.
  if (ProbeFile(name, fs) == 0) return;
  TextReader file = TextReader::OpenForReading(name, fs);
  std::array<std::string, kConfigLines> lines;
  for (std::string& line : lines) line = file.ReadTextLine();
  file.Close();
  const auto members = ConfigMembers(record);
  static_assert(members.size() == kConfigLines);
  for (int i = 0; i < kConfigLines; ++i) *members[i] = std::move(lines[i]);
}

void SaveConfigFile(const std::string& name, const SettingsRecord& record, FileSystem& fs) {
  TextWriter file = TextWriter::OpenForWriting(name, fs);
  for (const std::string* member : ConfigMembers(record)) file.WriteTextLine(*member);
  file.Close();
}

}  // namespace dezaridu
