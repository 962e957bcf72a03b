// Drives the field editor from a script of keys against an in-memory screen, so every
// test runs without a terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/key_source.h"
#include "console/screen_buffer.h"
#include "editor/field_editor.h"
#include "fakes/scripted_keys.h"
#include "vocabulary.h"

namespace dezaridu {

using namespace pc_key;

// Called just before key `index` is handed over; may change the screen.
using BeforeKey = std::function<void(std::size_t index, ScreenBuffer& screen)>;

struct EditorRun {
  FieldTable fields;
  EditorState state;
  ScreenBuffer screen;
  int bells = 0;
  std::size_t keysRead = 0;
  std::vector<CursorState> cursors;
};

// Runs one call of EditFields on a screen cleared in white on blue, as the form leaves it.
// Running out of keys means the editor wanted a key the test did not plan for: the
// InputExhausted it throws fails the test.
inline EditorRun Play(FieldTable fields, std::vector<std::string> keys, EditorState state = {},
                      BeforeKey beforeKey = {}) {
  EditorRun run{std::move(fields), std::move(state), ScreenBuffer(), 0, 0, {}};
  run.screen.SetColours(15, 1);
  run.screen.ClearScreen();
  ScriptedKeys source(std::move(keys), [&run, &beforeKey](std::size_t index) {
    // Every cycle starts with the cursor shown in the field colours.
    EXPECT_TRUE(run.screen.Cursor().visible) << "before key " << index;
    EXPECT_EQ(run.screen.Colours().foreground, kFieldColours.foreground) << "before key " << index;
    EXPECT_EQ(run.screen.Colours().background, kFieldColours.background) << "before key " << index;
    run.cursors.push_back(run.screen.Cursor());
    if (beforeKey) beforeKey(index, run.screen);
  });
  EditFields(run.fields, run.state, run.screen, source);
  run.bells = run.screen.TakeBells();
  run.keysRead = source.KeysRead();
  return run;
}

// The characters in a field's cells.
inline std::string Shown(const ScreenBuffer& screen, const FormField& field) {
  std::string shown;
  for (int k = 0; k < field.width; ++k)
    shown += static_cast<char>(screen.At(field.row, field.column + k).character);
  return shown;
}

// Every field's cells show its text, in the field colours.
inline void ExpectFieldsShowTexts(const EditorRun& run) {
  for (std::size_t i = 0; i < run.fields.size(); ++i) {
    const FormField& field = run.fields[i];
    EXPECT_EQ(Shown(run.screen, field), field.text) << "field " << i + 1;
    for (int k = 0; k < field.width; ++k) {
      const Cell& cell = run.screen.At(field.row, field.column + k);
      EXPECT_EQ(cell.foreground, kFieldColours.foreground) << "field " << i + 1 << " cell " << k;
      EXPECT_EQ(cell.background, kFieldColours.background) << "field " << i + 1 << " cell " << k;
    }
  }
}

// Four fields: open text, digits, a locked signed number, and one that ends in column 80
// of row 25, the last cell of the screen.
inline FieldTable SmallTable() {
  return {
      {"ABCDE", 5, 0, 2, 3, AnyText},       // columns 3-7
      {"12", 3, 0, 3, 10, Digits},          // columns 10-12
      {"-1.5", 4, 1, 4, 20, SignedNumber},  // columns 20-23
      {"ab", 6, 0, 25, 75, AnyText},        // columns 75-80
  };
}

}  // namespace dezaridu
