// The form's static texts in their drawing order, and its field table.
#include "app/form.h"

#include <string>
#include <string_view>
#include <utility>

namespace dezaridu {
namespace {

struct StaticText {
  int row;
  int column;
  std::string_view text;
};

// In the order they are drawn: the setting labels and hints, the comment labels, the two
// rules, the two help lines.
constexpr StaticText kLabels[] = {
    {3, 2, "Path/filename of BBS file:"},
    {4, 2, "BBS Name:"},
    {5, 2, "Sysop FIRST name:"},
    {6, 2, "Sysop LAST name:"},
    {7, 2, "Number Plays Per Day:"},
    {8, 2, "Probability of Joker in Deck:"},
    {8, 40, "(100=1 Joker/200=2 Jokers, etc)"},
    {9, 2, "B)ANKRUPT or N)OBANKRUPT:"},
    {9, 40, "BANKRUPT=lose all if Joker hit"},
    {12, 2, "Winning Comment #1:"},
    {13, 2, "Winning Comment #2:"},
    {14, 2, "Winning Comment #3:"},
    {15, 2, "Winning Comment #4:"},
    {16, 2, "Winning Comment #5:"},
    {17, 2, "Loss Comment #1:"},
    {18, 2, "Loss Comment #2:"},
    {19, 2, "Loss Comment #3:"},
    {20, 2, "Loss Comment #4:"},
    {21, 2, "Loss Comment #5:"},
};

constexpr StaticText kHelp[] = {
    {23, 25, "Press ARROW KEYS to move cursor"},
    {24, 25, "   Press ESC to end editing"},
};

void Draw(ScreenBuffer& screen, const StaticText& item) {
  screen.LocateCursor(item.row, item.column);
  screen.PrintText(item.text);
}

}  // namespace

void DrawForm(ScreenBuffer& screen) {
  for (const auto& label : kLabels) Draw(screen, label);
  // The double rule of code page 437, across the whole row.
  const std::string rule(kScreenColumns, '\xCD');
  for (int row : {2, 22}) Draw(screen, {row, 1, rule});
  for (const auto& help : kHelp) Draw(screen, help);
}

FieldTable BuildFieldTable(SettingsRecord record) {
  FieldTable table;
  table.reserve(17);
  const auto add = [&table](std::string& text, int width, int escapeLock, int column, int row,
                            int kind) {
    table.push_back({std::move(text), width, escapeLock, row, column, kind});
  };
  add(record.bbsFilePath, 40, 0, 35, 3, AnyText);
  add(record.bbsName, 40, 0, 35, 4, AnyText);
  add(record.sysopFirstName, 20, 0, 35, 5, AnyText);
  // The sysop's last name is the one field where Esc does not end editing.
  add(record.sysopLastName, 20, 1, 35, 6, AnyText);
  add(record.playsPerDay, 3, 0, 35, 7, Digits);
  add(record.jokerProbability, 3, 0, 35, 8, Digits);
  std::string bankrupt = record.bankruptMode.substr(0, 1);
  add(bankrupt, 1, 0, 35, 9, AnyText);
  for (int i = 0; i < 10; ++i) add(record.comments[i], 55, 0, 22, 12 + i, AnyText);
  return table;
}

}  // namespace dezaridu
