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

std::string FitToWidth(std::string_view text, int width) {
  std::string fitted(text.substr(0, static_cast<std::size_t>(width)));
  fitted.resize(static_cast<std::size_t>(width), ' ');
  return fitted;
}

std::string InsertCharacter(std::string_view text, int position, char character) {
  std::string result(text);
  result.insert(static_cast<std::size_t>(position), 1, character);
  result.resize(text.size());
  return result;
}

std::string DeleteCharacter(std::string_view text, int position) {
  std::string result(text);
  result.erase(static_cast<std::size_t>(position), 1);
  result.push_back(' ');
  return result;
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

std::string NormalEndText(std::string_view text) {
  std::string result(text);
  std::replace(result.begin(), result.end(), '\0', ' ');
  result.resize(static_cast<std::size_t>(LengthWithoutTrailingBlanks(result)));
  return result;
}

}  // namespace dezaridu
