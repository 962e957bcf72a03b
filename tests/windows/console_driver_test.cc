// The driver checked on its own against a program that shows what it gets, so that a
// failing test of the editor points at the editor: keys arrive exactly as sent, cells,
// colours and the cursor read back as written, the standard handles are the console.
#include "windows/console_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scratch_dir.h"

namespace dezaridu::windows::driver {
namespace {

const std::filesystem::path kKeyEcho = BuildPath(KEY_ECHO_PROGRAM);

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::function<bool(const Screen&)> RowShows(int row, const std::wstring& text) {
  return [=](const Screen& screen) { return screen.RowText(row) == text; };
}

TEST(ConsoleDriverTest, ReadsCellsCursorAndStandardHandles) {
  ScratchDir dir;
  ConsoleProgram program(kKeyEcho, L"", dir.Path());
  ASSERT_TRUE(program.WaitFor(RowShows(1, L"ready in=console out=console")))
      << program.Read().Dump();
  const Screen screen = program.Read();
  EXPECT_EQ(screen.At(2, 1).glyph, L'X');
  EXPECT_EQ(screen.At(2, 1).attribute, 0x1E);
  EXPECT_EQ(screen.At(2, 11).glyph, L'\x2592');
  EXPECT_EQ(screen.At(2, 20).attribute, 0x4F);
  EXPECT_EQ(screen.cursor.row, 5);
  EXPECT_EQ(screen.cursor.column, 10);
  EXPECT_TRUE(screen.cursor.visible);
  EXPECT_EQ(screen.cursor.size, 25);
}

TEST(ConsoleDriverTest, KeyEventsArriveAsSent) {
  struct {
    const char* key;
    const char* shown;
  } kCases[] = {
      {"Up", "sc=48 st=0100 ch=0000 vk=26"},        {"Ctrl-F10", "sc=44 st=0008 ch=0000 vk=79"},
      {"Ctrl-End", "sc=4F st=0108 ch=0000 vk=23"},  {"Alt-R", "sc=13 st=0002 ch=0072 vk=52"},
      {"Ctrl-S", "sc=1F st=0008 ch=0013 vk=53"},    {"Esc", "sc=01 st=0000 ch=001B vk=1B"},
      {"Backspace", "sc=0E st=0000 ch=0008 vk=08"},
  };
  ScratchDir dir;
  ConsoleProgram program(kKeyEcho, L"", dir.Path());
  ASSERT_TRUE(program.WaitFor(RowShows(1, L"ready in=console out=console")))
      << program.Read().Dump();
  for (const auto& c : kCases) {
    program.Press(*NamedKey(c.key));
    EXPECT_TRUE(program.WaitFor(RowShows(3, Wide(c.shown)))) << c.key << "\n"
                                                             << program.Read().Dump();
  }
  // Shifted and plain characters of a US keyboard.
  program.Type("A");
  EXPECT_TRUE(program.WaitFor(RowShows(3, L"sc=1E st=0010 ch=0041 vk=41")))
      << program.Read().Dump();
  program.Type("/");
  EXPECT_TRUE(program.WaitFor(RowShows(3, L"sc=35 st=0000 ch=002F vk=BF")))
      << program.Read().Dump();
  // Ins makes the cursor a block; the cursor moved one column per key.
  program.Press(*NamedKey("Ins"));
  EXPECT_TRUE(program.WaitFor([](const Screen& s) {
    return s.cursor.size == 100 && s.cursor.column == 10 + 10;
  })) << program.Read().Dump();
  program.Type("q");
  EXPECT_EQ(program.WaitForExit(), 7u);
}

TEST(ConsoleDriverTest, EndsAProgramLeftRunning) {
  ScratchDir dir;
  {
    ConsoleProgram program(kKeyEcho, L"", dir.Path());
    ASSERT_TRUE(program.WaitFor(RowShows(1, L"ready in=console out=console")));
    EXPECT_TRUE(program.Running());
  }
  ConsoleProgram next(kKeyEcho, L"", dir.Path());
  // The screen was cleared for the next program: its first row shows only once it runs.
  EXPECT_TRUE(next.WaitFor(RowShows(1, L"ready in=console out=console")));
  next.Type("q");
  EXPECT_EQ(next.WaitForExit(), 7u);
}

}  // namespace
}  // namespace dezaridu::windows::driver
