// The key decoder against what real terminals send.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vocabulary.h"

namespace dezaridu {

// Readable failures: the bytes of the key.
void PrintTo(const DecodedKey& decoded, std::ostream* out) {
  *out << "{" << decoded.consumed << ", \"";
  // Prints each byte in hex, then std::dec restores decimal for the answer that follows, so
  // control bytes stay readable in a failure.
  for (unsigned char c : decoded.key) *out << "\\x" << std::hex << int{c} << std::dec;
  *out << "\", answer " << static_cast<int>(decoded.answer) << "}";
}

namespace {

using namespace pc_key;
using pc_key::F;

const std::string kIgnored;  // a key that does nothing

// One terminal's bytes for a key and the key the editor should get; the terminal name only labels
// failures.
struct KeyCase {
  const char* terminal;
  std::string bytes;
  std::string key;
};

// Every key of the editor as each terminal sends it.
const std::vector<KeyCase>& TerminalCases() {
  // Built once and shared by two tests: one decodes each sequence whole, the other cuts it short
  // at every length.
  static const std::vector<KeyCase> cases = {
      {"xterm", "\x1b[A", kUp},
      {"xterm", "\x1b[B", kDown},
      {"xterm", "\x1b[C", kRight},
      {"xterm", "\x1b[D", kLeft},
      {"xterm application", "\x1bOA", kUp},
      {"xterm application", "\x1bOD", kLeft},
      {"xterm", "\x1b[H", kHome},
      {"xterm", "\x1b[F", kEnd},
      {"xterm application", "\x1bOH", kHome},
      {"xterm application", "\x1bOF", kEnd},
      {"xterm", "\x1b[2~", kIns},
      {"xterm", "\x1b[3~", kDel},
      {"xterm", "\x1b[5~", kPgUp},
      {"xterm", "\x1b[6~", kPgDn},
      {"xterm", "\x1b[1;5H", kCtrlHome},
      {"xterm", "\x1b[1;5F", kCtrlEnd},
      {"xterm", "\x1b[1;5R", kCtrlF3},
      {"xterm", "\x1b[1;5S", kCtrlF4},
      {"xterm", "\x1b[15;5~", kCtrlF5},
      {"xterm", "\x1b[21;5~", kCtrlF10},
      {"xterm", "\x1br", kAltR},
      {"xterm", "\x1bo", kAltO},
      {"xterm", "\x7f", "\b"},
      {"Konsole", "\x1bO5R", kCtrlF3},
      {"Konsole", "\x1bO5S", kCtrlF4},
      {"Konsole", "\x1b[15;5~", kCtrlF5},
      {"Konsole", "\x1b[1;5H", kCtrlHome},
      {"SS3 with parameters", "\x1bO1;5R", kCtrlF3},
      {"kitty", "\x1b[13;5~", kCtrlF3},
      {"kitty", "\x1b[1;5S", kCtrlF4},
      {"kitty", "\x1b[21;5~", kCtrlF10},
      {"rxvt", "\x1b[7~", kHome},
      {"rxvt", "\x1b[8~", kEnd},
      {"rxvt", "\x1b[7^", kCtrlHome},
      {"rxvt", "\x1b[8^", kCtrlEnd},
      {"rxvt", "\x1b[13^", kCtrlF3},
      {"rxvt", "\x1b[14^", kCtrlF4},
      {"rxvt", "\x1b[15^", kCtrlF5},
      {"rxvt", "\x1b[21^", kCtrlF10},
      {"rxvt", "\x1b[2~", kIns},
      {"rxvt", "\b", "\b"},
      {"rxvt", "\x1bR", kAltR},
      {"rxvt", "\x1bo", kAltO},
      {"Linux console", "\x1b[1~", kHome},
      {"Linux console", "\x1b[4~", kEnd},
      {"Linux console", "\x1b[A", kUp},
      {"Linux console", "\x1b[6~", kPgDn},
      {"Linux console F3", "\x1b[[C", F(3)},
      {"Linux console F5", "\x1b[[E", F(5)},
      {"tmux", "\x1b[1~", kHome},
      {"tmux", "\x1b[4~", kEnd},
      {"tmux", "\x1b[1;5H", kCtrlHome},
      {"tmux", "\x1b[1;5F", kCtrlEnd},
      {"tmux", "\x1b[1;5R", kCtrlF3},
      {"tmux", "\x1b[21;5~", kCtrlF10},
      {"PuTTY", "\x1b[1~", kHome},
      {"PuTTY", "\x1b[4~", kEnd},
      {"PuTTY Ctrl-Up", "\x1bOA", kUp},
      {"PuTTY F3", "\x1b[13~", F(3)},
      {"PuTTY F10", "\x1b[21~", F(10)},
      {"GNU screen", "\x1bOA", kUp},
      {"GNU screen", "\x1bOC", kRight},
      {"GNU screen", "\x1b[1~", kHome},
      {"GNU screen", "\x1b[4~", kEnd},
      {"GNU screen", "\x1b[3~", kDel},
      // st in keypad transmit mode, which the program switches on; without it st sends
      // Ins, Del, Ctrl-Home and Ctrl-End in forms of its own.
      {"st", "\x1bOA", kUp},
      {"st", "\x1bOH", kHome},
      {"st", "\x1b[4~", kEnd},
      {"st", "\x1b[2~", kIns},
      {"st", "\x1b[3~", kDel},
      {"st", "\x1b[1;5H", kCtrlHome},
      {"st", "\x1b[1;5F", kCtrlEnd},
      // The kitty keyboard protocol with its first flag: Esc, the keypad and every key with
      // Ctrl or Alt as `CSI key ; modifiers u`; the rest as xterm.
      {"kitty protocol", "\x1b[27u", "\x1b"},
      {"kitty protocol, num lock on", "\x1b[27;129u", "\x1b"},
      {"kitty protocol", "\x1b[13u", "\r"},
      {"kitty protocol", "\x1b[9u", "\t"},
      {"kitty protocol", "\x1b[127u", "\b"},
      {"kitty protocol", "\x1b[99;5u", "\x03"},
      {"kitty protocol", "\x1b[115;5u", "\x13"},
      {"kitty protocol", "\x1b[100;5u", "\x04"},
      {"kitty protocol", "\x1b[101;5u", "\x05"},
      {"kitty protocol", "\x1b[120;5u", "\x18"},
      {"kitty protocol, caps lock on", "\x1b[120;69u", "\x18"},
      {"kitty protocol", "\x1b[114;3u", kAltR},
      {"kitty protocol", "\x1b[111;3u", kAltO},
      {"kitty protocol", "\x1b[111;4u", kAltO},
      {"kitty protocol", "\x1b[13;5~", kCtrlF3},
      {"kitty protocol", "\x1b[1;5S", kCtrlF4},
      {"kitty protocol", "\x1b[15;5~", kCtrlF5},
      {"kitty protocol", "\x1b[21;5~", kCtrlF10},
      {"kitty protocol", "\x1b[1;5H", kCtrlHome},
      {"kitty protocol", "\x1b[1;5F", kCtrlEnd},
      {"kitty protocol keypad", "\x1b[57399u", "0"},
      {"kitty protocol keypad, num lock on", "\x1b[57408;129u", "9"},
      {"kitty protocol keypad", "\x1b[57409u", "."},
      {"kitty protocol keypad", "\x1b[57412u", "-"},
      {"kitty protocol keypad", "\x1b[57414u", "\r"},
      {"kitty protocol keypad", "\x1b[57417u", kLeft},
      {"kitty protocol keypad", "\x1b[57426u", kDel},
      {"kitty protocol keypad", "\x1b[57423;5u", kCtrlHome},
  };
  return cases;
}

TEST(KeyDecoderTest, EachTerminalsSequencesAreTheEditorsKeys) {
  for (const KeyCase& c : TerminalCases()) {
    // The trace drops the leading Esc so the label prints cleanly; with no silence given, each
    // complete sequence must decode at once and consume all its bytes.
    SCOPED_TRACE(std::string(c.terminal) + " " + c.bytes.substr(1));
    EXPECT_EQ(DecodeKey(c.bytes, false), (DecodedKey{c.bytes.size(), c.key}));
  }
}

TEST(KeyDecoderTest, OtherKeysAreTheirOwnCodesOrNothingNeverACommand) {
  // Decoded with silence, so a sequence that needs the wait ends here too; keys the editor has no
  // use for come out as their NUL-prefixed codes or as kIgnored, never as a command such as
  // Ctrl-F3 or Ctrl-F10. The Alt-1 bytes are split into two literals because a hex escape would
  // otherwise swallow the digit.
  const KeyCase kCases[] = {
      {"F1", "\x1bOP", F(1)},
      {"F4", "\x1b[14~", F(4)},
      {"F12", "\x1b[24~", F(12)},
      {"Shift-F3 (not Ctrl-F3)", "\x1b[1;2R", ShiftF(3)},
      {"Shift-F3 in the tilde form", "\x1b[13;2~", ShiftF(3)},
      {"Alt-F10", "\x1b[21;3~", AltF(10)},
      {"Ctrl-Left", "\x1b[1;5D", Nul(pc::kCtrlLeft)},
      {"rxvt Ctrl-Up", "\x1bOa", Nul(pc::kCtrlUp)},
      {"Alt-Up", "\x1b[1;3A", Nul(pc::kAltUp)},
      {"Shift-Up", "\x1b[1;2A", kIgnored},
      {"rxvt Shift-Up", "\x1b[a", kIgnored},
      {"rxvt Shift-Ins", "\x1b[2$", kIgnored},
      {"rxvt Ctrl-Shift-Home", "\x1b[7@", kIgnored},
      {"Ctrl-Shift-Home", "\x1b[1;6H", kIgnored},
      {"Shift-Tab", "\x1b[Z", Nul(pc::kShiftTab)},
      {"Alt-x", "\x1bx", Nul(pc::kAltRowStarts[2] + 1)},
      {"Alt-1",
       "\x1b"
       "1",
       Nul(pc::kAlt1)},
      {"Alt-Shift-O after the wait", "\x1bO", kAltO},
      {"Alt-semicolon", "\x1b;", kIgnored},
      {"Alt-Backspace", "\x1b\x7f", kIgnored},
      {"Alt-Enter", "\x1b\r", kIgnored},
      {"rxvt Alt-Up", "\x1b\x1b[A", kIgnored},
      {"keypad 5", "\x1b[E", kIgnored},
      {"keypad Enter in application mode", "\x1bOM", "\r"},
      {"keypad 7 in application mode", "\x1bOw", "7"},
      {"a cursor position report's shape with other numbers", "\x1b[12;40R", kIgnored},
      {"unknown tilde number", "\x1b[99~", kIgnored},
      {"kitty protocol: key release", "\x1b[27;1:3u", kIgnored},
      {"kitty protocol: Ctrl-Alt-R", "\x1b[114;7u", kIgnored},
      {"kitty protocol: Super-A", "\x1b[97;9u", kIgnored},
      {"kitty protocol: Alt-Esc", "\x1b[27;3u", kIgnored},
      {"kitty protocol: F13", "\x1b[57376u", kIgnored},
      {"kitty protocol: Ctrl-1", "\x1b[49;5u", kIgnored},
      {"SGR mouse report", "\x1b[<0;12;5M", kIgnored},
      {"three parameters", "\x1b[27;5;13~", kIgnored},
      {"with intermediate", "\x1b[1 q", kIgnored},
  };
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.terminal);
    // Each case must consume every byte, so no part of a sequence is left over to be read later as
    // a key of its own.
    EXPECT_EQ(DecodeKey(c.bytes, true), (DecodedKey{c.bytes.size(), c.key}));
  }
}

TEST(KeyDecoderTest, TerminalAnswersAreNeverKeys) {
  const struct {
    std::string bytes;
    TerminalAnswer answer;
  } kCases[] = {
      {"\x1b[?0u", TerminalAnswer::KeyboardFlags},
      {"\x1b[?31u", TerminalAnswer::KeyboardFlags},
      {"\x1b[?62;22c", TerminalAnswer::DeviceAttributes},
      {"\x1b[?1;2c", TerminalAnswer::DeviceAttributes},
      {"\x1b[?6c", TerminalAnswer::DeviceAttributes},  // the Linux console
  };
  for (const auto& c : kCases) {
    // An "x" follows each answer, so the decoder must stop exactly at the answer's end; the answer
    // is reported with an empty key, so it never reaches the editor as a keystroke.
    EXPECT_EQ(DecodeKey(c.bytes + "x", false), (DecodedKey{c.bytes.size(), "", c.answer}))
        << c.bytes.substr(1);
  }
}

TEST(KeyDecoderTest, NumericKeypadInApplicationModeTypesItsCharacters) {
  // finals and typed line up by position: "\x1bOp" types "0", "\x1bOn" types ".", and "\x1bOM"
  // types a carriage return.
  const std::string finals = "pqrstuvwxynMkmjo";
  const std::string typed = "0123456789.\r+-*/";
  for (std::size_t i = 0; i < finals.size(); ++i) {
    const std::string bytes = std::string("\x1bO") + finals[i];
    // Each sequence is three bytes, and all three are consumed.
    EXPECT_EQ(DecodeKey(bytes, false), (DecodedKey{3, std::string(1, typed[i])})) << finals[i];
  }
}

TEST(KeyDecoderTest, SequenceSplitAcrossReadsWaitsForTheRest) {
  for (const KeyCase& c : TerminalCases()) {
    SCOPED_TRACE(std::string(c.terminal) + " " + c.bytes.substr(1));
    // Every strict prefix must give nothing without silence, meaning wait for more bytes;
    // single-byte cases have no prefix to try.
    for (std::size_t length = 1; length < c.bytes.size(); ++length) {
      EXPECT_EQ(DecodeKey(c.bytes.substr(0, length), false), std::nullopt)
          << "after " << length << " bytes";
    }
    // Once whole, the sequence does not depend on time, and what follows it waits its turn.
    EXPECT_EQ(DecodeKey(c.bytes + "\x1b[A", true), (DecodedKey{c.bytes.size(), c.key}));
  }
}

TEST(KeyDecoderTest, LoneEscIsEscOnlyAfterSilence) {
  // Without silence a lone Esc may begin a sequence, so the decoder waits; with silence it is the
  // Esc key.
  EXPECT_EQ(DecodeKey("\x1b", false), std::nullopt);
  EXPECT_EQ(DecodeKey("\x1b", true), (DecodedKey{1, "\x1b"}));
  // Esc pressed twice: two keys.
  EXPECT_EQ(DecodeKey("\x1b\x1b", false), std::nullopt);
  // Only the first Esc is consumed; the second stays in the buffer for the next call.
  EXPECT_EQ(DecodeKey("\x1b\x1b", true), (DecodedKey{1, "\x1b"}));
  // Esc, then a letter typed after the wait: the letter is read on its own.
  EXPECT_EQ(DecodeKey("\x1b", true), (DecodedKey{1, "\x1b"}));
  EXPECT_EQ(DecodeKey("a", false), (DecodedKey{1, "a"}));
}

TEST(KeyDecoderTest, UnknownOrBrokenSequenceIsSwallowedWholeNeverEsc) {
  const struct {
    const char* name;
    std::string bytes;
    bool silence;
    std::size_t consumed;
  } kCases[] = {
      {"CSI cut short", "\x1b[1;5", true, 5},
      {"CSI alone", "\x1b[", true, 2},
      {"Linux console F-key cut short", "\x1b[[", true, 3},
      {"SS3 with parameters cut short", "\x1bO1;", true, 4},
      {"rxvt Alt-Up cut short", "\x1b\x1b[1", true, 4},
      {"CSI broken by a new sequence", "\x1b[1;5\x1b[A", 0, 5},
      {"CSI broken by a control byte", "\x1b[2\r", false, 3},
      {"SS3 broken by a control byte", "\x1bO\x7f", false, 2},
  };
  // A sequence cut short and followed by silence is consumed whole, as 5 bytes for "\x1b[1;5"; one
  // broken by another byte is consumed up to that byte, as 3 for "\x1b[2\r", which leaves the
  // carriage return. Either way the key is empty, never Esc.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeKey(c.bytes, c.silence), (DecodedKey{c.consumed, ""}));
  }
  // What broke the sequence is read next, as itself.
  EXPECT_EQ(DecodeKey(std::string("\x1b[A"), false), (DecodedKey{3, kUp}));
}

// One byte is consumed even when more follow, as "ab" gives "a"; DEL and BS both become "\b",
// bytes above 0x7F pass through unchanged, and NUL consumes its byte with no key.
TEST(KeyDecoderTest, PlainBytesAreOneCharacterKeys) {
  const struct {
    std::string bytes;
    std::string key;
  } kCases[] = {
      {"\x7f", "\b"},   {"\b", "\b"},
      {"\x03", "\x03"}, {"\r", "\r"},
      {"a", "a"},       {"H", "H"},
      {"\xe9", "\xe9"}, {"\xff", "\xff"},
      {"ab", "a"},      {std::string(1, '\0'), ""},  // Ctrl-Space: nothing
  };
  for (const auto& c : kCases) {
    // The label is the first byte's value, so a failure names the byte tried.
    EXPECT_EQ(DecodeKey(c.bytes, false), (DecodedKey{1, c.key})) << int{c.bytes[0]};
  }
}

// DecodeRedirectedKey reads bytes one at a time, with no escape-sequence parsing and no silence
// argument.
TEST(KeyDecoderTest, RedirectedInputIsByteByByteWithNulPrefixedKeys) {
  // A NUL joins the byte after it into one key, here Ctrl-F10, leaving the "x" for the next call.
  EXPECT_EQ(DecodeRedirectedKey(std::string("\0\x67x", 3)), (DecodedKey{2, kCtrlF10}));
  // Esc does not start a sequence here: "\x1b[A" gives a lone Esc, consuming one byte.
  EXPECT_EQ(DecodeRedirectedKey("\x1b[A"), (DecodedKey{1, "\x1b"}));
  // DEL stays DEL, unlike the terminal path, which turns it into backspace.
  EXPECT_EQ(DecodeRedirectedKey("\x7f"), (DecodedKey{1, "\x7f"}));
  // A NUL with nothing after it waits for its partner, as does empty input.
  EXPECT_EQ(DecodeRedirectedKey(std::string(1, '\0')), std::nullopt);
  EXPECT_EQ(DecodeRedirectedKey(""), std::nullopt);
}

}  // namespace
}  // namespace dezaridu
