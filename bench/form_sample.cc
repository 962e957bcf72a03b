/*
 * Describes the benchmarks' sample form, built from the editor's kFormLayout: its static texts,
 * its field places and one fixed set of values. Each list is a function-local static built on
 * first use. SampleConfigFile and SampleCommentsFile turn those values into the two CR LF files
 * the programs read. SampleScreenRows places texts and values on a 25x80 grid with one string per
 * cell, so that a multi-byte UTF-8 character takes a single column, and then joins each row into
 * the text a correct screen must show.
 */
#include "bench/form_sample.h"

#include "app/form_fields.h"

namespace dezaridu::bench {
namespace {

// The line is 80 copies of U+2550, each three bytes in UTF-8 but one cell on the screen.
std::string DoubleLine() {
  std::string line;
  for (int i = 0; i < kColumns; ++i) line += "\u2550";
  return line;
}

// Puts `text` at 1-based `column` of a row held as one string per cell.
void Place(std::vector<std::string>& cells, int column, const std::string& text) {
  // A lead byte and the continuation bytes after it, those matching 10xxxxxx, fill one cell. For
  // example, the three bytes of "═" go into one cell and advance the column by one.
  int cell = column - 1;
  for (std::size_t i = 0; i < text.size(); ++cell) {
    std::size_t length = 1;
    while (i + length < text.size() && (text[i + length] & 0xC0) == 0x80) ++length;
    cells[static_cast<std::size_t>(cell)] = text.substr(i, length);
    i += length;
  }
}

}  // namespace

const std::vector<FormText>& FormTexts() {
  static const std::vector<FormText> kTexts = [] {
    std::vector<FormText> texts = {
        {1, 5, "Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+"},
        {2, 1, DoubleLine()},
        {22, 1, DoubleLine()},
        {23, 25, "Press ARROW KEYS to move cursor"},
        {24, 25, "   Press ESC to end editing"},
        {8, 40, "(100=1 Joker/200=2 Jokers, etc)"},
        {9, 40, "BANKRUPT=lose all if Joker hit"},
    };
    // Each field's label stands on the field's row at the shared kLabelColumn.
    for (const FieldLayout& field : kFormLayout) {
      texts.push_back({field.row, kLabelColumn, std::string(field.label)});
    }
    return texts;
  }();
  return kTexts;
}

const std::vector<FormFieldPlace>& FormFields() {
  static const std::vector<FormFieldPlace> kFields = [] {
    std::vector<FormFieldPlace> fields;
    for (const FieldLayout& field : kFormLayout) {
      fields.push_back({field.row, field.column, field.width, std::string(field.label)});
    }
    return fields;
  }();
  return kFields;
}

// Comments are short, as most are: the typing runs add 40 characters to five of them,
// which must still fit a 55-column field in a program that inserts.
const std::vector<std::string>& SampleFieldTexts() {
  // The values follow the order of FormFields: the first seven belong to the configuration and the
  // last ten to the comments.
  static const std::vector<std::string> kTexts = {
      "C:\\BBS\\NODE1\\USERINFO.DAT",
      "The Lantern Hall BBS",
      "Alma",
      "Quist",
      "5",
      "100",
      "B",
      "Nice hand!",
      "You beat me!",
      "Lucky draw!",
      "Well played.",
      "Cards love you",
      "Better luck!",
      "The house wins",
      "Ouch!",
      "Try again soon",
      "Jokers bite!",
  };
  return kTexts;
}

std::string SampleConfigFile(const std::string& firstLine) {
  const std::vector<std::string>& texts = SampleFieldTexts();
  std::string file = (firstLine.empty() ? texts[0] : firstLine) + "\r\n";
  for (int i = 1; i < 6; ++i) file += texts[static_cast<std::size_t>(i)] + "\r\n";
  return file + "BANKRUPT\r\n";
}

std::string SampleCommentsFile() {
  std::string file;
  // The comments file takes values from index 7 onward, which gives ten lines.
  for (std::size_t i = 7; i < SampleFieldTexts().size(); ++i) {
    file += SampleFieldTexts()[i] + "\r\n";
  }
  return file;
}

std::vector<std::string> SampleScreenRows(const std::string& firstLine) {
  std::vector<std::vector<std::string>> cells(
      kRows, std::vector<std::string>(static_cast<std::size_t>(kColumns), " "));
  for (const FormText& text : FormTexts()) {
    Place(cells[static_cast<std::size_t>(text.row - 1)], text.column, text.text);
  }
  for (int i = 0; i < kFieldCount; ++i) {
    const FormFieldPlace& field = FormFields()[static_cast<std::size_t>(i)];
    std::string text = SampleFieldTexts()[static_cast<std::size_t>(i)];
    // firstLine is cut to its first 40 bytes. resize then pads with spaces or cuts to the field's
    // width, so "Ouch!" in a 55-wide field becomes 5 letters followed by 50 blanks.
    if (i == 0 && !firstLine.empty()) text = firstLine.substr(0, 40);
    text.resize(static_cast<std::size_t>(field.width), ' ');
    Place(cells[static_cast<std::size_t>(field.row - 1)], field.column, text);
  }
  std::vector<std::string> rows;
  for (const std::vector<std::string>& row : cells) {
    std::string line;
    for (const std::string& cell : row) line += cell;
    // On an all-blank row, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // row is erased and the result is empty.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

}  // namespace dezaridu::bench
