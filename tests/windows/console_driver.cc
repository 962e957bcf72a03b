// The console driver: CONIN$ and CONOUT$ of the driver's own console, handed to the
// program as its standard handles.
#include "windows/console_driver.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace dezaridu::windows::driver {
namespace {

using Clock = std::chrono::steady_clock;

// The console's handles, inheritable so that the program gets them as its own.
HANDLE OpenConsole(const wchar_t* name) {
  // The third field makes the handle inheritable; CreateProcessW below passes inheritance on, so
  // the program gets these very handles as its standard ones.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                  OPEN_EXISTING, 0, nullptr);
  // A driver started without a console, for example with its output piped, cannot open CONIN$ or
  // CONOUT$, and every ConsoleProgram or console-state call stops here with this exception.
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open the console (the driver needs one: run it in a pty)");
  }
  return handle;
}

std::string Utf8(const std::wstring& text) {
  // An empty text returns at once, so the conversion is never asked about zero characters.
  if (text.empty()) return {};
  // Two passes: the first call, with no buffer, gives the UTF-8 size in bytes, and the second
  // fills a string of exactly that size.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// A US keyboard's keys for printable ASCII: each row unshifted and shifted, from its first
// scan code.
struct KeyRow {
  // `plain[i]` and `shifted[i]` are the same key, and its scan code is `firstScanCode + i`: 'e' is
  // index 2 of the second row, so 16 + 2 = 18 (0x12), the code Ctrl-E carries in kNamedKeys.
  const char* plain;
  const char* shifted;
  std::uint16_t firstScanCode;
};
// Each row lists its keys in order from the row's first scan code, so a gap in a row would shift
// the scan code of every key after it.
constexpr KeyRow kKeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

// The virtual-key code of the key that types `plain` (the unshifted character).
std::uint16_t VirtualKeyOf(char plain) {
  // A letter's virtual key is its capital's ASCII code and a digit's is its own, whatever Shift
  // does.
  if (plain >= 'a' && plain <= 'z') return static_cast<std::uint16_t>(plain - 'a' + 'A');
  if (plain >= '0' && plain <= '9') return static_cast<std::uint16_t>(plain);
  // Punctuation goes by the unshifted character only; TypedKey passes `row.plain[i]`, so '{' finds
  // VK_OEM_4 through '['.
  constexpr struct {
    char plain;
    std::uint16_t key;
  } kOem[] = {{';', VK_OEM_1},      {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
              {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},     {'[', VK_OEM_4},
              {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7}};
  for (const auto& oem : kOem) {
    if (oem.plain == plain) return oem.key;
  }
  // Every plain character in kKeyRows has a case above, so TypedKey never receives this 0.
  return 0;
}

// Short names for the flags the kNamedKeys entries combine.
constexpr std::uint32_t kEnhanced = ENHANCED_KEY;
constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED;
constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED;

// NamedKey matches `name` exactly and case-sensitively and returns the first entry that matches.
struct NamedKeyEntry {
  const char* name;
  ConsoleKey key;
};

// The grey keys carry the enhanced flag; Ctrl and Alt with a letter carry the character
// the console makes of them (the control code, the plain letter).
const NamedKeyEntry kNamedKeys[] = {
    {"Up", {VK_UP, 0x48, kEnhanced, 0}},
    {"Down", {VK_DOWN, 0x50, kEnhanced, 0}},
    {"Left", {VK_LEFT, 0x4B, kEnhanced, 0}},
    {"Right", {VK_RIGHT, 0x4D, kEnhanced, 0}},
    {"Home", {VK_HOME, 0x47, kEnhanced, 0}},
    {"End", {VK_END, 0x4F, kEnhanced, 0}},
    {"PgUp", {VK_PRIOR, 0x49, kEnhanced, 0}},
    {"PgDn", {VK_NEXT, 0x51, kEnhanced, 0}},
    {"Ins", {VK_INSERT, 0x52, kEnhanced, 0}},
    {"Del", {VK_DELETE, 0x53, kEnhanced, 0}},
    {"Ctrl-Home", {VK_HOME, 0x47, kEnhanced | kCtrl, 0}},
    {"Ctrl-End", {VK_END, 0x4F, kEnhanced | kCtrl, 0}},
    {"Backspace", {VK_BACK, 0x0E, 0, 8}},
    {"Tab", {VK_TAB, 0x0F, 0, 9}},
    {"Enter", {VK_RETURN, 0x1C, 0, 13}},
    {"Esc", {VK_ESCAPE, 0x01, 0, 27}},
    {"F1", {VK_F1, 0x3B, 0, 0}},
    {"F10", {VK_F10, 0x44, 0, 0}},
    {"Ctrl-F3", {VK_F3, 0x3D, kCtrl, 0}},
    {"Ctrl-F4", {VK_F4, 0x3E, kCtrl, 0}},
    {"Ctrl-F5", {VK_F5, 0x3F, kCtrl, 0}},
    {"Ctrl-F10", {VK_F10, 0x44, kCtrl, 0}},
    {"Ctrl-Break", {VK_CANCEL, 0x46, kEnhanced | kCtrl, 0}},
    // The keypad: without NumLock its keys are the cursor keys but without the enhanced
    // flag; with NumLock they type digits; its Enter is enhanced.
    {"Keypad-Up", {VK_UP, 0x48, 0, 0}},
    {"Keypad-7", {VK_NUMPAD7, 0x47, NUMLOCK_ON, L'7'}},
    {"Keypad-Enter", {VK_RETURN, 0x1C, kEnhanced, 13}},
    {"Ctrl-C", {'C', 0x2E, kCtrl, 3}},
    {"Ctrl-D", {'D', 0x20, kCtrl, 4}},
    {"Ctrl-E", {'E', 0x12, kCtrl, 5}},
    {"Ctrl-S", {'S', 0x1F, kCtrl, 19}},
    {"Ctrl-X", {'X', 0x2D, kCtrl, 24}},
    {"Alt-A", {'A', 0x1E, kAlt, L'a'}},
    {"Alt-O", {'O', 0x18, kAlt, L'o'}},
    {"Alt-R", {'R', 0x13, kAlt, L'r'}},
};

}  // namespace

// `row` counts from 1 like Cursor.row; a row of blanks gives an empty text, since npos + 1 wraps
// to 0.
std::wstring Screen::RowText(int row) const {
  std::wstring text;
  for (const Cell& cell : cells[row - 1]) text += cell.glyph;
  text.erase(text.find_last_not_of(L' ') + 1);
  return text;
}

// A header with the cursor's row, column, visibility and size, then each of the 25 rows as UTF-8
// text.
std::string Screen::Dump() const {
  std::ostringstream out;
  out << "screen (cursor at row " << cursor.row << " column " << cursor.column
      << (cursor.visible ? ", shown" : ", hidden") << ", size " << cursor.size << "):\n";
  for (int row = 1; row <= kRows; ++row) {
    char number[8];
    // "%2d|" pads the row number to two characters: " 1|" to "25|".
    std::snprintf(number, sizeof number, "%2d|", row);
    out << number << Utf8(RowText(row)) << "\n";
  }
  return out.str();
}

ConsoleProgram::ConsoleProgram(const std::filesystem::path& program, const std::wstring& arguments,
                               const std::filesystem::path& directory,
                               const std::vector<ConsoleKey>& typedAhead)
    : input_(OpenConsole(L"CONIN$")), output_(OpenConsole(L"CONOUT$")) {
  // Keys left in the buffer by an earlier run are thrown away, so only `typedAhead` and later
  // presses reach this program.
  FlushConsoleInputBuffer(input_);
  DWORD written = 0;
  const DWORD cells = kRows * kColumns;
  // kRows * kColumns blanks from the buffer's first cell, in attribute 0x07 (light grey on black),
  // with the cursor put back at the top-left.
  FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(output_, 0x07, cells, COORD{0, 0}, &written);
  SetConsoleCursorPosition(output_, COORD{0, 0});
  // Pressed before CreateProcessW, so the keys already wait in the buffer when the program first
  // reads.
  for (const ConsoleKey& key : typedAhead) Press(key);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without STARTF_USESTDHANDLES the three handles below would be ignored; errors go to the same
  // output as the screen.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_;
  startup.hStdOutput = output_;
  startup.hStdError = output_;
  // The program's path is quoted so that a path with spaces stays one argument; `arguments` follow
  // as typed.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  // wine's process start now and then fails with ERROR_INTERNAL_ERROR when the machine is
  // busy (many starts in a row, beside other tests): it is tried again a few times.
  bool started = false;
  // Up to five attempts, 100 ms apart; any failure other than ERROR_INTERNAL_ERROR ends the tries
  // at once.
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(100);
    // TRUE for inheritance hands the program the console handles opened above; `directory` becomes
    // its current directory.
    started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, directory.c_str(), &startup, &process_);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  // A constructor that throws gets no destructor call, so the two console handles are closed here.
  if (!started) {
    CloseHandle(input_);
    CloseHandle(output_);
    throw std::runtime_error("cannot start " + Utf8(program.wstring()) + ": error " +
                             std::to_string(GetLastError()));
  }
}

ConsoleProgram::~ConsoleProgram() {
  // A program still running is ended with exit code 255 and given up to 10 s to go before its
  // handles are closed.
  if (Running()) {
    TerminateProcess(process_.hProcess, 255);
    WaitForSingleObject(process_.hProcess, 10000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
  CloseHandle(input_);
  CloseHandle(output_);
}

void ConsoleProgram::Press(const ConsoleKey& key) {
  // A down event and then an up event, identical except for bKeyDown, written together in one
  // call.
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    event.bKeyDown = i == 0;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = key.virtualKey;
    event.wVirtualScanCode = key.scanCode;
    event.uChar.UnicodeChar = key.character;
    event.dwControlKeyState = key.controlKeys;
  }
  DWORD written = 0;
  // Anything short of both events written throws, so a test never goes on with a half-pressed key.
  if (!WriteConsoleInputW(input_, records, 2, &written) || written != 2) {
    throw std::runtime_error("WriteConsoleInputW failed");
  }
}

void ConsoleProgram::Send(const INPUT_RECORD& record) {
  DWORD written = 0;
  if (!WriteConsoleInputW(input_, &record, 1, &written) || written != 1) {
    throw std::runtime_error("WriteConsoleInputW failed");
  }
}

void ConsoleProgram::Fill(wchar_t glyph, std::uint16_t attribute) {
  // A fresh CONOUT$ handle names the active screen buffer, even one the program created and made
  // active after start.
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  DWORD written = 0;
  // Only the 25 rows from the window's top and 80 columns from its left are filled, not the whole
  // buffer.
  for (SHORT row = info.srWindow.Top; row < info.srWindow.Top + kRows; ++row) {
    FillConsoleOutputCharacterW(output, glyph, kColumns, COORD{info.srWindow.Left, row}, &written);
    FillConsoleOutputAttribute(output, attribute, kColumns, COORD{info.srWindow.Left, row},
                               &written);
  }
  CloseHandle(output);
}

void ConsoleProgram::Type(const std::string& text) {
  for (char c : text) Press(TypedKey(c));
}

Screen ConsoleProgram::Read() const {
  Screen screen;
  // The active screen buffer, whichever the program made active.
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  // Without a console output this gives the default screen: blank cells with attribute 0 and the
  // cursor at 0, 0.
  if (output == INVALID_HANDLE_VALUE) return screen;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  std::vector<CHAR_INFO> cells(kRows * kColumns);
  // The 80x25 rectangle from the window's top-left, so a scrolled window is read where it shows,
  // not from the buffer's first row.
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + kColumns - 1),
                    static_cast<SHORT>(info.srWindow.Top + kRows - 1)};
  // When the read fails the cells stay blank, but the cursor below is still filled in.
  if (ReadConsoleOutputW(output, cells.data(), COORD{kColumns, kRows}, COORD{0, 0}, &region)) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const CHAR_INFO& cell = cells[row * kColumns + column];
        screen.cells[row][column] = {cell.Char.UnicodeChar, cell.Attributes};
      }
    }
  }
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output, &cursor);
  // Made 1-based and relative to the window; a cursor below the window gives a row above 25.
  screen.cursor.row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
  screen.cursor.column = info.dwCursorPosition.X - info.srWindow.Left + 1;
  screen.cursor.visible = cursor.bVisible != FALSE;
  screen.cursor.size = static_cast<int>(cursor.dwSize);
  CloseHandle(output);
  return screen;
}

bool ConsoleProgram::WaitFor(const std::function<bool(const Screen&)>& done,
                             std::chrono::milliseconds timeout,
                             std::chrono::milliseconds pace) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The screen is looked at before the deadline is checked, so even a zero timeout looks once.
    if (done(Read())) return true;
    if (Clock::now() >= deadline) return false;
    Sleep(static_cast<DWORD>(pace.count()));  // the poll's pace, not a wait for the program
  }
}

bool ConsoleProgram::WaitUntilInputTaken(std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    DWORD events = 0;
    // An empty input buffer counts as taken; a failing count is treated like keys still waiting,
    // and the poll goes on every 10 ms.
    if (GetNumberOfConsoleInputEvents(input_, &events) && events == 0) return true;
    if (Clock::now() >= deadline) return false;
    Sleep(10);
  }
}

std::optional<DWORD> ConsoleProgram::WaitForExit(std::chrono::milliseconds timeout) {
  if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) !=
      WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  // After this Running answers false without asking the process again.
  ended_ = true;
  return code;
}

bool ConsoleProgram::Running() const {
  return !ended_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

namespace {

HANDLE StartRemoteThread(HANDLE process, std::uintptr_t start, std::uintptr_t parameter) {
  // `start` is an address in the other process, used only as that thread's entry point.
  return CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                            reinterpret_cast<void*>(parameter), 0, nullptr);
}

}  // namespace

bool ConsoleProgram::StartThread(std::uintptr_t start, std::uintptr_t parameter) {
  HANDLE thread = StartRemoteThread(process_.hProcess, start, parameter);
  if (thread == nullptr) return false;
  // Only the handle is closed; the thread goes on in the program.
  CloseHandle(thread);
  return true;
}

std::optional<DWORD> ConsoleProgram::RunThread(std::uintptr_t start, std::uintptr_t parameter,
                                               std::chrono::milliseconds timeout) {
  HANDLE thread = StartRemoteThread(process_.hProcess, start, parameter);
  if (thread == nullptr) return std::nullopt;
  std::optional<DWORD> code;
  // A thread still running at the deadline, or whose exit code cannot be read, gives an empty
  // result, and its handle is closed all the same.
  if (WaitForSingleObject(thread, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
    DWORD exitCode = 0;
    if (GetExitCodeThread(thread, &exitCode)) code = exitCode;
  }
  CloseHandle(thread);
  return code;
}

std::optional<std::uintptr_t> ConsoleProgram::AddressIn(const wchar_t* module,
                                                        const char* function) const {
  // The function's offset from its module's base here is added to that module's base in the
  // program: with the module at 0x10000000 here and the function at 0x10001234, a base of
  // 0x20000000 there gives 0x20001234.
  HMODULE own = GetModuleHandleW(module);
  // A module not loaded here yet is loaded, so that its offset can be measured.
  if (own == nullptr) own = LoadLibraryW(module);
  const FARPROC ownFunction = own ? GetProcAddress(own, function) : nullptr;
  if (ownFunction == nullptr) return std::nullopt;
  HMODULE modules[512];
  DWORD size = 0;
  if (!K32EnumProcessModules(process_.hProcess, modules, sizeof modules, &size)) {
    return std::nullopt;
  }
  // `size` is the bytes the full list needs and may exceed the array, so at most 512 modules are
  // examined.
  for (DWORD i = 0; i < size / sizeof(HMODULE) && i < std::size(modules); ++i) {
    wchar_t name[MAX_PATH];
    if (K32GetModuleBaseNameW(process_.hProcess, modules[i], name, MAX_PATH) &&
        _wcsicmp(name, module) == 0) {
      return reinterpret_cast<std::uintptr_t>(modules[i]) +
             (reinterpret_cast<std::uintptr_t>(ownFunction) -
              reinterpret_cast<std::uintptr_t>(own));
    }
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const ConsoleState& state) {
  // snprintf cuts the text at 159 characters rather than overrunning the buffer.
  char text[160];
  std::snprintf(text, sizeof text,
                "input mode %04lX, output mode %04lX, cursor %lu%% %s, attributes %02X, code "
                "pages %u/%u",
                state.inputMode, state.outputMode, state.cursorSize,
                state.cursorVisible ? "shown" : "hidden", state.attributes, state.inputCodePage,
                state.outputCodePage);
  return out << text;
}

ConsoleState ReadConsoleState() {
  ConsoleState state;
  // Fresh handles, so the state is read as any program on the console would see it.
  HANDLE input = OpenConsole(L"CONIN$");
  HANDLE output = OpenConsole(L"CONOUT$");
  GetConsoleMode(input, &state.inputMode);
  GetConsoleMode(output, &state.outputMode);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output, &cursor);
  state.cursorSize = cursor.dwSize;
  state.cursorVisible = cursor.bVisible != FALSE;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  state.attributes = info.wAttributes;
  state.inputCodePage = GetConsoleCP();
  state.outputCodePage = GetConsoleOutputCP();
  CloseHandle(input);
  CloseHandle(output);
  return state;
}

void WriteConsoleState(const ConsoleState& state) {
  HANDLE input = OpenConsole(L"CONIN$");
  HANDLE output = OpenConsole(L"CONOUT$");
  // The same fields ReadConsoleState reads, set back in the same order.
  SetConsoleMode(input, state.inputMode);
  SetConsoleMode(output, state.outputMode);
  const CONSOLE_CURSOR_INFO cursor{state.cursorSize, state.cursorVisible ? TRUE : FALSE};
  SetConsoleCursorInfo(output, &cursor);
  SetConsoleTextAttribute(output, state.attributes);
  SetConsoleCP(state.inputCodePage);
  SetConsoleOutputCP(state.outputCodePage);
  CloseHandle(input);
  CloseHandle(output);
}

std::filesystem::path BuildPath(const std::string& hostPath) {
  std::string path = hostPath;
  // Slashes become backslashes, and a path from the root gets drive Z:: "/home/b/x.exe" becomes
  // "Z:\home\b\x.exe".
  std::replace(path.begin(), path.end(), '/', '\\');
  return std::filesystem::path(path.front() == '\\' ? "Z:" + path : path);
}

ConsoleKey TypedKey(char c) {
  // Space is on no row of kKeyRows, so it has its own key.
  if (c == ' ') return {VK_SPACE, 0x39, 0, L' '};
  for (const KeyRow& row : kKeyRows) {
    // The unshifted half of a row is searched before its shifted half; '%' is the shifted half's
    // index 4 in the first row: virtual key '5', scan code 2 + 4 = 6, SHIFT_PRESSED.
    for (int shifted = 0; shifted < 2; ++shifted) {
      const char* keys = shifted ? row.shifted : row.plain;
      for (int i = 0; keys[i] != '\0'; ++i) {
        if (keys[i] != c) continue;
        return {VirtualKeyOf(row.plain[i]), static_cast<std::uint16_t>(row.firstScanCode + i),
                shifted ? static_cast<std::uint32_t>(SHIFT_PRESSED) : 0u, static_cast<wchar_t>(c)};
      }
    }
  }
  // Any character on no key, such as a tab, a newline or a non-ASCII byte, throws.
  throw std::invalid_argument(std::string("no key types ") + c);
}

std::optional<ConsoleKey> NamedKey(const std::string& name) {
  for (const NamedKeyEntry& entry : kNamedKeys) {
    if (name == entry.name) return entry.key;
  }
  return std::nullopt;
}

}  // namespace dezaridu::windows::driver
