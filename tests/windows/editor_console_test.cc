// dezaridu.exe at a Windows console, driven as a sysop would drive it: the form cell by
// cell, every key of the key table by its effect, the three ways to end with the files
// they leave (the same bytes as in a terminal), and the fatal report with its key wait.
// The key table as the driver saw it goes to console-key-table.txt and standard output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/expected_form.h"
#include "e2e/key_scripts.h"
#include "scratch_dir.h"
#include "windows/console_driver.h"

namespace dezaridu::windows::driver {
namespace {

using e2e::kFields;

const std::filesystem::path kEditor = BuildPath(DEZARIDU_PROGRAM);

// The cursor's size for overwrite (scan lines 6-7 of 8) and insert (4-7).
constexpr int kOverwriteSize = 25;
constexpr int kInsertSize = 50;

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The field's cells as text (field 1-17), trailing blanks removed.
std::wstring FieldText(const Screen& screen, int field) {
  const e2e::FieldPlace& place = kFields[field - 1];
  std::wstring text;
  for (int i = 0; i < place.width; ++i) text += screen.At(place.row, place.column + i).glyph;
  text.erase(text.find_last_not_of(L' ') + 1);
  return text;
}

bool ShowsRow(const Screen& screen, const std::wstring& text) {
  for (int row = 1; row <= kRows; ++row) {
    if (screen.RowText(row) == text) return true;
  }
  return false;
}

bool EditingBegun(const Screen& screen) {
  return screen.RowText(24) == std::wstring(24, L' ') + L"   Press ESC to end editing" &&
         screen.cursor.visible && screen.cursor.row == 3 && screen.cursor.column == 35;
}

void Send(ConsoleProgram& program, const std::string& key) {
  if (key.size() == 1) {
    program.Type(key);
  } else {
    const std::optional<ConsoleKey> named = NamedKey(key);
    if (!named) throw std::invalid_argument("no key named " + key);
    program.Press(*named);
  }
}

void SendAll(ConsoleProgram& program, const std::string& keys) {
  for (const std::string& key : e2e::KeysOf(keys)) Send(program, key);
}

// The key table as the driver saw it: each key as sent and whether it did what it should.
class KeyTable : public testing::Environment {
 public:
  static void Record(const std::string& what, const std::string& key, bool worked) {
    char line[160];
    const ConsoleKey sent = key.size() == 1 ? TypedKey(key[0]) : NamedKey(key).value();
    std::snprintf(line, sizeof line, "%-48s scan %02X  state %04X  char %04X  %s", what.c_str(),
                  sent.scanCode, static_cast<unsigned>(sent.controlKeys),
                  static_cast<unsigned>(sent.character), worked ? "works" : "FAILS");
    Lines().push_back(line);
  }

  void TearDown() override {
    if (Lines().empty()) return;
    std::ofstream out("console-key-table.txt", std::ios::binary);
    std::printf("\nThe key table at the console:\n");
    for (const std::string& line : Lines()) {
      out << line << "\n";
      std::printf("%s\n", line.c_str());
    }
  }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

const testing::Environment* const kKeyTable = testing::AddGlobalTestEnvironment(new KeyTable);

const std::vector<std::string> kConfig = {"  ABCDE", "Night Owl", "Bob",     "Smith",
                                          "5",       "100",       "BANKRUPT"};

// An editor on "mg.cfg" with the files given, its form up and waiting for the first key.
struct EditorRun {
  EditorRun(const std::optional<std::string>& config, const std::optional<std::string>& comments,
            const std::wstring& name = L"mg.cfg", const std::vector<ConsoleKey>& typedAhead = {})
      : program((Prepare(dir, config, comments), kEditor), name, dir.Path(), typedAhead) {}

  static void Prepare(const ScratchDir& in, const std::optional<std::string>& config,
                      const std::optional<std::string>& comments) {
    if (config) in.Write("MG.CFG", *config);
    if (comments) in.Write("MG.TXT", *comments);
  }

  ScratchDir dir;
  ConsoleProgram program;
};

std::string Hex(wchar_t glyph, std::uint16_t attribute) {
  char text[32];
  std::snprintf(text, sizeof text, "U+%04X attribute %02X", static_cast<unsigned>(glyph),
                attribute);
  return text;
}

// Every cell's glyph and attribute against `expected`; the first differing cells.
testing::AssertionResult ShowsForm(const Screen& screen, const e2e::ExpectedScreen& expected) {
  testing::AssertionResult result = testing::AssertionSuccess();
  int differences = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const e2e::ExpectedCell& want = expected[row - 1][column - 1];
      const Cell& got = screen.At(row, column);
      const wchar_t glyph = static_cast<wchar_t>(e2e::ShownGlyph(want.byte));
      const std::uint16_t attribute =
          static_cast<std::uint16_t>(want.foreground | want.background << 4);
      const bool blank = got.glyph == L' ' || got.glyph == L'\xA0' || got.glyph == 0;
      if ((glyph == L' ' ? blank : got.glyph == glyph) && got.attribute == attribute) continue;
      if (differences++ == 0) result = testing::AssertionFailure();
      if (differences > 10) continue;
      result << "row " << row << " column " << column << ": want " << Hex(glyph, attribute)
             << ", got " << Hex(got.glyph, got.attribute) << "\n";
    }
  }
  if (differences > 10) result << "... " << differences << " cells differ\n";
  if (!result) result << screen.Dump();
  return result;
}

TEST(EditorConsoleTest, ShowsTheFormCellByCell) {
  const std::vector<std::string> config = {
      "C:\\BBS\\GAME.DAT", "Caf\x82 \xB0\xDB", "Bob", "Smith", "5", "100", "BANKRUPT"};
  const std::vector<std::string> comments = {"Well done \x01!", "", "W3", "", "", "L1"};
  std::vector<std::string> fields = config;
  fields[6] = "B";
  fields.insert(fields.end(), comments.begin(), comments.end());
  const e2e::ExpectedScreen expected = e2e::ExpectedForm(fields);

  EditorRun run(Lines(config), Lines({"Well done \x01!", "", "W3", "", "", "L1", "", "", "", ""}));
  ASSERT_TRUE(run.program.WaitFor(EditingBegun)) << run.program.Read().Dump();
  const Screen screen = run.program.Read();
  EXPECT_TRUE(ShowsForm(screen, expected));
  EXPECT_EQ(screen.cursor.size, kOverwriteSize);
}

// A change of the console's buffer size makes the editor draw the whole form again, as
// editing left it, over whatever was written to the console meanwhile.
TEST(EditorConsoleTest, DrawsTheFormAgainOnABufferSizeEvent) {
  EditorRun run(Lines(kConfig), std::nullopt);
  ASSERT_TRUE(run.program.WaitFor(EditingBegun)) << run.program.Read().Dump();
  run.program.Type("x");
  const auto typed = [](const Screen& s) {
    return FieldText(s, 1) == L"x ABCDE" && s.cursor.row == 3 && s.cursor.column == 36;
  };
  ASSERT_TRUE(run.program.WaitFor(typed)) << run.program.Read().Dump();
  ASSERT_TRUE(run.program.WaitUntilInputTaken());

  run.program.Fill(L'#', 0x07);
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  resize.Event.WindowBufferSizeEvent.dwSize = COORD{kColumns, kRows};
  run.program.Send(resize);
  std::vector<std::string> fields = kConfig;
  fields[0] = "x ABCDE";
  fields[6] = "B";
  const e2e::ExpectedScreen expected = e2e::ExpectedForm(fields);
  EXPECT_TRUE(run.program.WaitFor([&](const Screen& s) {
    return typed(s) && s.cursor.visible && ShowsForm(s, expected);
  })) << ShowsForm(run.program.Read(), expected).message();
}

// Each key from a fresh form holding kConfig (field 1 "  ABCDE"), after the keys `before`,
// then the keys `after`: where the cursor is, its size, and a field's text.
TEST(EditorConsoleTest, EveryKeyOfTheKeyTable) {
  struct {
    const char* what;
    const char* key;
    const char* before;
    const char* after;
    int row;
    int column;
    int size;
    int field;  // 0: no field checked
    const char* text;
  } kCases[] = {
      {"Right", "Right", "", "", 3, 36, kOverwriteSize, 0, ""},
      {"Ctrl-D (as Right)", "Ctrl-D", "", "", 3, 36, kOverwriteSize, 0, ""},
      {"Left", "Left", "{Right}{Right}", "", 3, 36, kOverwriteSize, 0, ""},
      {"Ctrl-S (as Left)", "Ctrl-S", "{Right}{Right}", "", 3, 36, kOverwriteSize, 0, ""},
      {"Alt-R (as Left)", "Alt-R", "{Right}{Right}", "", 3, 36, kOverwriteSize, 0, ""},
      {"Down", "Down", "", "", 4, 35, kOverwriteSize, 0, ""},
      {"Ctrl-X (as Down)", "Ctrl-X", "", "", 4, 35, kOverwriteSize, 0, ""},
      {"Alt-O (as Down)", "Alt-O", "", "", 4, 35, kOverwriteSize, 0, ""},
      {"Enter (next field)", "Enter", "", "", 4, 35, kOverwriteSize, 0, ""},
      {"Up", "Up", "{Down}{Down}", "", 4, 35, kOverwriteSize, 0, ""},
      {"Up on the keypad (NumLock off)", "Keypad-Up", "{Down}{Down}", "", 4, 35, kOverwriteSize, 0,
       ""},
      {"Enter on the keypad", "Keypad-Enter", "", "", 4, 35, kOverwriteSize, 0, ""},
      {"Ctrl-E (as Up)", "Ctrl-E", "{Down}{Down}", "", 4, 35, kOverwriteSize, 0, ""},
      {"PgDn", "PgDn", "", "", 21, 22, kOverwriteSize, 0, ""},
      {"PgUp", "PgUp", "{Down}{Down}", "", 3, 35, kOverwriteSize, 0, ""},
      {"End", "End", "", "", 3, 42, kOverwriteSize, 0, ""},
      {"Home", "Home", "{End}", "", 3, 37, kOverwriteSize, 0, ""},
      {"Ctrl-End", "Ctrl-End", "", "", 3, 74, kOverwriteSize, 0, ""},
      {"Ctrl-Home", "Ctrl-Home", "{Ctrl-End}", "", 3, 35, kOverwriteSize, 0, ""},
      {"Ins (insert, block cursor)", "Ins", "", "", 3, 35, kInsertSize, 0, ""},
      {"Ins twice (overwrite again)", "Ins", "{Ins}", "", 3, 35, kOverwriteSize, 0, ""},
      {"Backspace", "Backspace", "{Right}{Right}{Right}", "", 3, 37, kOverwriteSize, 1, "  BCDE"},
      {"Del", "Del", "", "", 3, 35, kOverwriteSize, 1, " ABCDE"},
      {"Ctrl-F3 (clear)", "Ctrl-F3", "{Right}", "", 3, 35, kOverwriteSize, 1, ""},
      {"Ctrl-F4, Ctrl-F5 (copy, paste)", "Ctrl-F5", "{Ctrl-F4}{Down}{Right}", "", 4, 36,
       kOverwriteSize, 2, "  ABCDE"},
      {"Esc on the locked field", "Esc", "{Down}{Down}{Down}", "z", 6, 36, kOverwriteSize, 4,
       "zmith"},
      {"typed x", "x", "", "", 3, 36, kOverwriteSize, 1, "x ABCDE"},
      {"typed x, insert mode", "x", "{Ins}", "", 3, 36, kInsertSize, 1, "x  ABCDE"},
      {"typed a (97, not Ctrl-F4)", "a", "", "", 3, 36, kOverwriteSize, 1, "a ABCDE"},
      {"typed H (72, not Up)", "H", "", "", 3, 36, kOverwriteSize, 1, "H ABCDE"},
      {"typed 7 in a number field", "7", "{Down}{Down}{Down}{Down}", "", 7, 36, kOverwriteSize, 5,
       "7"},
      {"7 on the keypad with NumLock (a digit, not Home)", "Keypad-7", "{Down}{Down}{Down}{Down}",
       "", 7, 36, kOverwriteSize, 5, "7"},
      {"typed - in a number field (refused)", "-", "{Down}{Down}{Down}{Down}", "", 7, 35,
       kOverwriteSize, 5, "5"},
      {"Tab (ignored)", "Tab", "", "x", 3, 36, kOverwriteSize, 1, "x ABCDE"},
      {"F1 (ignored)", "F1", "", "x", 3, 36, kOverwriteSize, 1, "x ABCDE"},
      {"F10 (ignored)", "F10", "", "x", 3, 36, kOverwriteSize, 1, "x ABCDE"},
      {"Alt-A (ignored)", "Alt-A", "", "x", 3, 36, kOverwriteSize, 1, "x ABCDE"},
      {"Ctrl-C (character 3, ignored)", "Ctrl-C", "", "x", 3, 36, kOverwriteSize, 1, "x ABCDE"},
      // Its key event alone: wine refuses to raise the break itself on its console of a pty.
      {"Ctrl-Break's key (ignored)", "Ctrl-Break", "", "x", 3, 36, kOverwriteSize, 1, "x ABCDE"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EditorRun run(Lines(kConfig), std::nullopt);
    ASSERT_TRUE(run.program.WaitFor(EditingBegun)) << run.program.Read().Dump();
    SendAll(run.program, c.before);
    Send(run.program, c.key);
    SendAll(run.program, c.after);
    const bool worked = run.program.WaitFor(
        [&c](const Screen& s) {
          return s.cursor.visible && s.cursor.row == c.row && s.cursor.column == c.column &&
                 s.cursor.size == c.size && (c.field == 0 || FieldText(s, c.field) == Wide(c.text));
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(worked) << run.program.Read().Dump();
    EXPECT_TRUE(run.program.Running());
    KeyTable::Record(c.what, c.key, worked);
  }
}

// The three ways to end, each saving the files the same run leaves in a terminal.
TEST(EditorConsoleTest, KeyScriptsLeaveTheSameFilesAsInATerminal) {
  const char* const kEndings[] = {"Ctrl-F10 (ends, saves)", "Esc (ends, saves as shown)",
                                  "Enter on the last field (ends, saves)"};
  for (std::size_t i = 0; i < e2e::kKeyScripts.size(); ++i) {
    const e2e::KeyScript& script = e2e::kKeyScripts[i];
    SCOPED_TRACE(script.what);
    EditorRun run(script.configBefore, script.commentsBefore);
    ASSERT_TRUE(run.program.WaitFor(EditingBegun)) << run.program.Read().Dump();
    SendAll(run.program, script.keys);
    // A fatal report would wait for a key: it ends the wait at once.
    run.program.WaitFor([&run](const Screen& s) {
      return !run.program.Running() || ShowsRow(s, L"Hit any key to return to system");
    });
    const std::optional<DWORD> status = run.program.WaitForExit(std::chrono::seconds(5));
    ASSERT_TRUE(status) << run.program.Read().Dump();
    EXPECT_EQ(*status, 0u);
    const bool saved = run.dir.Read("MG.CFG") == script.configAfter &&
                       run.dir.Read("MG.TXT") == script.commentsAfter;
    EXPECT_EQ(run.dir.Read("MG.CFG"), script.configAfter);
    EXPECT_EQ(run.dir.Read("MG.TXT"), script.commentsAfter);
    EXPECT_EQ(run.dir.Entries(), (std::vector<std::string>{"MG.CFG", "MG.TXT"}));
    // The message stays on the screen left behind, in column 30 of its row.
    const Screen after = run.program.Read();
    bool updating = false;
    for (int row = 1; row <= kRows; ++row) {
      updating = updating || after.RowText(row).substr(0, 44) ==
                                 std::wstring(24, L' ') + L"   PrUpdating MG.CFG";
    }
    EXPECT_TRUE(updating) << after.Dump();
    if (i < std::size(kEndings)) {
      KeyTable::Record(kEndings[i], e2e::KeysOf(script.keys).back(), saved && *status == 0);
    }
  }
}

// The report of a name in a directory that does not exist, and its key wait's prompt.
bool ReportPrompted(const Screen& s) {
  const std::wregex report(L"Path not found in module DEZARIDU at address [0-9A-F]{4}:[0-9A-F]{4}");
  bool reported = false;
  for (int row = 1; row <= kRows; ++row) {
    reported = reported || std::regex_match(s.RowText(row), report);
  }
  return reported && ShowsRow(s, L"Hit any key to return to system");
}

// A name in a directory that does not exist: the report, then the prompt, and the run
// ends only with a key pressed after the prompt: not with keys typed before the run began,
// nor with a key's release.
TEST(EditorConsoleTest, FatalReportWaitsForAKey) {
  EditorRun run(std::nullopt, std::nullopt, L"nodir\\mg.cfg", {TypedKey('y'), *NamedKey("Enter")});
  ASSERT_TRUE(run.program.WaitFor(ReportPrompted)) << run.program.Read().Dump();

  INPUT_RECORD release{};
  release.EventType = KEY_EVENT;
  release.Event.KeyEvent = {FALSE, 1, 'X', 0x2D, {L'x'}, 0};
  DWORD written = 0;
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_TRUE(WriteConsoleInputW(input, &release, 1, &written));
  CloseHandle(input);
  ASSERT_TRUE(run.program.WaitUntilInputTaken()) << "the key wait does not read the console";
  EXPECT_TRUE(run.program.Running()) << "a release ended the key wait";

  run.program.Type("x");
  const std::optional<DWORD> status = run.program.WaitForExit();
  ASSERT_TRUE(status) << "the key press did not end the key wait\n" << run.program.Read().Dump();
  EXPECT_EQ(*status, 1u);
  EXPECT_EQ(run.dir.Entries(), std::vector<std::string>{});
}

// The console as the shell leaves it for a program, with a cursor and colours that are not
// the defaults (so that putting back the defaults instead shows); what the test found is
// put back at its end.
struct ShellConsole {
  ShellConsole() : found(ReadConsoleState()) {
    state = found;
    state.cursorSize = 40;
    state.cursorVisible = true;
    state.attributes = 0x1E;
    WriteConsoleState(state);
  }
  ~ShellConsole() { WriteConsoleState(found); }

  ConsoleState found;
  ConsoleState state;  // as the editor must leave it
};

// The form stays on the screen, and the prompt's place is the first column of the line
// below it.
testing::AssertionResult PromptBelowForm(const Screen& after) {
  int escRow = 0;
  for (int row = 1; row <= kRows; ++row) {
    if (after.RowText(row) == std::wstring(24, L' ') + L"   Press ESC to end editing") {
      escRow = row;
    }
  }
  if (escRow != 0 && after.cursor.row == escRow + 2 && after.cursor.column == 1) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no prompt's place below the form\n" << after.Dump();
}

// While it lives, a crash starts no debugger, which would write its backtrace on the
// console: the programs started inherit an error mode without one (Windows), and the
// system's debugger is one that cannot start (wine starts it all the same). Then the error
// mode and the debugger there were are put back.
class NoCrashDebugger {
 public:
  NoCrashDebugger() : errorMode_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX)) {
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    for (Value& value : values_) {
      DWORD size = sizeof value.saved;
      value.found = RegQueryValueExW(key_, value.name, nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(value.saved), &size) == ERROR_SUCCESS;
      value.size = size;
    }
    Set(L"Debugger", L"dezaridu-test-no-debugger.exe");
    Set(L"Auto", L"1");
  }
  ~NoCrashDebugger() {
    SetErrorMode(errorMode_);
    if (key_ == nullptr) return;
    for (const Value& value : values_) {
      if (value.found) {
        RegSetValueExW(key_, value.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.saved),
                       value.size);
      } else {
        RegDeleteValueW(key_, value.name);
      }
    }
    RegCloseKey(key_);
  }
  NoCrashDebugger(const NoCrashDebugger&) = delete;
  NoCrashDebugger& operator=(const NoCrashDebugger&) = delete;

 private:
  static constexpr const wchar_t* kKey =
      L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug";
  struct Value {
    const wchar_t* name;
    bool found = false;
    wchar_t saved[512] = L"";
    DWORD size = 0;
  };
  void Set(const wchar_t* name, const std::wstring& text) {
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

  UINT errorMode_;
  HKEY key_ = nullptr;
  Value values_[2] = {{L"Debugger"}, {L"Auto"}};
};

// A crash with the form up, in the shipped program as it is: a thread started in its
// process from outside that faults, or that calls the run-time's abort(). The console is
// as the shell had it, the prompt's place on the line below the form, the files as they
// were, and the process ends with the crash's own status.
TEST(EditorConsoleTest, ACrashHandsTheConsoleBack) {
  struct {
    const char* what;
    const char* function;  // of msvcrt.dll; null: an address that faults
    DWORD status;
  } kCases[] = {
      {"access violation on a thread of its own", nullptr, EXCEPTION_ACCESS_VIOLATION},
      {"abort()", "abort", 3},
  };
  const NoCrashDebugger noDebugger;
  const std::string comments = Lines({"W1", "", "", "", "", "", "", "", "", ""});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ShellConsole shell;
    EditorRun run(Lines(kConfig), comments);
    ASSERT_TRUE(run.program.WaitFor(EditingBegun)) << run.program.Read().Dump();
    ASSERT_NE(ReadConsoleState(), shell.state) << "the editor left the console as it was";
    run.program.Type("x");
    ASSERT_TRUE(run.program.WaitFor([](const Screen& s) { return FieldText(s, 1) == L"x ABCDE"; }));

    std::uintptr_t start = 0x10;
    if (c.function != nullptr) {
      const std::optional<std::uintptr_t> address =
          run.program.AddressIn(L"msvcrt.dll", c.function);
      ASSERT_TRUE(address) << "no " << c.function << " in the editor's process";
      start = *address;
    }
    ASSERT_TRUE(run.program.StartThread(start));
    const std::optional<DWORD> status = run.program.WaitForExit();
    ASSERT_TRUE(status) << run.program.Read().Dump();
    EXPECT_EQ(*status, c.status);

    EXPECT_EQ(ReadConsoleState(), shell.state);
    EXPECT_TRUE(PromptBelowForm(run.program.Read()));
    EXPECT_EQ(run.dir.Read("MG.CFG"), Lines(kConfig));
    EXPECT_EQ(run.dir.Read("MG.TXT"), comments);
    EXPECT_EQ(run.dir.Entries(), (std::vector<std::string>{"MG.CFG", "MG.TXT"}));
  }
}

// Where the system starts the thread that delivers a console event to the process: its
// control routine, with the event as the thread's parameter.
std::optional<std::uintptr_t> ControlRoutine(const ConsoleProgram& program) {
  return program.AddressIn(L"kernelbase.dll", "CtrlRoutine");
}

// The console closed, the user logging off, the system shutting down, with the form up and
// a field edited or during the fatal report's key wait: the run ends without saving, with
// status 1, and the console is as the shell had it.
TEST(EditorConsoleTest, ConsoleEventsEndTheRunWithoutSaving) {
  struct {
    const char* what;
    DWORD event;
    bool duringReport;
  } kCases[] = {
      {"close, form up", CTRL_CLOSE_EVENT, false},
      {"logoff, form up", CTRL_LOGOFF_EVENT, false},
      {"shutdown, form up", CTRL_SHUTDOWN_EVENT, false},
      {"close, report's key wait", CTRL_CLOSE_EVENT, true},
      {"logoff, report's key wait", CTRL_LOGOFF_EVENT, true},
      {"shutdown, report's key wait", CTRL_SHUTDOWN_EVENT, true},
  };
  const std::string comments = Lines({"W1", "", "", "", "", "", "", "", "", ""});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ShellConsole shell;
    std::optional<EditorRun> run;
    if (c.duringReport) {
      run.emplace(std::nullopt, std::nullopt, L"nodir\\mg.cfg");
      ASSERT_TRUE(run->program.WaitFor(ReportPrompted)) << run->program.Read().Dump();
      ASSERT_TRUE(run->program.WaitUntilInputTaken());
    } else {
      run.emplace(Lines(kConfig), comments);
      ASSERT_TRUE(run->program.WaitFor(EditingBegun)) << run->program.Read().Dump();
      run->program.Type("x");
      ASSERT_TRUE(
          run->program.WaitFor([](const Screen& s) { return FieldText(s, 1) == L"x ABCDE"; }));
    }

    const std::optional<std::uintptr_t> routine = ControlRoutine(run->program);
    ASSERT_TRUE(routine) << "no control routine in the editor's process";
    ASSERT_TRUE(run->program.StartThread(*routine, c.event));
    const std::optional<DWORD> status = run->program.WaitForExit();
    ASSERT_TRUE(status) << run->program.Read().Dump();
    EXPECT_EQ(*status, 1u);

    EXPECT_EQ(ReadConsoleState(), shell.state);
    const Screen after = run->program.Read();
    if (c.duringReport) {
      EXPECT_TRUE(ReportPrompted(after)) << after.Dump();
      EXPECT_EQ(after.cursor.column, 1) << after.Dump();
      EXPECT_EQ(run->dir.Entries(), std::vector<std::string>{});
    } else {
      EXPECT_TRUE(PromptBelowForm(after));
      EXPECT_EQ(run->dir.Read("MG.CFG"), Lines(kConfig));
      EXPECT_EQ(run->dir.Read("MG.TXT"), comments);
      EXPECT_EQ(run->dir.Entries(), (std::vector<std::string>{"MG.CFG", "MG.TXT"}));
    }
  }
}

// Ctrl-Break, and Ctrl-C sent to the process as a signal (not typed), with the form up:
// the system's routine runs to its end, and the editor goes on taking keys and saves.
TEST(EditorConsoleTest, BreakAndControlCEndNothing) {
  struct {
    const char* what;
    DWORD event;
  } kCases[] = {
      {"Ctrl-Break", CTRL_BREAK_EVENT},
      {"Ctrl-C", CTRL_C_EVENT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EditorRun run(Lines(kConfig), std::nullopt);
    ASSERT_TRUE(run.program.WaitFor(EditingBegun)) << run.program.Read().Dump();
    run.program.Type("x");
    ASSERT_TRUE(run.program.WaitFor([](const Screen& s) { return FieldText(s, 1) == L"x ABCDE"; }));

    const std::optional<std::uintptr_t> routine = ControlRoutine(run.program);
    ASSERT_TRUE(routine) << "no control routine in the editor's process";
    ASSERT_TRUE(run.program.RunThread(*routine, c.event)) << "the event was not delivered";
    run.program.Type("y");
    run.program.WaitFor([&run](const Screen& s) {
      return !run.program.Running() || FieldText(s, 1) == L"xyABCDE";
    });
    ASSERT_TRUE(run.program.Running()) << "the event ended the run";
    ASSERT_EQ(FieldText(run.program.Read(), 1), L"xyABCDE") << run.program.Read().Dump();
    run.program.Press(*NamedKey("Ctrl-F10"));
    const std::optional<DWORD> status = run.program.WaitForExit();
    ASSERT_TRUE(status) << run.program.Read().Dump();
    EXPECT_EQ(*status, 0u);
    const std::string saved = run.dir.Read("MG.CFG").value_or("");
    EXPECT_EQ(saved.substr(0, saved.find('\n') + 1), "xyABCDE\r\n");
  }
}

}  // namespace
}  // namespace dezaridu::windows::driver
