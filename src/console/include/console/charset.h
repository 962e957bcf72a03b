// How a terminal encodes the characters beyond ASCII, in what it shows and in what it sends.
#pragma once

namespace dezaridu {

enum class Charset {
  Utf8,   // Unicode as UTF-8: glyphs out, typed characters in
  Cp437,  // the PC's own bytes, drawn by the terminal itself (ANSI-BBS and SCO terminals)
  Ascii,  // 7-bit or another 8-bit set: ASCII stand-ins out, only ASCII typed in
};

}  // namespace dezaridu
