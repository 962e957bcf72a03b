// The Windows console: key events, cells, the cursor, the report and the way back.
#include "platform/windows/console_terminal.h"

#include <windows.h>

#include <algorithm>

#include "console/glyphs.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/console_events.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/hand_back.h"
#include "support/termination.h"

namespace dezaridu::windows {
namespace {

// Room for keys read but not yet taken; a held key's repeats beyond it are dropped.
constexpr std::size_t kPendingKeyBytes = 1024;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Keys that never end the report's wait on their own.
bool IsModifierKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

std::uint32_t Packed(const ConsoleCell& cell) {
  return static_cast<std::uint32_t>(cell.character) << 16 | cell.attributes;
}

// Writes `text` through the console's own output, in pieces of fixed storage: code page 437
// bytes as their glyphs, CR, LF and the bell as what they do.
void WriteConsoleText(HANDLE screen, std::string_view text) {
  wchar_t piece[64];
  while (!text.empty()) {
    std::size_t n = 0;
    for (; n < std::size(piece) && n < text.size(); ++n) {
      const auto byte = static_cast<std::uint8_t>(text[n]);
      piece[n] = byte == '\r' || byte == '\n' || byte == '\a' ? static_cast<wchar_t>(byte)
                                                              : Cp437Unicode(byte);
    }
    DWORD written = 0;
    if (!WriteConsoleW(screen, piece, static_cast<DWORD>(n), &written, nullptr) || written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

void WriteBytes(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    bytes.remove_prefix(written);
  }
}

}  // namespace

ConsoleTerminal::ConsoleTerminal(ScreenBuffer& screen) : screen_(screen) {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  inputIsConsole_ = IsConsole(input_);
  outputIsConsole_ = IsConsole(output_);
  if (outputIsConsole_) {
    screenHandle_ = output_;
  } else {
    // Standard output goes to a file or a pipe: the form still goes to the console.
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      screenHandle_ = console;
      ownsScreenHandle_ = true;
    }
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  screenIsConsole_ = screenHandle_ && GetConsoleScreenBufferInfo(screenHandle_, &info);
  reader_.emplace(static_cast<KeyInput&>(*this), false);
  pending_.reserve(kPendingKeyBytes);

  // Everything that is changed below is noted first, so that the way back is ready.
  handBack_.found.inputCodePage = GetConsoleCP();
  handBack_.found.outputCodePage = GetConsoleOutputCP();
  DWORD mode = 0;
  if (inputIsConsole_ && GetConsoleMode(input_, &mode)) handBack_.found.inputMode = mode;
  if (screenIsConsole_) {
    handBack_.found.attributes = info.wAttributes;
    if (GetConsoleMode(screenHandle_, &mode)) handBack_.found.screenMode = mode;
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(screenHandle_, &cursor)) {
      handBack_.found.cursorSize = cursor.dwSize;
      handBack_.found.cursorVisible = cursor.bVisible != FALSE;
    }
  }
  if (inputIsConsole_) handBack_.input = input_;
  if (screenIsConsole_) handBack_.screen = screenHandle_;
  ArmHandBack(&handBack_);

  if (inputIsConsole_) {
    // Key events as they are: no line editing, no echo, Ctrl-C a key rather than a signal,
    // no mouse, no terminal sequences; the buffer's size changes are reported.
    DWORD raw = handBack_.found.inputMode &
                ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                    ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    SetConsoleMode(input_, raw | ENABLE_WINDOW_INPUT);
  }
  if (screenIsConsole_) {
    // The report's line ends and the bell act as such.
    SetConsoleMode(screenHandle_, handBack_.found.screenMode | ENABLE_PROCESSED_OUTPUT);
    // The PC starts with the cursor hidden.
    const CONSOLE_CURSOR_INFO hidden{handBack_.found.cursorSize, FALSE};
    SetConsoleCursorInfo(screenHandle_, &hidden);
    FitForm(false);
  }
}

ConsoleTerminal::~ConsoleTerminal() {
  try {
    Restore();
  } catch (...) {
    // Nothing may escape a destructor; the console is handed back before anything throws.
  }
}

void ConsoleTerminal::FitForm(bool keepOrigin) {
  valid_ = false;
  shownCursor_.reset();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screenHandle_, &info)) return;
  if (info.dwSize.X < kScreenColumns || info.dwSize.Y < kScreenRows) {
    const COORD larger{std::max<SHORT>(info.dwSize.X, kScreenColumns),
                       std::max<SHORT>(info.dwSize.Y, kScreenRows)};
    SetConsoleScreenBufferSize(screenHandle_, larger);
    if (!GetConsoleScreenBufferInfo(screenHandle_, &info)) return;
  }
  const SHORT rows = info.dwSize.Y;
  const SHORT columns = info.dwSize.X;
  if (keepOrigin) {
    // After a change of size the form stays where it was, moved up only as far as it must.
    handBack_.originRow = static_cast<SHORT>(
        std::clamp<int>(handBack_.originRow, 0, std::max(0, rows - kScreenRows)));
  } else {
    // The form starts on the line the cursor is on, below the shell's lines, which stay
    // above it. Near the buffer's end the buffer's lines move up to make room, as output
    // scrolls them (where the buffer is the window, as in Windows Terminal, into the
    // terminal's own scrollback).
    const int cursorRow = std::clamp<int>(info.dwCursorPosition.Y, 0, rows - 1);
    const int lack = cursorRow + kScreenRows - rows;
    if (lack > 0) {
      const SMALL_RECT all{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
      CHAR_INFO blank;
      blank.Char.UnicodeChar = L' ';
      blank.Attributes = handBack_.found.attributes;
      ScrollConsoleScreenBuffer(screenHandle_, &all, nullptr, COORD{0, static_cast<SHORT>(-lack)},
                                &blank);
    }
    // A buffer that could not be made large enough shows what fits of the form.
    handBack_.originRow =
        static_cast<SHORT>(std::clamp<int>(cursorRow, 0, std::max(0, rows - kScreenRows)));
  }
  handBack_.originColumn = 0;

  // The window shows the whole form where the screen can be made large enough for it; it
  // never shrinks.
  const COORD largest = GetLargestConsoleWindowSize(screenHandle_);
  int windowRows = info.srWindow.Bottom - info.srWindow.Top + 1;
  int windowColumns = info.srWindow.Right - info.srWindow.Left + 1;
  windowRows = std::max<int>(windowRows, std::min<int>({kScreenRows, largest.Y, rows}));
  windowColumns = std::max<int>(windowColumns, std::min<int>({kScreenColumns, largest.X, columns}));
  const int top = std::min<int>(handBack_.originRow, rows - windowRows);
  const SMALL_RECT window{0, static_cast<SHORT>(top), static_cast<SHORT>(windowColumns - 1),
                          static_cast<SHORT>(top + windowRows - 1)};
  SetConsoleWindowInfo(screenHandle_, TRUE, &window);

  // The rest of the window below and beside the form is blank, as after a mode set.
  const int clearRows =
      std::max(top + windowRows, handBack_.originRow + kScreenRows) - handBack_.originRow;
  const DWORD cells = static_cast<DWORD>(std::min(clearRows, rows - handBack_.originRow)) *
                      static_cast<DWORD>(columns);
  DWORD done = 0;
  FillConsoleOutputCharacterW(screenHandle_, L' ', cells, COORD{0, handBack_.originRow}, &done);
  FillConsoleOutputAttribute(screenHandle_, handBack_.found.attributes, cells,
                             COORD{0, handBack_.originRow}, &done);
}

void ConsoleTerminal::PutCursor(int row, int column) {
  SetConsoleCursorPosition(screenHandle_,
                           COORD{static_cast<SHORT>(handBack_.originColumn + column - 1),
                                 static_cast<SHORT>(handBack_.originRow + row - 1)});
}

void ConsoleTerminal::Update() {
  const int bells = screen_.TakeBells();
  if (!screenIsConsole_ || handBack_.reportOnScreen || restored_) return;
  CHAR_INFO frame[kScreenRows][kScreenColumns];
  int top = kScreenRows;
  int bottom = -1;
  int left = kScreenColumns;
  int right = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const ConsoleCell cell = ConsoleCellOf(screen_.At(row + 1, column + 1));
      frame[row][column].Char.UnicodeChar = static_cast<WCHAR>(cell.character);
      frame[row][column].Attributes = cell.attributes;
      const std::uint32_t packed = Packed(cell);
      if (!valid_ || shown_[row][column] != packed) {
        shown_[row][column] = packed;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, column);
        right = std::max(right, column);
      }
    }
  }
  // One write of the rectangle that holds every changed cell.
  if (bottom >= 0) {
    SMALL_RECT region{static_cast<SHORT>(handBack_.originColumn + left),
                      static_cast<SHORT>(handBack_.originRow + top),
                      static_cast<SHORT>(handBack_.originColumn + right),
                      static_cast<SHORT>(handBack_.originRow + bottom)};
    WriteConsoleOutputW(screenHandle_, &frame[0][0], COORD{kScreenColumns, kScreenRows},
                        COORD{static_cast<SHORT>(left), static_cast<SHORT>(top)}, &region);
  }
  valid_ = true;
  const CursorState& cursor = screen_.Cursor();
  if (!shownCursor_ || *shownCursor_ != cursor) {
    PutCursor(cursor.row, cursor.column);
    const CONSOLE_CURSOR_INFO shape{static_cast<DWORD>(ConsoleCursorSize(cursor)),
                                    cursor.visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screenHandle_, &shape);
    shownCursor_ = cursor;
  }
  for (int i = 0; i < bells; ++i) WriteConsoleText(screenHandle_, "\a");
}

bool ConsoleTerminal::ReadConsoleEvents(bool anyKey, bool& pressed) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records, static_cast<DWORD>(std::size(records)), &count)) {
    return false;
  }
  bool resized = false;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = true;
      continue;
    }
    if (record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    if (anyKey && event.bKeyDown && !IsModifierKey(event.wVirtualKeyCode)) pressed = true;
    // Releases too: a character typed as Alt and keypad digits comes with the release of Alt.
    const std::string key = PcKeyOf({event.bKeyDown != FALSE, event.wVirtualScanCode,
                                     static_cast<char16_t>(event.uChar.UnicodeChar),
                                     static_cast<std::uint32_t>(event.dwControlKeyState)});
    if (key.empty()) continue;
    // A key held down comes as one event with a count.
    for (WORD n = 0; n < std::max<WORD>(event.wRepeatCount, 1); ++n) {
      if (pending_.size() + key.size() > pending_.capacity()) break;
      pending_ += key;
    }
  }
  if (resized && screenIsConsole_ && !handBack_.reportOnScreen && !restored_) {
    FitForm(true);
    Update();
  }
  return true;
}

InputEvent ConsoleTerminal::Wait(int, std::string& bytes) {
  if (TerminationRequested()) throw TerminationRaised{};
  char buffer[256];
  DWORD n = 0;
  NoteInputReadStarts();
  const BOOL read = ReadFile(input_, buffer, sizeof buffer, &n, nullptr);
  NoteInputReadEnds();
  if (!read) {
    // A close cancels the read; a pipe whose writer is gone, or no input at all, ends.
    if (TerminationRequested()) throw TerminationRaised{};
    return InputEvent::Ended;
  }
  if (n == 0) return InputEvent::Ended;
  bytes.append(buffer, n);
  return InputEvent::Bytes;
}

std::optional<std::string> ConsoleTerminal::ReadKey(bool anyKey) {
  for (;;) {
    if (TerminationRequested()) throw TerminationRaised{};
    // Redirected input: each byte is a key, and nothing is asked or refused.
    if (!inputIsConsole_) {
      return TakeKey(
          *reader_, anyKey, [](TerminalAnswer) {}, [] {});
    }
    if (!anyKey && !pending_.empty()) {
      const std::size_t size = pending_[0] == '\0' && pending_.size() > 1 ? 2 : 1;
      std::string key = pending_.substr(0, size);
      pending_.erase(0, size);
      return key;
    }
    HANDLE waited[2] = {input_, TerminationEvent()};
    const DWORD result = WaitForMultipleObjects(waited[1] ? 2 : 1, waited, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0 + 1) continue;
    bool pressed = false;
    if (result != WAIT_OBJECT_0 || !ReadConsoleEvents(anyKey, pressed)) {
      if (anyKey) return std::nullopt;
      throw InputExhausted{};
    }
    if (anyKey && pressed) return std::string();
  }
}

std::string ConsoleTerminal::PollKey() {
  Present();
  return *ReadKey(false);
}

void ConsoleTerminal::WriteReport(std::string_view text) {
  if (!outputIsConsole_ || !screenIsConsole_) {
    WriteBytes(output_, text);
    return;
  }
  if (!handBack_.reportOnScreen) {
    // The report starts where the program's cursor stands, in its current colours.
    try {
      Update();
    } catch (...) {
      // Out of memory: the report goes where the cursor stands.
    }
    const CursorState& cursor = screen_.Cursor();
    PutCursor(cursor.row, cursor.column);
    const ColourPair colours = screen_.Colours();
    SetConsoleTextAttribute(screenHandle_, static_cast<WORD>((colours.foreground & 0x0F) |
                                                             (colours.background & 0x07) << 4));
    handBack_.reportOnScreen = true;
  }
  WriteConsoleText(screenHandle_, text);
  if (!text.empty()) handBack_.reportEndsLine = text.back() == '\n' || text.back() == '\r';
}

void ConsoleTerminal::WaitAnyKey() {
  if (inputIsConsole_) FlushConsoleInputBuffer(input_);
  pending_.clear();
  reader_->Discard();
  ReadKey(true);
}

void ConsoleTerminal::Restore(HandBackPlace place) {
  if (restored_) return;
  try {
    Update();
  } catch (...) {
    // Out of memory: the last frame is lost, the hand-back needs none.
  }
  restored_ = true;
  const CursorState& cursor = screen_.Cursor();
  handBack_.Run(place, cursor.row, cursor.column);
  DisarmHandBack(&handBack_);
  if (ownsScreenHandle_) CloseHandle(screenHandle_);
  NoteHandBackDone();
}

}  // namespace dezaridu::windows
