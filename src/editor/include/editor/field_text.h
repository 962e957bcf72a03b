// The text rules of one field: fitting, insert, delete, the Home and End targets, the kinds
// and the hand-back at the normal end. Each changes a text in place (no new string per key)
// or looks at it; no screen, no keys.
#pragma once

#include <string>
#include <string_view>

namespace dezaridu {

// Cuts `text` to its first `width` characters, or fills it with spaces up to `width`.
void FitToWidth(std::string& text, int width);

// Puts `character` in at 0-based `position` of a non-empty `text`: the characters from
// there on move one right and the last one is lost.
void InsertCharacter(std::string& text, int position, char character);

// Takes the character at 0-based `position` out of a non-empty `text`: the rest moves one
// left and a space fills the end.
void DeleteCharacter(std::string& text, int position);

// 0-based offset that End goes to: the cell after the last non-blank character, at most
// the last cell; the last cell of a blank field.
int EndOffset(std::string_view text, int width);

// 0-based offset that Home goes to: the first non-blank character; the first cell of a
// blank field.
int HomeOffset(std::string_view text, int width);

// Whether a field of `kind` takes the printable `character`.
bool KindAccepts(int kind, char character);

// Makes `text` what the normal end hands back: NULs become spaces, trailing spaces go,
// leading ones stay.
void MakeNormalEndText(std::string& text);

}  // namespace dezaridu
