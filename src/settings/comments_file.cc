// The comments file "MG.TXT" in the current directory: five winning comments, then five
// loss comments, one per line.
#include <array>
#include <string>
#include <utility>

#include "settings/failing_places.h"
#include "settings/settings_fields.h"
#include "settings/settings_files.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

// The game looks for this name in its own directory; it holds no refused character. Its
// failures report the comments file's own segment.
const FileName& CommentsFileName() {
  static const FileName name{"MG.TXT", FileRole::Comments};
  return name;
}

}  // namespace

void LoadCommentsFile(SettingsRecord& record, FileSystem& fs) {
  if (ProbeFile(CommentsFileName(), fs) == 0) return;
  TextReader file = TextReader::OpenForReading(CommentsFileName(), fs);
  std::array<std::string, LinesOf(SettingsFileId::Comments)> lines;
  for (std::string& line : lines) line = file.ReadTextLine();
  file.Close();
  for (const SettingField& field : kSettingFields) {
    if (field.file == SettingsFileId::Comments) {
      SettingText(record, field) = std::move(lines[field.line - 1]);
    }
  }
}

void SaveCommentsFile(const SettingsRecord& record, FileSystem& fs) {
  // Only the length of the first winning comment decides: a comment of blanks is written,
  // and with an empty one the file keeps what it held, the other nine edits included.
  if (record.comments[0].empty()) return;
  TextWriter file = TextWriter::OpenForWriting(CommentsFileName(), fs);
  for (const SettingField& field : kSettingFields) {
    if (field.file == SettingsFileId::Comments) file.WriteTextLine(SettingText(record, field));
  }
  file.Close();
}

}  // namespace dezaridu
