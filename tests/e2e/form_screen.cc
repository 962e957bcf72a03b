// The form as the sysop sees it: the fields and their labels from the program's table of
// the settings, every other text written out here.
#include "e2e/form_screen.h"

#include <sstream>

#include "e2e/cp437.h"
#include "settings/settings_fields.h"

namespace dezaridu::e2e {
namespace {

struct StaticText {
  int row;
  int column;
  std::string text;
};

const StaticText kStaticTexts[] = {
    {1, 5, "Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+"},
    {2, 1, std::string(80, '\xCD')},
    {8, 40, "(100=1 Joker/200=2 Jokers, etc)"},
    {9, 40, "BANKRUPT=lose all if Joker hit"},
    {22, 1, std::string(80, '\xCD')},
    {23, 25, "Press ARROW KEYS to move cursor"},
    {24, 25, "   Press ESC to end editing"},
};

// NUL, the blank and 255 all show as an empty cell.
char32_t Shown(std::uint8_t byte) {
  char32_t glyph = Cp437Glyph(byte);
  return glyph == U'\u00A0' ? U' ' : glyph;
}

std::string Hex(char32_t c) {
  std::ostringstream out;
  out << "U+" << std::hex << std::uppercase << static_cast<std::uint32_t>(c);
  return out.str();
}

}  // namespace

const std::array<FieldPlace, kFieldCount> kFields = [] {
  static_assert(kSettingFields.size() == kFieldCount);
  std::array<FieldPlace, kFieldCount> places{};
  for (int i = 0; i < kFieldCount; ++i) {
    places[i] = {kSettingFields[i].row, kSettingFields[i].column, kSettingFields[i].width};
  }
  return places;
}();

std::string Repeat(const std::string& key, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += key;
  return out;
}

ExpectedScreen ExpectedForm(const std::vector<std::string>& fieldTexts) {
  ExpectedScreen screen{};
  for (auto& row : screen) row.fill(ExpectedCell{});
  const auto put = [&screen](int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen[row - 1][column - 1 + i].byte = static_cast<std::uint8_t>(text[i]);
    }
  };
  for (const StaticText& item : kStaticTexts) put(item.row, item.column, item.text);
  for (const SettingField& field : kSettingFields) put(field.row, kLabelColumn, field.label);
  for (int field = 0; field < kFieldCount; ++field) {
    const FieldPlace& place = kFields[field];
    std::string text = field < static_cast<int>(fieldTexts.size()) ? fieldTexts[field] : "";
    text = Padded(text.substr(0, place.width), place.width);
    for (int i = 0; i < place.width; ++i) {
      screen[place.row - 1][place.column - 1 + i] = {static_cast<std::uint8_t>(text[i]), kYellow,
                                                     kBlack};
    }
  }
  return screen;
}

testing::AssertionResult ScreenMatches(const VirtualTerminal& t, const ExpectedScreen& expected) {
  testing::AssertionResult result = testing::AssertionSuccess();
  int differences = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ExpectedCell& want = expected[row - 1][column - 1];
      const ScreenCell got = t.CellAt(row, column);
      const char32_t glyph = Shown(want.byte);
      const char32_t gotGlyph = got.glyph == U'\u00A0' ? U' ' : got.glyph;
      const bool blank = glyph == U' ';
      if (gotGlyph == glyph && got.background == want.background &&
          (blank || got.foreground == want.foreground) && !got.blink) {
        continue;
      }
      if (differences++ == 0) result = testing::AssertionFailure();
      if (differences > 10) continue;
      result << "row " << row << " column " << column << ": want " << Hex(glyph) << " "
             << want.foreground << "/" << want.background << ", got " << Hex(got.glyph) << " "
             << got.foreground << "/" << got.background << (got.blink ? " blinking" : "") << "\n";
    }
  }
  if (differences > 10) result << "... " << differences << " cells differ\n";
  if (!result) result << t.Dump();
  return result;
}

bool EditingBegun(const VirtualTerminal& t) {
  const CursorInfo cursor = t.Cursor();
  return t.RowText(24) == std::string(24, ' ') + "   Press ESC to end editing" && cursor.visible &&
         cursor.row == 3 && cursor.column == 35;
}

std::function<bool(const VirtualTerminal&)> CursorAt(int row, int column, CursorShape shape) {
  return [=](const VirtualTerminal& t) {
    const CursorInfo cursor = t.Cursor();
    return cursor.visible && cursor.row == row && cursor.column == column && cursor.shape == shape;
  };
}

std::string Lines(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& value : values) out += value + "\r\n";
  return out;
}

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

SessionOptions EditorOptions(const ScratchDir& dir) {
  SessionOptions options;
  options.argv = {DEZARIDU_BINARY, "mg.cfg"};
  options.workingDirectory = dir.Path();
  return options;
}

}  // namespace dezaridu::e2e
