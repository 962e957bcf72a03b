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

// The game looks for this name in its own directory; it holds no refused character.
constexpr const char* kCommentsFileName = "MG.TXT";

// Runs `operation`, reporting its failures under the comments file's own segment.
template <typename Operation>
void OnCommentsFile(Operation operation) {
  try {
    operation();
  } catch (FatalErrorRaised& error) {
    if (error.place.segment == kPlaceReadOpen.segment) error.place.segment = kCommentsFileSegment;
    throw;
  }
}

}  // namespace

void LoadCommentsFile(SettingsRecord& record, FileSystem& fs) {
  OnCommentsFile([&] {
    if (ProbeFile(kCommentsFileName, fs) == 0) return;
    TextReader file = TextReader::OpenForReading(kCommentsFileName, fs);
    std::array<std::string, LinesOf(SettingsFileId::Comments)> lines;
    for (std::string& line : lines) line = file.ReadTextLine();
    file.Close();
    for (const SettingField& field : kSettingFields) {
      if (field.file == SettingsFileId::Comments) {
        SettingText(record, field) = std::move(lines[field.line - 1]);
      }
    }
  });
}

void SaveCommentsFile(const SettingsRecord& record, FileSystem& fs) {
  // Only the length of the first winning comment decides: a comment of blanks is written,
  // and with an empty one the file keeps what it held, the other nine edits included.
  if (record.comments[0].empty()) return;
  OnCommentsFile([&] {
    TextWriter file = TextWriter::OpenForWriting(kCommentsFileName, fs);
    for (const SettingField& field : kSettingFields) {
      if (field.file == SettingsFileId::Comments) file.WriteTextLine(SettingText(record, field));
    }
    file.Close();
  });
}

}  // namespace dezaridu
