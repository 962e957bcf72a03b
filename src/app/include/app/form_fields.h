// The form's seventeen fields: the label, the place and width of each, what may be typed
// into it, and the hint beside it. Field N edits setting N of settings/settings_fields.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dezaridu {

enum class SettingKind {
  Text,            // any character
  Digits,          // 0-9 only
  BankruptChoice,  // one character on the form: "B" stands for BANKRUPT, else NOBANKRUPT
};

struct FieldLayout {
  std::string_view label;
  int row;
  int column;  // its first cell; the label is in column kLabelColumn
  int width;
  SettingKind kind;
  bool escapeLock;        // Esc beeps instead of ending editing while this field is current
  std::string_view hint;  // on the field's row from column kHintColumn; empty: none
};

constexpr int kLabelColumn = 2;
constexpr int kHintColumn = 40;

// In the order the editor steps through them: field 1 first.
inline constexpr std::array<FieldLayout, 17> kFormLayout = [] {
  constexpr auto kText = SettingKind::Text;
  return std::array<FieldLayout, 17>{{
      {"Path/filename of BBS file:", 3, 35, 40, kText, false, {}},
      {"BBS Name:", 4, 35, 40, kText, false, {}},
      {"Sysop FIRST name:", 5, 35, 20, kText, false, {}},
      // The sysop's last name is the one field where Esc does not end editing.
      {"Sysop LAST name:", 6, 35, 20, kText, true, {}},
      {"Number Plays Per Day:", 7, 35, 3, SettingKind::Digits, false, {}},
      {"Probability of Joker in Deck:", 8, 35, 3, SettingKind::Digits, false,
       "(100=1 Joker/200=2 Jokers, etc)"},
      {"B)ANKRUPT or N)OBANKRUPT:", 9, 35, 1, SettingKind::BankruptChoice, false,
       "BANKRUPT=lose all if Joker hit"},
      {"Winning Comment #1:", 12, 22, 55, kText, false, {}},
      {"Winning Comment #2:", 13, 22, 55, kText, false, {}},
      {"Winning Comment #3:", 14, 22, 55, kText, false, {}},
      {"Winning Comment #4:", 15, 22, 55, kText, false, {}},
      {"Winning Comment #5:", 16, 22, 55, kText, false, {}},
      {"Loss Comment #1:", 17, 22, 55, kText, false, {}},
      {"Loss Comment #2:", 18, 22, 55, kText, false, {}},
      {"Loss Comment #3:", 19, 22, 55, kText, false, {}},
      {"Loss Comment #4:", 20, 22, 55, kText, false, {}},
      {"Loss Comment #5:", 21, 22, 55, kText, false, {}},
  }};
}();

// The text the bankrupt choice's field starts with, and the setting its field gives back.
inline std::string BankruptChoiceOf(const std::string& stored) { return stored.substr(0, 1); }
inline std::string BankruptModeOf(const std::string& choice) {
  return choice == "B" ? "BANKRUPT" : "NOBANKRUPT";
}

}  // namespace dezaridu
