// The field editor's run: set-up, the key loop, and the commands a key acts as.
#include "editor/field_editor.h"

#include <optional>
#include <string_view>

#include "console/pc_keys.h"
#include "editor/field_text.h"

namespace dezaridu {
namespace {

// The keys are looked up by the PC's codes. A one-character key from 32 to 126, or from 128
// up (a letter or sign of code page 437, as a terminal's typed text gives it), is typed
// before they are looked at, so the scan codes from 71 up act only after NUL. Ctrl-S and
// Ctrl-X have the codes of Alt-R and Alt-O, which act the same.
using namespace pc;
constexpr int kCtrlF3 = CtrlF(3);
constexpr int kCtrlF4 = CtrlF(4);
constexpr int kCtrlF5 = CtrlF(5);
constexpr int kCtrlF10 = CtrlF(10);

constexpr int kOverwriteStartLine = 6;
constexpr int kInsertStartLine = 4;
constexpr int kStopLine = 7;

enum class Ending { kNone, kNormal, kEscape };

// What a key does, as the manual's key table says it.
enum class Action {
  kBackspace,      // delete left of the cursor
  kRight,          // one column right
  kLeft,           // one column left
  kEnd,            // just after the text's end
  kLastColumn,     // the field's last column
  kHome,           // the text's start
  kFirstColumn,    // the field's first column
  kNextField,      // the next field's first column
  kEnter,          // the next field; on the last field, end editing
  kLastField,      // the last field
  kPreviousField,  // the previous field's first column
  kFirstField,     // the first field
  kDelete,         // delete under the cursor
  kClear,          // blank the field
  kCopy,           // the field's text to the clipboard
  kPaste,          // the clipboard into the field
  kToggleInsert,   // overwrite or insert
  kEndEditing,     // end editing, from any field
};

// The keys' codes (a character's code, or the scan code after NUL) and what each does.
struct Binding {
  int code;
  Action action;
};
constexpr Binding kBindings[] = {
    {kRight, Action::kRight},
    {kCtrlD, Action::kRight},
    {kLeft, Action::kLeft},
    {kCtrlS, Action::kLeft},  // and Alt-R
    {kUp, Action::kPreviousField},
    {kCtrlE, Action::kPreviousField},
    {kDown, Action::kNextField},
    {kCtrlX, Action::kNextField},  // and Alt-O
    {kEnter, Action::kEnter},
    {kPgUp, Action::kFirstField},
    {kPgDn, Action::kLastField},
    {kHome, Action::kHome},
    {kEnd, Action::kEnd},
    {kCtrlHome, Action::kFirstColumn},
    {kCtrlEnd, Action::kLastColumn},
    {kIns, Action::kToggleInsert},
    {kBackspace, Action::kBackspace},
    {kDel, Action::kDelete},
    {kCtrlF3, Action::kClear},
    {kCtrlF4, Action::kCopy},
    {kCtrlF5, Action::kPaste},
    {kCtrlF10, Action::kEndEditing},
};

std::optional<Action> ActionOf(int code) {
  for (const Binding& binding : kBindings) {
    if (binding.code == code) return binding.action;
  }
  return std::nullopt;  // every other key is ignored without a sound
}

// One call's work on the table, the state, the screen.
class FieldEditor {
 public:
  FieldEditor(FieldTable& fields, EditorState& state, ScreenBuffer& screen)
      : fields_(fields), state_(state), screen_(screen) {}

  void SetUp();
  // Puts the cursor, in the mode's shape, where the next key acts.
  void ShowCursor();
  // Acts on one key as the PC keyboard gives it; says whether editing ends.
  Ending Act(std::string_view key);
  void EndNormally();

 private:
  FormField& Current() { return fields_[state_.currentField - 1]; }
  int LastColumn() { return Current().column + Current().width - 1; }
  int Position() { return state_.cursorColumn - Current().column; }  // 0-based

  void Type(char character);
  void MoveRight();
  void MoveLeft();
  void GoToField(int number);
  void DeleteUnderCursor();
  void ToggleMode();
  // Writes the current field's whole text from its first column.
  void DrawCurrentField();
  int FieldCount() const { return static_cast<int>(fields_.size()); }

  FieldTable& fields_;
  EditorState& state_;
  ScreenBuffer& screen_;
};

void FieldEditor::SetUp() {
  screen_.LocateCursor(std::nullopt, std::nullopt, 0);
  state_.insertMode = false;
  state_.cursorStartLine = kOverwriteStartLine;
  state_.cursorStopLine = kStopLine;
  for (FormField& field : fields_) FitToWidth(field.text, field.width);
  state_.currentField = 1;
  // Every cell of every field, in the field colours. A field lies within its row, so one
  // write from its first column puts each character in the cell a write of its own would,
  // and leaves the cursor where the last of those writes would.
  for (const FormField& field : fields_) {
    screen_.SetColours(kFieldColours.foreground, kFieldColours.background);
    screen_.LocateCursor(field.row, field.column);
    screen_.PrintText(field.text);
  }
  state_.cursorColumn = fields_.front().column;
}

void FieldEditor::ShowCursor() {
  screen_.SetColours(kFieldColours.foreground, kFieldColours.background);
  screen_.LocateCursor(Current().row, state_.cursorColumn, 1, state_.cursorStartLine,
                       state_.cursorStopLine);
}

Ending FieldEditor::Act(std::string_view key) {
  if (key.empty()) return Ending::kNone;
  const int c = static_cast<unsigned char>(key[0]);
  if (c == kEsc) {
    if (Current().escapeLock != 1) return Ending::kEscape;
    screen_.Beep();
    return Ending::kNone;
  }
  if ((c >= 32 && c <= 126) || c >= 128) {
    Type(key[0]);
    return Ending::kNone;
  }
  const int code = c == 0 ? (key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0) : c;
  const std::optional<Action> action = ActionOf(code);
  if (!action) return Ending::kNone;
  FormField& field = Current();
  switch (*action) {
    case Action::kBackspace:
      if (state_.cursorColumn > field.column) {
        --state_.cursorColumn;
        DeleteUnderCursor();
      }
      break;
    case Action::kRight:
      MoveRight();
      break;
    case Action::kLeft:
      MoveLeft();
      break;
    case Action::kEnd:
      state_.cursorColumn = field.column + EndOffset(field.text, field.width);
      break;
    case Action::kLastColumn:
      state_.cursorColumn = LastColumn();
      break;
    case Action::kHome:
      state_.cursorColumn = field.column + HomeOffset(field.text, field.width);
      break;
    case Action::kFirstColumn:
      state_.cursorColumn = field.column;
      break;
    case Action::kEnter:
      if (state_.currentField == FieldCount()) return Ending::kNormal;
      GoToField(state_.currentField + 1);
      break;
    case Action::kNextField:
      GoToField(state_.currentField + 1);
      break;
    case Action::kLastField:
      GoToField(FieldCount());
      break;
    case Action::kPreviousField:
      GoToField(state_.currentField - 1);
      break;
    case Action::kFirstField:
      GoToField(1);
      break;
    case Action::kDelete:
      DeleteUnderCursor();
      break;
    case Action::kClear:
      field.text.assign(static_cast<std::size_t>(field.width), ' ');
      state_.cursorColumn = field.column;
      DrawCurrentField();
      break;
    case Action::kCopy:
      state_.clipboard = field.text;
      break;
    case Action::kPaste:
      // The clipboard may come from a field of another width, or be empty before the first
      // copy: fitting it here keeps what the field shows the same as what will be saved.
      field.text = state_.clipboard;
      FitToWidth(field.text, field.width);
      DrawCurrentField();
      break;
    case Action::kToggleInsert:
      ToggleMode();
      break;
    case Action::kEndEditing:
      // As Enter on the last field, from whichever field is current.
      return Ending::kNormal;
  }
  return Ending::kNone;
}

void FieldEditor::Type(char character) {
  FormField& field = Current();
  if (!KindAccepts(field.kind, character)) {
    screen_.Beep();
    return;
  }
  if (state_.insertMode) {
    InsertCharacter(field.text, Position(), character);
    DrawCurrentField();
  } else {
    // The cursor already stands on the cell: one character is all that changes.
    field.text[static_cast<std::size_t>(Position())] = character;
    screen_.SetColours(kFieldColours.foreground, kFieldColours.background);
    screen_.PrintText(std::string_view(&character, 1));
  }
  // In the last column the cursor stays, so further typing replaces the last character.
  MoveRight();
}

void FieldEditor::MoveRight() {
  if (state_.cursorColumn < LastColumn()) ++state_.cursorColumn;
}

void FieldEditor::MoveLeft() {
  if (state_.cursorColumn > Current().column) --state_.cursorColumn;
}

void FieldEditor::GoToField(int number) {
  if (number < 1) number = 1;
  if (number > FieldCount()) number = FieldCount();
  state_.currentField = number;
  state_.cursorColumn = Current().column;
}

void FieldEditor::DeleteUnderCursor() {
  DeleteCharacter(Current().text, Position());
  DrawCurrentField();
}

void FieldEditor::ToggleMode() {
  state_.insertMode = !state_.insertMode;
  state_.cursorStartLine = state_.insertMode ? kInsertStartLine : kOverwriteStartLine;
  state_.cursorStopLine = kStopLine;
}

void FieldEditor::DrawCurrentField() {
  const FormField& field = Current();
  screen_.SetColours(kFieldColours.foreground, kFieldColours.background);
  screen_.LocateCursor(field.row, field.column);
  screen_.PrintText(field.text);
}

void FieldEditor::EndNormally() {
  for (FormField& field : fields_) MakeNormalEndText(field.text);
  screen_.LocateCursor(std::nullopt, std::nullopt, 0);
}

}  // namespace

void EditFields(FieldTable& fields, EditorState& state, ScreenBuffer& screen, KeySource& keys) {
  FieldEditor editor(fields, state, screen);
  editor.SetUp();
  for (;;) {
    editor.ShowCursor();
    switch (editor.Act(keys.PollKey())) {
      case Ending::kNone:
        break;
      case Ending::kNormal:
        editor.EndNormally();
        return;
      case Ending::kEscape:
        return;
    }
  }
}

}  // namespace dezaridu
