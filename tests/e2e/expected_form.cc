// The form as the sysop sees it: the fields and their labels from the program's table of
// the settings, every other text written out here.
#include "e2e/expected_form.h"

#include <string_view>

#include "app/form_fields.h"
#include "e2e/cp437.h"

namespace dezaridu::e2e {
namespace {

struct StaticText {
  int row;
  int column;
  std::string text;
};

// Each text is written from its 1-based row and column in the default bright white on blue; rows 2
// and 22 are 80 copies of one byte, spanning the whole width.
const StaticText kStaticTexts[] = {
    {1, 5, "Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+"},
    {2, 1, std::string(80, '\xCD')},
    {8, 40, "(100=1 Joker/200=2 Jokers, etc)"},
    {9, 40, "BANKRUPT=lose all if Joker hit"},
    {22, 1, std::string(80, '\xCD')},
    {23, 25, "Press ARROW KEYS to move cursor"},
    {24, 25, "   Press ESC to end editing"},
};

}  // namespace

// Built once, at static initialisation, from kFormLayout, keeping only each field's row, column
// and width; the static_assert stops a layout of another length from compiling.
const std::array<FieldPlace, kFieldCount> kFields = [] {
  static_assert(kFormLayout.size() == kFieldCount);
  std::array<FieldPlace, kFieldCount> places{};
  for (int i = 0; i < kFieldCount; ++i) {
    places[i] = {kFormLayout[i].row, kFormLayout[i].column, kFormLayout[i].width};
  }
  return places;
}();

ExpectedScreen ExpectedForm(const std::vector<std::string>& fieldTexts) {
  ExpectedScreen screen{};
  // Every cell starts as a blank in bright white on blue, so any cell left unwritten is expected
  // blank.
  for (auto& row : screen) row.fill(ExpectedCell{});
  // Writes bytes only, so static texts and labels keep the default colours; row and column count
  // from 1.
  const auto put = [&screen](int row, int column, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen[row - 1][column - 1 + i].byte = static_cast<std::uint8_t>(text[i]);
    }
  };
  for (const StaticText& item : kStaticTexts) put(item.row, item.column, item.text);
  for (const FieldLayout& field : kFormLayout) put(field.row, kLabelColumn, field.label);
  for (int field = 0; field < kFieldCount; ++field) {
    const FieldPlace& place = kFields[field];
    // Missing texts count as empty, so with 3 texts fields 4 to 17 are all blank.
    std::string text = field < static_cast<int>(fieldTexts.size()) ? fieldTexts[field] : "";
    // Cut to the width, then filled out: in a 3-wide field "abcdef" shows "abc", and "ab" shows
    // "ab" and a blank.
    text = Padded(text.substr(0, place.width), place.width);
    for (int i = 0; i < place.width; ++i) {
      // Whole cells are replaced, so the field's yellow on black wins over anything drawn there
      // before.
      screen[place.row - 1][place.column - 1 + i] = {static_cast<std::uint8_t>(text[i]), kYellow,
                                                     kBlack};
    }
  }
  return screen;
}

char32_t ShownGlyph(std::uint8_t byte) {
  char32_t glyph = Cp437Glyph(byte);
  // A no-break space is taken as a plain blank, so either kind of blank matches.
  return glyph == U'\u00A0' ? U' ' : glyph;
}

}  // namespace dezaridu::e2e
