#include "app/program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/form.h"
#include "support/program_end.h"

namespace dezaridu {
namespace {

TEST(CommandLineText, JoinsUpperCasesAndKeepsEverythingElse) {
  struct {
    std::vector<const char*> arguments;
    std::string text;
  } kCases[] = {
      {{}, ""},
      {{"   "}, ""},
      {{"mg.cfg"}, "MG.CFG"},
      {{"  bbs\\mg.cfg"}, "BBS\\MG.CFG"},
      {{"two", "words "}, "TWO WORDS "},
      {{"", "x"}, "X"},
      {{"\x82t\xE9.cfg"}, "\x82T\xE9.CFG"},  // only a-z change
  };
  for (const auto& c : kCases) EXPECT_EQ(CommandLineText(c.arguments), c.text);
}

TEST(StoreBack, BankruptOnlyForACapitalBAlone) {
  struct {
    const char* field;
    const char* stored;
  } kCases[] = {{"B", "BANKRUPT"},  {"b", "NOBANKRUPT"}, {" ", "NOBANKRUPT"},
                {"", "NOBANKRUPT"}, {"N", "NOBANKRUPT"}, {"B ", "NOBANKRUPT"}};
  for (const auto& c : kCases) {
    FieldTable fields = BuildFieldTable({});
    fields[6].text = c.field;
    SettingsRecord record;
    StoreBack(fields, record);
    EXPECT_EQ(record.bankruptMode, c.stored) << '"' << c.field << '"';
  }
}

TEST(StoreBack, OtherFieldsAreCopiedAsTheyAre) {
  FieldTable fields = BuildFieldTable({});
  for (int i = 0; i < 17; ++i) fields[i].text = "v" + std::to_string(i + 1) + "  ";
  SettingsRecord record;
  StoreBack(fields, record);
  EXPECT_EQ(record.bbsFilePath, "v1  ");
  EXPECT_EQ(record.jokerProbability, "v6  ");
  EXPECT_EQ(record.comments[0], "v8  ");
  EXPECT_EQ(record.comments[9], "v17  ");
}

}  // namespace
}  // namespace dezaridu

namespace dezaridu {
namespace {

class NoKeys : public KeySource {
 public:
  std::string PollKey() override { throw std::logic_error("no key expected"); }
};

TEST(RunEditor, EmptyCommandLineShowsUsageOnAClearedBlueScreenAndEnds) {
  ScreenBuffer screen;
  NoKeys keys;
  try {
    RunEditor("", screen, keys);
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));  // the title is gone
  EXPECT_EQ(screen.RowText(3).substr(0, 44), "To run program type:   DEZARIDU filename.CFG");
  EXPECT_EQ(screen.RowText(5).substr(0, 40), "For example:           DEZARIDU MG.CFG  ");
  EXPECT_EQ(screen.Cursor().row, 6);
  EXPECT_EQ(screen.Cursor().column, 1);
  EXPECT_EQ(screen.At(25, 80).background, 1);
  EXPECT_EQ(screen.At(3, 1).foreground, 15);
}

}  // namespace
}  // namespace dezaridu
