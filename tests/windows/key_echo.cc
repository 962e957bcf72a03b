// A small console program for the driver's own tests: it shows what it gets from the
// console, so that the driver is checked apart from the editor. Row 1 says whether its
// standard handles are the console; row 2 holds cells of known glyphs and colours; row 3
// shows the last key event (scan code, control-key state, character, virtual key); each
// key moves the cursor one column right, Ins changes the cursor's size, q ends the run with
// exit code 7.
#include <windows.h>

#include <cwchar>

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != FALSE;
}

void Show(HANDLE output, int row, const wchar_t* text) {
  DWORD written = 0;
  FillConsoleOutputCharacterW(output, L' ', 80, COORD{0, static_cast<SHORT>(row - 1)}, &written);
  WriteConsoleOutputCharacterW(output, text, static_cast<DWORD>(std::wcslen(text)),
                               COORD{0, static_cast<SHORT>(row - 1)}, &written);
}

}  // namespace

int main() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleMode(input, 0);
  wchar_t line[80];
  std::swprintf(line, 80, L"ready in=%ls out=%ls",
                IsConsole(STD_INPUT_HANDLE) ? L"console" : L"other",
                IsConsole(STD_OUTPUT_HANDLE) ? L"console" : L"other");

  DWORD written = 0;
  FillConsoleOutputAttribute(output, 0x1E, 10, COORD{0, 1}, &written);
  FillConsoleOutputCharacterW(output, L'X', 10, COORD{0, 1}, &written);
  FillConsoleOutputAttribute(output, 0x4F, 10, COORD{10, 1}, &written);
  FillConsoleOutputCharacterW(output, L'\x2592', 10, COORD{10, 1}, &written);
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  SetConsoleCursorInfo(output, &cursor);
  SHORT column = 9;
  SetConsoleCursorPosition(output, COORD{column, 4});
  Show(output, 1, line);

  for (;;) {
    WaitForSingleObject(input, INFINITE);
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read != 1) return 1;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    std::swprintf(line, 80, L"sc=%02X st=%04X ch=%04X vk=%02X", key.wVirtualScanCode,
                  static_cast<unsigned>(key.dwControlKeyState),
                  static_cast<unsigned>(key.uChar.UnicodeChar), key.wVirtualKeyCode);
    Show(output, 3, line);
    if (key.wVirtualKeyCode == VK_INSERT) {
      cursor.dwSize = cursor.dwSize == 25 ? 100 : 25;
      SetConsoleCursorInfo(output, &cursor);
    }
    SetConsoleCursorPosition(output, COORD{++column, 4});
    if (key.uChar.UnicodeChar == L'q') return 7;
  }
}
