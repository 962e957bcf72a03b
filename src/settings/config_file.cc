// The configuration file: seven lines, one setting each, in the game's fixed order.
#include <array>
#include <string>
#include <utility>

#include "settings/settings_fields.h"
#include "settings/settings_files.h"
#include "settings/text_file.h"

namespace dezaridu {

void LoadConfigFile(const FileName& name, SettingsRecord& record, FileSystem& fs) {
  // An empty file is not read at all: the settings simply start empty.
  if (ProbeFile(name, fs) == 0) return;
  TextReader file = TextReader::OpenForReading(name, fs);
  std::array<std::string, LinesOf(SettingsFileId::Config)> lines;
  for (std::string& line : lines) line = file.ReadTextLine();
  file.Close();
  // Only a whole file changes the record.
  for (const SettingField& field : kSettingFields) {
    if (field.file == SettingsFileId::Config) {
      SettingText(record, field) = std::move(lines[field.line - 1]);
    }
  }
}

void SaveConfigFile(const FileName& name, const SettingsRecord& record, FileSystem& fs) {
  TextWriter file = TextWriter::OpenForWriting(name, fs);
  // The table lists each file's settings in the order of its lines.
  for (const SettingField& field : kSettingFields) {
    if (field.file == SettingsFileId::Config) file.WriteTextLine(SettingText(record, field));
  }
  file.Close();
}

}  // namespace dezaridu
