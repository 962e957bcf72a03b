// The seventeen settings in one table: where each is kept in the record, its line in its
// file, and its field and label on the form. The form, the store-back, the loading and
// saving of both files all read it; nothing else lists the settings.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

namespace dezaridu {

enum class SettingsFileId {
  Config,    // the configuration file named on the command line
  Comments,  // MG.TXT
};

enum class SettingKind {
  Text,            // any character
  Digits,          // 0-9 only
  BankruptChoice,  // one character on the form: "B" stands for BANKRUPT, else NOBANKRUPT
};

struct SettingField {
  std::string& (*text)(SettingsRecord&);  // the record member
  SettingsFileId file;
  int line;  // 1-based, in its file
  std::string_view label;
  int row;     // the field on the form
  int column;  // its first cell; the label is in column 2
  int width;
  SettingKind kind;
  bool escapeLock;  // Esc beeps instead of ending editing while this field is current
};

namespace setting_members {
template <auto Member>
std::string& Of(SettingsRecord& record) {
  return record.*Member;
}
template <int Index>
std::string& Comment(SettingsRecord& record) {
  return record.comments[Index];
}
}  // namespace setting_members

constexpr int kLabelColumn = 2;

// In the order the editor steps through them: field 1 first.
inline constexpr std::array<SettingField, 17> kSettingFields = [] {
  using setting_members::Comment;
  using setting_members::Of;
  constexpr auto kConfig = SettingsFileId::Config;
  constexpr auto kComments = SettingsFileId::Comments;
  constexpr auto kText = SettingKind::Text;
  return std::array<SettingField, 17>{{
      {&Of<&SettingsRecord::bbsFilePath>, kConfig, 1, "Path/filename of BBS file:", 3, 35, 40,
       kText, false},
      {&Of<&SettingsRecord::bbsName>, kConfig, 2, "BBS Name:", 4, 35, 40, kText, false},
      {&Of<&SettingsRecord::sysopFirstName>, kConfig, 3, "Sysop FIRST name:", 5, 35, 20, kText,
       false},
      // The sysop's last name is the one field where Esc does not end editing.
      {&Of<&SettingsRecord::sysopLastName>, kConfig, 4, "Sysop LAST name:", 6, 35, 20, kText, true},
      {&Of<&SettingsRecord::playsPerDay>, kConfig, 5, "Number Plays Per Day:", 7, 35, 3,
       SettingKind::Digits, false},
      {&Of<&SettingsRecord::jokerProbability>, kConfig, 6, "Probability of Joker in Deck:", 8, 35,
       3, SettingKind::Digits, false},
      {&Of<&SettingsRecord::bankruptMode>, kConfig, 7, "B)ANKRUPT or N)OBANKRUPT:", 9, 35, 1,
       SettingKind::BankruptChoice, false},
      {&Comment<0>, kComments, 1, "Winning Comment #1:", 12, 22, 55, kText, false},
      {&Comment<1>, kComments, 2, "Winning Comment #2:", 13, 22, 55, kText, false},
      {&Comment<2>, kComments, 3, "Winning Comment #3:", 14, 22, 55, kText, false},
      {&Comment<3>, kComments, 4, "Winning Comment #4:", 15, 22, 55, kText, false},
      {&Comment<4>, kComments, 5, "Winning Comment #5:", 16, 22, 55, kText, false},
      {&Comment<5>, kComments, 6, "Loss Comment #1:", 17, 22, 55, kText, false},
      {&Comment<6>, kComments, 7, "Loss Comment #2:", 18, 22, 55, kText, false},
      {&Comment<7>, kComments, 8, "Loss Comment #3:", 19, 22, 55, kText, false},
      {&Comment<8>, kComments, 9, "Loss Comment #4:", 20, 22, 55, kText, false},
      {&Comment<9>, kComments, 10, "Loss Comment #5:", 21, 22, 55, kText, false},
  }};
}();

// The member of `record` that `field` stands for.
inline std::string& SettingText(SettingsRecord& record, const SettingField& field) {
  return field.text(record);
}
inline const std::string& SettingText(const SettingsRecord& record, const SettingField& field) {
  // The accessor only picks the member; nothing is changed through it.
  return field.text(const_cast<SettingsRecord&>(record));
}

// How many lines `file` holds: one per setting kept there.
constexpr int LinesOf(SettingsFileId file) {
  int lines = 0;
  for (const SettingField& field : kSettingFields) lines += field.file == file ? 1 : 0;
  return lines;
}

// The text the bankrupt choice's field starts with, and the setting its field gives back.
inline std::string BankruptChoiceOf(const std::string& stored) { return stored.substr(0, 1); }
inline std::string BankruptModeOf(const std::string& choice) {
  return choice == "B" ? "BANKRUPT" : "NOBANKRUPT";
}

}  // namespace dezaridu
