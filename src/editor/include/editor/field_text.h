// The text rules of one field: fitting, insert, delete, the Home and End targets, the kinds
// and the hand-back at the normal end. Pure functions of a text; no screen, no keys.
#pragma once

#include <string>
#include <string_view>

namespace dezaridu {

// `text` cut to its first `width` characters, or filled with spaces up to `width`.
std::string FitToWidth(std::string_view text, int width);

// `text` (of `width` characters) with `character` put in at 0-based `position`; the
// characters from there on move one right and the last one is lost.
std::string InsertCharacter(std::string_view text, int position, char character);

// `text` without the character at 0-based `position`, a space appended at the end.
std::string DeleteCharacter(std::string_view text, int position);

// 0-based offset that End goes to: the cell after the last non-blank character, at most
// the last cell; the last cell of a blank field.
int EndOffset(std::string_view text, int width);

// 0-based offset that Home goes to: the first non-blank character; the first cell of a
// blank field.
int HomeOffset(std::string_view text, int width);

// Whether a field of `kind` takes the printable `character`.
bool KindAccepts(int kind, char character);

// The text as the normal end hands it back: NULs become spaces, trailing spaces go,
// leading ones stay.
std::string NormalEndText(std::string_view text);

}  // namespace dezaridu
