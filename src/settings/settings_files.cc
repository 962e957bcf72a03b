// The configuration file (seven settings) and the comments file "MG.TXT" in the current
// directory (five winning comments, then five loss comments): one setting per line, in the
// game's fixed order, read and written the same way.
#include "settings/settings_files.h"

#include <array>
#include <string>
#include <utility>

#include "settings/failing_places.h"
#include "settings/settings_fields.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

// The game looks for this name in its own directory; it holds no refused character. Its
// failures report the comments file's own segment.
const FileName& CommentsFileName() {
  static const FileName name{"MG.TXT", FileRole::Comments};
  return name;
}

// The settings kept in the file of `file`, from its lines in the file `name`.
void LoadSettingsFile(FileRole file, const FileName& name, SettingsRecord& record, FileSystem& fs) {
  // An empty file is not read at all: the settings simply start empty.
  if (ProbeFile(name, fs) == 0) return;
  TextReader reader = TextReader::OpenForReading(name, fs);
  std::array<std::string, kSettingFields.size()> lines;
  const int count = LinesOf(file);
  for (int i = 0; i < count; ++i) lines[i] = reader.ReadTextLine();
  reader.Close();
  // Only a whole file changes the record.
  for (const SettingField& field : kSettingFields) {
    if (field.file == file) SettingText(record, field) = std::move(lines[field.line - 1]);
  }
}

void SaveSettingsFile(FileRole file, const FileName& name, const SettingsRecord& record,
                      FileSystem& fs) {
  TextWriter writer = TextWriter::OpenForWriting(name, fs);
  // The table lists each file's settings in the order of its lines.
  for (const SettingField& field : kSettingFields) {
    if (field.file == file) writer.WriteTextLine(SettingText(record, field));
  }
  writer.Close();
}

}  // namespace

void LoadConfigFile(const FileName& name, SettingsRecord& record, FileSystem& fs) {
  LoadSettingsFile(FileRole::Config, name, record, fs);
}

void SaveConfigFile(const FileName& name, const SettingsRecord& record, FileSystem& fs) {
  SaveSettingsFile(FileRole::Config, name, record, fs);
}

void LoadCommentsFile(SettingsRecord& record, FileSystem& fs) {
  LoadSettingsFile(FileRole::Comments, CommentsFileName(), record, fs);
}

void SaveCommentsFile(const SettingsRecord& record, FileSystem& fs) {
  // Only the length of the first winning comment decides: a comment of blanks is written,
  // and with an empty one the file keeps what it held, the other nine edits included.
  if (record.comments[0].empty()) return;
  SaveSettingsFile(FileRole::Comments, CommentsFileName(), record, fs);
}

}  // namespace dezaridu
