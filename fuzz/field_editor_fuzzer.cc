// Plays arbitrary key streams into the field editor on the real form's seventeen fields and
// checks, before every key, that the editor still stands where it may.
//
// Input: one byte saying how many of the seventeen settings texts follow (the rest start
// empty), the texts themselves (each ends at a backslash followed by any other byte; two
// backslashes stand for one), then the keys: NUL and the byte after it are one key, every
// other byte is a key of its own. Whenever editing ends, it starts again on the texts it
// handed back, with the clipboard kept, until the keys run out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// The checks run before every key read only what they have bounds-checked first: the
// sanitizers' work there would slow every key several times over and find nothing in the
// editor. (The standard library's accessors are not inlined into such a function, so these
// walk plain pointers.)
#define UNSANITIZED __attribute__((no_sanitize("address", "undefined")))

UNSANITIZED inline void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// Thrown when the stream has no key left; only this file catches it.
struct StreamEnded {};

// Everything but the texts stays as the table was built.
UNSANITIZED bool SameLayout(const FormField& a, const FormField& b) {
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
    lastKey_ = std::string_view(stream_.data(), length);
    stream_.remove_prefix(length);
    return std::string(lastKey_);
  }

  std::string_view lastKey() const { return lastKey_; }

 private:
  UNSANITIZED void CheckWhileEditing(bool everyField) const {
    Check(fields_.size() == kFieldCount && layout_.size() == kFieldCount);
    const FormField* const fields = fields_.data();
    const FormField* const layout = layout_.data();
    for (int i = 0; i < kFieldCount; ++i) {
      Check(SameLayout(fields[i], layout[i]));
      Check(fields[i].text.size() == static_cast<std::size_t>(fields[i].width));
    }
    Check(state_.currentField >= 1 && state_.currentField <= kFieldCount);
    const FormField& current = fields[state_.currentField - 1];
    if (everyField) {
      for (int i = 0; i < kFieldCount; ++i) CheckShown(fields[i]);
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

  // What the operator sees is what will be saved. A field lies within one row, so its cells
  // follow one another from the first: one bounds-checked look at each end of the field,
  // then a plain walk over the cells in between.
  UNSANITIZED void CheckShown(const FormField& field) const {
    const Cell* const first = &screen_.At(field.row, field.column);
    Check(&screen_.At(field.row, field.column + field.width - 1) == first + (field.width - 1));
    const char* const text = field.text.data();  // as wide as the field, checked before
    // Differences are gathered and looked at once, which lets the walk run without a branch.
    unsigned differences = 0;
    for (int k = 0; k < field.width; ++k) {
      const Cell& cell = first[k];
      differences |= (cell.character ^ static_cast<std::uint8_t>(text[k])) |
                     (cell.foreground ^ kFieldColours.foreground) |
                     (cell.background ^ kFieldColours.background);
    }
    Check(differences == 0);
  }

  std::string_view stream_;
  const FieldTable& layout_;
  const FieldTable& fields_;
  const EditorState& state_;
  const ScreenBuffer& screen_;
  std::string_view lastKey_;  // within the input
  int checkedField_ = 0;      // the current field at the last check; 0 before the first
};

bool IsNormalEndKey(std::string_view key) {
  return key == "\r" || key == std::string_view("\0\r", 2) || key == std::string_view("\0g", 2);
}

// How the texts come back, by the key that ended editing.
void CheckEnding(const FieldTable& fields, const EditorState& state, const ScreenBuffer& screen,
                 std::string_view lastKey) {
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

// Takes one text off the front of `input` into `text`: up to a backslash followed by any
// other byte (both consumed), two backslashes standing for one.
void TakeText(std::string_view& input, std::string& text) {
  text.clear();
  while (!input.empty()) {
    char next = input[0];
    input.remove_prefix(1);
    if (next == '\\' && !input.empty()) {
      next = input[0];
      input.remove_prefix(1);
      if (next != '\\') break;
    }
    text.push_back(next);
  }
}

// What every input starts from, built once: the form as drawn before editing, and the
// field table of an empty record, whose layout every later table must keep.
struct Start {
  Start() : layout(BuildFieldTable(SettingsRecord{})) {
    Check(layout.size() == kFieldCount);
    form.SetColours(kScreenColours.foreground, kScreenColours.background);
    form.ClearScreen();
    DrawForm(form);
  }
  ScreenBuffer form;
  FieldTable layout;
};

}  // namespace
}  // namespace dezaridu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dezaridu;
  static const Start start;
  // Kept from input to input, so that their texts keep their room.
  static FieldTable fields;
  static EditorState state;
  static ScreenBuffer screen;
  if (size == 0) return 0;

  std::string_view input(reinterpret_cast<const char*>(data), size);
  const int count = data[0] % (kFieldCount + 1);
  input.remove_prefix(1);
  fields.resize(start.layout.size());
  for (int i = 0; i < kFieldCount; ++i) {
    FormField& field = fields[i];
    const FormField& laid = start.layout[i];
    field.width = laid.width;
    field.escapeLock = laid.escapeLock;
    field.row = laid.row;
    field.column = laid.column;
    field.kind = laid.kind;
    // A text of any length, field 7's too: the editor fits each to its field.
    if (i < count) {
      TakeText(input, field.text);
    } else {
      field.text.clear();
    }
  }
  std::string clipboard = std::move(state.clipboard);
  clipboard.clear();
  state = EditorState{};
  state.clipboard = std::move(clipboard);
  screen = start.form;
  StreamedKeys keys(input, start.layout, fields, state, screen);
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
