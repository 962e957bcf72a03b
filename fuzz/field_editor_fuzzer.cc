// Plays arbitrary key streams into the field editor on the real form's seventeen fields and
// checks, before every key, that the editor still stands where it may.
//
// Input: one byte saying how many of the seventeen settings texts follow (the rest start
// empty), the texts themselves (each ends at a backslash followed by any other byte; two
// backslashes stand for one), then the keys: NUL and the byte after it are one key, every
// other byte is a key of its own. Whenever editing ends, it starts again on the texts it
// handed back, with the clipboard kept, until the keys run out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/form.h"
#include "console/key_source.h"
#include "console/screen_buffer.h"
#include "editor/field_editor.h"
#include "editor/field_table.h"
#include "settings/settings_record.h"
#include "support/fatal_error.h"

namespace dezaridu {
namespace {

constexpr int kFieldCount = 17;

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// Thrown when the stream has no key left; only this file catches it.
struct StreamEnded {};

// Everything but the texts stays as the table was built.
bool SameLayout(const FormField& a, const FormField& b) {
  return a.width == b.width && a.escapeLock == b.escapeLock && a.row == b.row &&
         a.column == b.column && a.kind == b.kind;
}

// The keys of the stream, with the editor's state checked each time one is asked for.
class StreamedKeys : public KeySource {
 public:
  StreamedKeys(std::string_view stream, const FieldTable& layout, const FieldTable& fields,
               const EditorState& state, const ScreenBuffer& screen)
      : stream_(stream), layout_(layout), fields_(fields), state_(state), screen_(screen) {}

  std::string PollKey() override {
    const bool ending = stream_.empty() || (stream_[0] == '\0' && stream_.size() < 2);
    // Only the current field is ever drawn into, so the cells of the others need a look only
    // when the cursor leaves a field (and at the end): a stray write is still there then.
    CheckWhileEditing(ending || state_.currentField != checkedField_);
    checkedField_ = state_.currentField;
    if (ending) throw StreamEnded{};
    const std::size_t length = stream_[0] == '\0' ? 2 : 1;
    lastKey_ = std::string(stream_.substr(0, length));
    stream_.remove_prefix(length);
    return lastKey_;
  }

  const std::string& lastKey() const { return lastKey_; }

 private:
  void CheckWhileEditing(bool everyField) const {
    Check(fields_.size() == layout_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      Check(SameLayout(fields_[i], layout_[i]));
      Check(fields_[i].text.size() == static_cast<std::size_t>(fields_[i].width));
    }
    Check(state_.currentField >= 1 && state_.currentField <= kFieldCount);
    const FormField& current = fields_[state_.currentField - 1];
    if (everyField) {
      for (const FormField& field : fields_) CheckShown(field);
    } else {
      CheckShown(current);
    }
    Check(state_.cursorColumn >= current.column &&
          state_.cursorColumn < current.column + current.width);
    const CursorState& cursor = screen_.Cursor();
    Check(cursor.visible && cursor.row == current.row && cursor.column == state_.cursorColumn);
    Check(cursor.startLine == state_.cursorStartLine && cursor.stopLine == state_.cursorStopLine);
    Check(state_.cursorStartLine == (state_.insertMode ? 4 : 6) && state_.cursorStopLine == 7);
    Check(screen_.Colours().foreground == kFieldColours.foreground &&
          screen_.Colours().background == kFieldColours.background);
  }

  // What the operator sees is what will be saved.
  void CheckShown(const FormField& field) const {
    for (int k = 0; k < field.width; ++k) {
      const Cell& cell = screen_.At(field.row, field.column + k);
      Check(cell.character == static_cast<std::uint8_t>(field.text[k]));
      Check(cell.foreground == kFieldColours.foreground &&
            cell.background == kFieldColours.background);
    }
  }

  std::string_view stream_;
  const FieldTable& layout_;
  const FieldTable& fields_;
  const EditorState& state_;
  const ScreenBuffer& screen_;
  std::string lastKey_;
  int checkedField_ = 0;  // the current field at the last check; 0 before the first
};

bool IsNormalEndKey(const std::string& key) {
  return key == "\r" || key == std::string_view("\0\r", 2) || key == std::string_view("\0g", 2);
}

// How the texts come back, by the key that ended editing.
void CheckEnding(const FieldTable& fields, const EditorState& state, const ScreenBuffer& screen,
                 const std::string& lastKey) {
  if (lastKey == "\x1b") {
    // Esc hands everything back as it stood, the cursor still showing.
    Check(fields[state.currentField - 1].escapeLock != 1);
    Check(screen.Cursor().visible);
    for (const FormField& field : fields) {
      Check(field.text.size() == static_cast<std::size_t>(field.width));
    }
    return;
  }
  Check(IsNormalEndKey(lastKey));
  Check(!screen.Cursor().visible);
  for (const FormField& field : fields) {
    Check(field.text.size() <= static_cast<std::size_t>(field.width));
    Check(field.text.find('\0') == std::string::npos);
    Check(field.text.empty() || field.text.back() != ' ');
  }
}

SettingsRecord RecordFrom(FuzzedDataProvider& input, int count) {
  SettingsRecord record;
  std::string* const members[kFieldCount] = {
      &record.bbsFilePath, &record.bbsName,          &record.sysopFirstName, &record.sysopLastName,
      &record.playsPerDay, &record.jokerProbability, &record.bankruptMode,   &record.comments[0],
      &record.comments[1], &record.comments[2],      &record.comments[3],    &record.comments[4],
      &record.comments[5], &record.comments[6],      &record.comments[7],    &record.comments[8],
      &record.comments[9],
  };
  for (int i = 0; i < count; ++i) *members[i] = input.ConsumeRandomLengthString();
  return record;
}

}  // namespace
}  // namespace dezaridu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dezaridu;
  if (size == 0) return 0;
  FuzzedDataProvider input(data + 1, size - 1);
  const SettingsRecord record = RecordFrom(input, data[0] % (kFieldCount + 1));
  const std::string stream = input.ConsumeRemainingBytesAsString();

  const FieldTable layout = BuildFieldTable(record);
  Check(layout.size() == kFieldCount);
  FieldTable fields = layout;
  EditorState state;
  ScreenBuffer screen;
  screen.SetColours(kScreenColours.foreground, kScreenColours.background);
  screen.ClearScreen();
  DrawForm(screen);
  StreamedKeys keys(stream, layout, fields, state, screen);
  try {
    for (;;) {
      EditFields(fields, state, screen, keys);
      CheckEnding(fields, state, screen, keys.lastKey());
    }
  } catch (const StreamEnded&) {
  } catch (const FatalErrorRaised&) {
    // The editor keeps to the screen and has no failure of its own.
    __builtin_trap();
  }
  return 0;
}
