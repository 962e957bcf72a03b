// The seventeen settings in one table: where each is kept in the record and its line in its
// file. The loading and saving of both files read it; the form lists the same settings in
// the same order (app/form_fields.h).
#pragma once

#include <array>
#include <string>

#include "settings/failing_places.h"
#include "settings/settings_record.h"

namespace dezaridu {

struct SettingField {
  std::string& (*text)(SettingsRecord&);  // the record member
  FileRole file;
  int line;  // 1-based, in its file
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

// In the order the editor steps through them: field 1 first.
inline constexpr std::array<SettingField, 17> kSettingFields = [] {
  using setting_members::Comment;
  using setting_members::Of;
  constexpr auto kConfig = FileRole::Config;
  constexpr auto kComments = FileRole::Comments;
  return std::array<SettingField, 17>{{
      {&Of<&SettingsRecord::bbsFilePath>, kConfig, 1},
      {&Of<&SettingsRecord::bbsName>, kConfig, 2},
      {&Of<&SettingsRecord::sysopFirstName>, kConfig, 3},
      {&Of<&SettingsRecord::sysopLastName>, kConfig, 4},
      {&Of<&SettingsRecord::playsPerDay>, kConfig, 5},
      {&Of<&SettingsRecord::jokerProbability>, kConfig, 6},
      {&Of<&SettingsRecord::bankruptMode>, kConfig, 7},
      {&Comment<0>, kComments, 1},
      {&Comment<1>, kComments, 2},
      {&Comment<2>, kComments, 3},
      {&Comment<3>, kComments, 4},
      {&Comment<4>, kComments, 5},
      {&Comment<5>, kComments, 6},
      {&Comment<6>, kComments, 7},
      {&Comment<7>, kComments, 8},
      {&Comment<8>, kComments, 9},
      {&Comment<9>, kComments, 10},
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
constexpr int LinesOf(FileRole file) {
  int lines = 0;
  for (const SettingField& field : kSettingFields) lines += field.file == file ? 1 : 0;
  return lines;
}

}  // namespace dezaridu
