// The program's one straight pass.
#include "app/program.h"

#include <utility>

#include "app/form.h"
#include "editor/field_editor.h"
#include "settings/settings_files.h"
#include "support/program_end.h"

namespace dezaridu {
namespace {

void ShowUsage(ScreenBuffer& screen) {
  screen.ClearScreen();
  screen.PrintLine("");
  screen.PrintLine("");
  screen.PrintLine("To run program type:   DEZARIDU filename.CFG");
  screen.PrintLine("");
  screen.PrintLine("For example:           DEZARIDU MG.CFG");
}

}  // namespace

std::string CommandLineAsTyped(std::span<const char* const> arguments) {
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += ' ';
    text += arguments[i];
  }
  const auto first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  return text;
}

std::string CommandLineText(std::span<const char* const> arguments) {
  std::string text = CommandLineAsTyped(arguments);
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void RunEditor(const FileName& commandLine, ScreenBuffer& screen, KeySource& keys, Display& display,
               FileSystem& files) {
  screen.LocateCursor(1, 1);
  screen.SetColours(kScreenColours.foreground, kScreenColours.background);
  screen.ClearScreen();
  screen.LocateCursor(1, 5);
  screen.PrintText(kTitle);

  if (commandLine.text.empty()) {
    ShowUsage(screen);
    EndProgram();
  }

  SettingsRecord record;
  LoadConfigFile(commandLine, record, files);
  LoadCommentsFile(record, files);

  DrawForm(screen);
  // The record is handed over, not copied; the store-back makes a new one.
  FieldTable fields = BuildFieldTable(std::move(record));
  EditorState editor;
  EditFields(fields, editor, screen, keys);

  const SettingsRecord edited = StoreBack(fields);
  // No colour is set for the message: it shows in the field colours the editor left.
  screen.LocateCursor(24, 30);
  screen.PrintText("Updating " + commandLine.text);
  // The message is seen before the first byte is written, however slow the save.
  display.Present();
  SaveConfigFile(commandLine, edited, files);
  SaveCommentsFile(edited, files);

  screen.SetColours(kScreenColours.foreground, kScreenColours.background);
  EndProgram();
}

}  // namespace dezaridu
