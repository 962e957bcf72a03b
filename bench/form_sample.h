// The editor's form as the benchmarks show it: where its texts and fields stand, and one
// ordinary set of settings, so that every program under test shows the same thing.
#pragma once

#include <string>
#include <vector>

namespace dezaridu::bench {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kFieldCount = 17;

// A static text of the form, in UTF-8 as a UTF-8 terminal shows it.
struct FormText {
  int row;
  int column;
  std::string text;
};

// One input field; `label` is the text to its left.
struct FormFieldPlace {
  int row;
  int column;
  int width;
  std::string label;
};

// Every static text of the form, title included.
const std::vector<FormText>& FormTexts();
// The 17 fields in the order the editor steps through them.
const std::vector<FormFieldPlace>& FormFields();
// What each field shows for the sample files (field 7 shows one letter).
const std::vector<std::string>& SampleFieldTexts();

// The configuration file of the sample, lines ended by CR LF; `firstLine` replaces the
// BBS file's path when it is not empty (the large-file runs).
std::string SampleConfigFile(const std::string& firstLine = "");
// The comments file of the sample.
std::string SampleCommentsFile();

// The 25 rows of the form with the sample in its fields, as text with trailing blanks
// removed (as VirtualTerminal::RowText reads them); `firstLine` as in SampleConfigFile.
std::vector<std::string> SampleScreenRows(const std::string& firstLine = "");

}  // namespace dezaridu::bench
