// The text rules of one field.
#include "editor/field_text.h"

#include <algorithm>

#include "editor/field_table.h"

namespace dezaridu {
namespace {

// Only the space counts as blank: a NUL in a text is a character like any other here.
int LengthWithoutTrailingBlanks(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last) + 1;
}

int LengthWithoutLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? 0 : static_cast<int>(text.size() - first);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FitToWidth(std::string& text, int width) { text.resize(static_cast<std::size_t>(width), ' '); }

void InsertCharacter(std::string& text, int position, char character) {
  const auto at = text.begin() + position;
  std::copy_backward(at, text.end() - 1, text.end());
  *at = character;
}

void DeleteCharacter(std::string& text, int position) {
  std::copy(text.begin() + position + 1, text.end(), text.begin() + position);
  text.back() = ' ';
}

int EndOffset(std::string_view text, int width) {
  const int trimmed = LengthWithoutTrailingBlanks(text);
  if (trimmed == 0) return width - 1;
  return std::min(trimmed, width - 1);
}

int HomeOffset(std::string_view text, int width) {
  if (LengthWithoutTrailingBlanks(text) == 0) return 0;
  return std::max(width - LengthWithoutLeadingBlanks(text), 0);
}

bool KindAccepts(int kind, char character) {
  switch (kind) {
    case Digits:
      return character == ' ' || IsDigit(character);
    case SignedNumber:
      return character == ' ' || character == '-' || character == '.' || IsDigit(character);
    default:
      // AnyText, and any kind the editor does not know, takes every character.
      return true;
  }
}

void MakeNormalEndText(std::string& text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  text.resize(static_cast<std::size_t>(LengthWithoutTrailingBlanks(text)));
}

}  // namespace dezaridu
