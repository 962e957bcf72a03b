// Drives a console program as a sysop at a Windows console would: the program runs on the
// driver's own console, key events go into the console's input buffer exactly as the
// keyboard gives them (scan code, control-key state, character), and the screen is read
// back cell by cell with its colour attributes and the cursor. Waits poll the console
// with a deadline.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dezaridu::windows::driver {

constexpr int kRows = 25;
constexpr int kColumns = 80;

// How long a wait gives the program: wine on a loaded machine is slow to start.
constexpr std::chrono::milliseconds kDefaultTimeout{60000};

// One key press as the console delivers it in a KEY_EVENT_RECORD.
struct ConsoleKey {
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  std::uint32_t controlKeys = 0;
  wchar_t character = 0;
};

// One cell as the console holds it: a UTF-16 glyph and a PC colour attribute.
struct Cell {
  wchar_t glyph = L' ';
  std::uint16_t attribute = 0;
};

struct Cursor {
  int row = 0;     // 1-25
  int column = 0;  // 1-80
  bool visible = false;
  int size = 0;  // percent of the cell the cursor fills
};

// The 80x25 window of the console's active screen buffer and its cursor, as read at once.
struct Screen {
  std::array<std::array<Cell, kColumns>, kRows> cells{};
  Cursor cursor;

  const Cell& At(int row, int column) const { return cells[row - 1][column - 1]; }
  // Row `row`'s glyphs, trailing blanks removed.
  std::wstring RowText(int row) const;
  // The whole screen as text and the cursor, for failure messages.
  std::string Dump() const;
};

// A program started on the driver's console with the console as its standard input,
// output and error. Ended by force if it is still running when this goes.
class ConsoleProgram {
 public:
  // Runs `program` with `arguments` (the command line's tail, as typed) in `directory`.
  // Clears the console's input and screen first, so that nothing of an earlier run shows,
  // then puts `typedAhead` in the input, pressed before the program starts.
  ConsoleProgram(const std::filesystem::path& program, const std::wstring& arguments,
                 const std::filesystem::path& directory,
                 const std::vector<ConsoleKey>& typedAhead = {});
  ~ConsoleProgram();
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  // Presses and releases `key` (two events).
  void Press(const ConsoleKey& key);
  // Any other input event, e.g. the console's WINDOW_BUFFER_SIZE_EVENT.
  void Send(const INPUT_RECORD& record);
  // Fills the whole window with `glyph` in `attribute`, as another program writing to the
  // console would.
  void Fill(wchar_t glyph, std::uint16_t attribute);
  // Types `text` (printable ASCII) key by key, as a US keyboard gives it.
  void Type(const std::string& text);

  Screen Read() const;
  // Polls the screen until `done` holds or the deadline passes; true when it held.
  // `pace` is the time between two looks at the console.
  bool WaitFor(const std::function<bool(const Screen&)>& done,
               std::chrono::milliseconds timeout = kDefaultTimeout,
               std::chrono::milliseconds pace = std::chrono::milliseconds(10)) const;
  // Waits until the program has taken every key sent so far from the input buffer.
  bool WaitUntilInputTaken(std::chrono::milliseconds timeout = kDefaultTimeout) const;
  // The exit code once the program has ended, empty if it is still running at the
  // deadline.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  bool Running() const;
  // Starts a thread of the program's own at `start`, an address in the program's process,
  // with `parameter` as its argument, as a debugger (or the system) starts one from
  // outside; false when it could not.
  bool StartThread(std::uintptr_t start, std::uintptr_t parameter = 0);
  // The same, then waits for the thread to end: its exit code, empty when it could not be
  // started or had not ended at the deadline.
  std::optional<DWORD> RunThread(std::uintptr_t start, std::uintptr_t parameter,
                                 std::chrono::milliseconds timeout = kDefaultTimeout);
  // The address of `function` of `module` (a system DLL that this process has loaded too)
  // in the program's process; empty when the program has no such module.
  std::optional<std::uintptr_t> AddressIn(const wchar_t* module, const char* function) const;

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION process_{};
  bool ended_ = false;
};

// What a program may change of the console and must put back, as any program on the
// console sees it.
struct ConsoleState {
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  DWORD cursorSize = 0;
  bool cursorVisible = false;
  WORD attributes = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;

  bool operator==(const ConsoleState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ConsoleState& state);

// The driver's console as it is now.
ConsoleState ReadConsoleState();
// Makes the driver's console so.
void WriteConsoleState(const ConsoleState& state);

// A path of the build machine as wine shows it: its root is drive Z:.
std::filesystem::path BuildPath(const std::string& hostPath);

// The key of a US keyboard that types `c` (printable ASCII), with Shift where it needs it.
ConsoleKey TypedKey(char c);

// The keys of the PC keyboard by name ("Up", "Ctrl-F10", "Alt-R", "Tab", ...), as the
// console gives them; empty for an unknown name.
std::optional<ConsoleKey> NamedKey(const std::string& name);

}  // namespace dezaridu::windows::driver
