// The form's static texts in their drawing order, and its field table.
#include "app/form.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "app/form_fields.h"
#include "settings/settings_fields.h"

namespace dezaridu {
namespace {

// Field i is paired with setting i by position alone: BuildFieldTable and StoreBack both index
// kSettingFields with the layout's index, so a count mismatch would shift every later field onto
// the wrong setting.
static_assert(kFormLayout.size() == kSettingFields.size(), "one field per setting");

struct StaticText {
  int row;
  int column;
  std::string_view text;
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

// Drawing order is labels, then hints, then the two rules, then the help lines; only the place of
// each text depends on its entry.
void DrawForm(ScreenBuffer& screen) {
  for (const FieldLayout& field : kFormLayout) Draw(screen, {field.row, kLabelColumn, field.label});
  for (const FieldLayout& field : kFormLayout) {
    if (!field.hint.empty()) Draw(screen, {field.row, kHintColumn, field.hint});
  }
  // The double rule of code page 437, across the whole row.
  const std::string rule(kScreenColumns, '\xCD');
  // Rows 2 and 22 enclose the field rows 3 to 21.
  for (int row : {2, 22}) Draw(screen, {row, 1, rule});
  for (const auto& help : kHelp) Draw(screen, help);
}

// Each setting's text is moved out of the by-value record, so no setting is copied; the bankrupt
// field instead takes BankruptChoiceOf, e.g. "NOBANKRUPT" gives "N" and an empty text stays empty.
FieldTable BuildFieldTable(SettingsRecord record) {
  FieldTable table;
  table.reserve(kFormLayout.size());
  for (std::size_t i = 0; i < kFormLayout.size(); ++i) {
    const FieldLayout& field = kFormLayout[i];
    std::string& text = SettingText(record, kSettingFields[i]);
    const bool choice = field.kind == SettingKind::BankruptChoice;
    // Only Digits fields get the Digits filter; Text and BankruptChoice fields both take AnyText.
    table.push_back({choice ? BankruptChoiceOf(text) : std::move(text), field.width,
                     field.escapeLock ? 1 : 0, field.row, field.column,
                     field.kind == SettingKind::Digits ? Digits : AnyText});
  }
  return table;
}

// `fields` must hold at least the layout's seventeen entries, read by position; for field 7 only
// exactly "B" gives "BANKRUPT", so "b" or "" give "NOBANKRUPT".
SettingsRecord StoreBack(const FieldTable& fields) {
  SettingsRecord record;
  for (std::size_t i = 0; i < kFormLayout.size(); ++i) {
    const FieldLayout& field = kFormLayout[i];
    const std::string& text = fields[i].text;
    SettingText(record, kSettingFields[i]) =
        field.kind == SettingKind::BankruptChoice ? BankruptModeOf(text) : text;
  }
  return record;
}

}  // namespace dezaridu
