// The keys of terminals that TERM and its terminfo entry describe, typed characters in the
// terminal's encoding, and control strings read to their end.
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "vocabulary.h"

namespace dezaridu {
namespace {

using namespace pc_key;
// Built once from the pc_key helpers, so the cases below can compare against plain strings.
const std::string kF1 = F(1), kF5 = F(5), kF6 = F(6), kF10 = F(10), kF12 = F(12),
                  kCtrlF1 = CtrlF(1);

// A terminfo entry as a test writes it.
CapabilityLookup Entry(std::map<std::string, std::string> strings) {
  // The map is captured by value, so the lookup stays valid after Entry returns. Capabilities the
  // test leaves out answer nullopt, as an absent terminfo capability would.
  return [strings](const char* name) -> std::optional<std::string> {
    const auto found = strings.find(name);
    if (found == strings.end()) return std::nullopt;
    return found->second;
  };
}

// The terminal's erase character when it is 127; several cases pass '\b' or -1 instead.
constexpr int kEraseDel = 0x7F;

struct KeyCase {
  const char* name;
  // The bytes are fed to the decoder whole, and all of them must be consumed to give `key`.
  std::string bytes;
  std::string key;
};

void ExpectKeys(const KeyProfile& profile, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeKey(c.bytes, false, profile), (DecodedKey{c.bytes.size(), c.key}));
    // Every shorter prefix waits for the rest, or is a key of its own after the wait.
    for (std::size_t length = 1; length < c.bytes.size(); ++length) {
      // A strict prefix passes if the decoder waits (nullopt), consumes fewer bytes than given,
      // yields no key, or is a single byte. So no shorter prefix is taken for a complete key of
      // its own length.
      const auto early = DecodeKey(c.bytes.substr(0, length), false, profile);
      EXPECT_TRUE(!early || early->consumed < length || early->key.empty() || length == 1)
          << "after " << length << " bytes";
    }
  }
}

TEST(TerminalKeysTest, AnsiBbsTerminalsKeysFromTheirOwnTable) {
  // SyncTERM has no terminfo entry; older versions call themselves ansi-bbs or ansi.
  for (const char* term : {"syncterm", "ansi-bbs"}) {
    SCOPED_TRACE(term);
    // No lookup is given, so every sequence here, and 127 meaning Delete although erase is 127,
    // must come from the TERM name alone.
    ExpectKeys(BuildKeyProfile(term, {}, kEraseDel, Charset::Cp437),
               {{"Home", "\x1b[H", kHome},
                {"End", "\x1b[K", kEnd},
                {"PgUp", "\x1b[V", kPgUp},
                {"PgDn", "\x1b[U", kPgDn},
                {"Ins", "\x1b[@", kIns},
                {"Delete", "\x7f", kDel},
                {"Backspace", "\b", "\b"},
                {"F1", "\x1bOP", kF1},
                {"F5, not the keypad's 4", "\x1bOt", kF5},
                {"F6", "\x1b[17~", kF6},
                {"F10", "\x1b[21~", kF10},
                {"Up", "\x1b[A", kUp}});
  }
}

TEST(TerminalKeysTest, ScoConsolesKeysWithOrWithoutTheirEntry) {
  const std::vector<KeyCase> sco = {
      {"Ins", "\x1b[L", kIns},        {"PgUp", "\x1b[I", kPgUp},
      {"PgDn", "\x1b[G", kPgDn},      {"Home", "\x1b[H", kHome},
      {"End", "\x1b[F", kEnd},        {"F1", "\x1b[M", kF1},
      {"F12", "\x1b[X", kF12},        {"Ctrl-F1", "\x1b[k", kCtrlF1},
      {"Ctrl-F3", "\x1b[m", kCtrlF3}, {"Ctrl-F4", "\x1b[n", kCtrlF4},
      {"Ctrl-F5", "\x1b[o", kCtrlF5}, {"Ctrl-F10", "\x1b[t", kCtrlF10},
      {"Backspace", "\b", "\b"},      {"Delete, where Backspace sends 8", "\x7f", kDel},
  };
  // Erase is '\b' here, so Backspace sends 8 and 127 is left to mean Delete.
  ExpectKeys(BuildKeyProfile("scoansi", {}, '\b', Charset::Cp437), sco);
  // The entry of cons25 numbers its F-keys in SCO's rows of twelve and says kbs=^H.
  ExpectKeys(BuildKeyProfile("cons25",
                             Entry({{"kf1", "\x1b[M"},
                                    {"kf13", "\x1b[Y"},
                                    {"kf25", "\x1b[k"},
                                    {"kf27", "\x1b[m"},
                                    {"kbs", "\b"},
                                    {"kdch1", "\x7f"},
                                    {"kich1", "\x1b[L"}}),
                             kEraseDel, Charset::Cp437),
             sco);
}

TEST(TerminalKeysTest, SequencesThatMeanOtherThingsElsewhereAreDecidedByTerm) {
  const KeyProfile xterm = BuildKeyProfile("xterm-256color", {}, kEraseDel, Charset::Utf8);
  const KeyProfile sco = BuildKeyProfile("putty-sco", {}, kEraseDel, Charset::Utf8);
  const struct {
    const char* name;
    std::string bytes;
    std::string xtermKey, scoKey;
  } kCases[] = {
      {"the Linux console's keypad 5, SCO's PgDn", "\x1b[G", "", kPgDn},
      {"SCO's Ins", "\x1b[L", "", kIns},
      {"SCO's Ctrl-F3", "\x1b[m", "", kCtrlF3},
      {"the start of an X10 mouse report, SCO's F1", "\x1b[M", "", kF1},
      {"xterm's End, SCO's too", "\x1b[F", kEnd, kEnd},
  };
  // The same bytes, decoded under each profile, must be consumed whole. An empty expected key
  // means the sequence is swallowed without giving a key.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeKey(c.bytes, false, xterm), (DecodedKey{c.bytes.size(), c.xtermKey}));
    EXPECT_EQ(DecodeKey(c.bytes, false, sco), (DecodedKey{c.bytes.size(), c.scoKey}));
  }
}

TEST(TerminalKeysTest, TheEntryWinsOverTheBuiltInDecoding) {
  // An entry of the VT52 kind: ESC and a letter, which is Alt with the letter elsewhere;
  // and F-keys that the built-in decoding would read as Alt-F followed by a typed digit.
  const KeyProfile profile = BuildKeyProfile("vt52-like",
                                             Entry({{"kcuu1",
                                                     "\x1b"
                                                     "A"},
                                                    {"kf1",
                                                     "\x1b"
                                                     "F1"},
                                                    {"khome", "\x1bH"},
                                                    {"kHOM5", "\x1b[1;5H"},
                                                    {"kEND5", "\x1b[1;5F"}}),
                                             kEraseDel, Charset::Utf8);
  // ExpectKeys also checks every prefix, so the entry's sequences must not be cut short by a
  // built-in reading of their first bytes.
  ExpectKeys(profile, {{"Up",
                        "\x1b"
                        "A",
                        kUp},
                       {"F1",
                        "\x1b"
                        "F1",
                        kF1},
                       {"Home", "\x1bH", kHome},
                       {"Ctrl-Home", "\x1b[1;5H", kCtrlHome},
                       {"Ctrl-End", "\x1b[1;5F", kCtrlEnd},
                       // Keys the entry does not name keep their built-in meaning.
                       {"xterm's Del", "\x1b[3~", kDel},
                       {"Alt-R", "\x1br", kAltR}});
  // Its F1 begun: the wait decides between the sequence and Alt-F.
  EXPECT_EQ(DecodeKey("\x1b"
                      "F",
                      false, profile),
            std::nullopt);
  // The second argument true says no more bytes are coming. "\x1bF" is then read as Alt-F rather
  // than as the entry's begun F1.
  EXPECT_EQ(DecodeKey("\x1b"
                      "F",
                      true, profile),
            (DecodedKey{2, Nul(pc::kAltRowStarts[1] + 3)}));
}

TEST(TerminalKeysTest, OneSequenceThatBeginsAnotherWaitsForIt) {
  KeyProfile profile;
  // "\x1b[1" is both a binding of its own and the start of the longer F6 binding.
  profile.bindings = {{"\x1b[1X", kF6}, {"\x1b[1", kF1}};
  // Without the wait being over, the decoder holds back, because more bytes could still make F6.
  EXPECT_EQ(DecodeKey("\x1b[1", false, profile), std::nullopt);
  EXPECT_EQ(DecodeKey("\x1b[1", true, profile), (DecodedKey{3, kF1}));
  EXPECT_EQ(DecodeKey("\x1b[1X", false, profile), (DecodedKey{4, kF6}));
  // A following byte that cannot continue the longer binding settles it at once: F1 takes 3 bytes
  // and the 'a' is left for the next read.
  EXPECT_EQ(DecodeKey("\x1b[1a", false, profile), (DecodedKey{3, kF1}));
}

TEST(TerminalKeysTest, Ctrl25To36AreCtrlFKeysOnlyInRowsOfTwelve) {
  const struct {
    const char* name;
    std::map<std::string, std::string> entry;
    // The expected key for kf27's bytes. An empty string means they decode to no key.
    std::string key;  // of kf27's bytes
  } kCases[] = {
      {"xterm's numbering",
       {{"kf1", "\x1bOP"}, {"kf13", "\x1b[1;2P"}, {"kf25", "\x1b[1;5P"}, {"kf27", "\x1b[1;5R"}},
       kCtrlF3},
      {"SCO's numbering",
       {{"kf1", "\x1b[M"}, {"kf13", "\x1b[Y"}, {"kf25", "\x1b[k"}, {"kf27", "\x1b[m"}},
       kCtrlF3},
      {"rxvt's numbering, where kf27 is F27",
       {{"kf1", "\x1b[11~"}, {"kf13", "\x1b[25~"}, {"kf25", "\x1b[35~"}, {"kf27", "\x1b[x"}},
       ""},
  };
  // Under the xterm and SCO numberings, kf27's bytes must read as Ctrl-F3. Under rxvt's numbering,
  // whose kf27 is taken as F27, they give no key.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const KeyProfile profile = BuildKeyProfile("t", Entry(c.entry), kEraseDel, Charset::Utf8);
    const std::string bytes = c.entry.at("kf27");
    EXPECT_EQ(DecodeKey(bytes, false, profile), (DecodedKey{bytes.size(), c.key}));
  }
}

TEST(TerminalKeysTest, DeleteOr127FollowsTheTerminal) {
  const struct {
    const char* name;
    const char* term;
    std::map<std::string, std::string> entry;
    int erase;
    // The expected key for byte 127. Byte 8 is checked to stay Backspace in every case.
    std::string key;  // of 127
  } kCases[] = {
      {"xterm: Backspace sends 127", "xterm", {{"kbs", "\x7f"}}, 0x7F, "\b"},
      {"stty erase ^H", "xterm", {{"kbs", "\x7f"}}, '\b', kDel},
      {"an entry whose Backspace sends 8", "cons25", {{"kbs", "\b"}}, 0x7F, kDel},
      {"no entry, no erase character", "unknown", {}, -1, "\b"},
      {"SyncTERM without an entry", "syncterm", {}, 0x7F, kDel},
      {"PuTTY in SCO mode: both keys send 127",
       "putty-sco",
       {{"kbs", "\x7f"}, {"kdch1", "\x7f"}},
       0x7F,
       "\b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const KeyProfile profile = BuildKeyProfile(
        c.term, c.entry.empty() ? CapabilityLookup{} : Entry(c.entry), c.erase, Charset::Utf8);
    EXPECT_EQ(DecodeKey("\x7f", false, profile), (DecodedKey{1, c.key}));
    EXPECT_EQ(DecodeKey("\b", false, profile), (DecodedKey{1, "\b"}));
  }
}

// A refused key consumes its bytes like a dropped one but is flagged. The cases below use plain
// {n, ""} for malformed input that is dropped silently.
DecodedKey Refused(std::size_t consumed) {
  DecodedKey key{consumed, ""};
  key.refused = true;
  return key;
}

TEST(TerminalKeysTest, TypedCharactersBecomeTheirCodePage437Bytes) {
  KeyProfile utf8;
  utf8.charset = Charset::Utf8;
  KeyProfile cp437;
  cp437.charset = Charset::Cp437;
  KeyProfile ascii;
  ascii.charset = Charset::Ascii;
  const struct {
    const char* name;
    // Held by reference to the three local profiles, which outlive the array.
    const KeyProfile& profile;
    std::string bytes;
    DecodedKey key;
  } kCases[] = {
      {"é", utf8, "\xc3\xa9", {2, "\x82"}},
      {"½", utf8, "\xc2\xbd", {2, "\xab"}},
      {"░", utf8, "\xe2\x96\x91", {3, "\xb0"}},
      {"no-break space", utf8, "\xc2\xa0", {2, "\xff"}},
      {"€, which code page 437 lacks", utf8, "\xe2\x82\xac", Refused(3)},
      {"a C1 control", utf8, "\xc2\x85", Refused(2)},
      {"beyond the BMP", utf8, "\xf0\x9f\x98\x80", Refused(4)},
      {"the picture of a control code", utf8, "\xe2\x98\xba", Refused(3)},
      {"a stray continuation byte", utf8, "\xa9", {1, ""}},
      {"a sequence broken off",
       utf8,
       "\xc3"
       "a",
       {1, ""}},
      {"an overlong form", utf8, "\xe0\x81\x81", {3, ""}},
      {"the terminal's own byte", cp437, "\x82", {1, "\x82"}},
      {"a byte of another 8-bit set", ascii, "\xe9", Refused(1)},
      {"kitty protocol text", utf8, "\x1b[233u", {6, "\x82"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeKey(c.bytes, false, c.profile), c.key);
  }
  // A character split across reads waits for the rest; cut off for good, it is dropped.
  EXPECT_EQ(DecodeKey("\xe2\x96", false, utf8), std::nullopt);
  // Once the wait is over, the 2 bytes of the broken character are consumed with no key and no
  // refusal.
  EXPECT_EQ(DecodeKey("\xe2\x96", true, utf8), (DecodedKey{2, ""}));
}

TEST(TerminalKeysTest, ControlStringsAreSwallowedToTheirEnd) {
  KeyProfile utf8;
  utf8.charset = Charset::Utf8;
  const struct {
    const char* name;
    // Each string includes its terminator. The bytes it consumes must be exactly its length.
    std::string string;
  } kCases[] = {
      {"DCS answer", "\x1bP1$r0m\x1b\\"},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\a"},
      {"OSC ended by ST, with UTF-8 text", "\x1b]2;Caf\xc3\x9c\x1b\\"},
      {"APC", "\x1b_Gi=31;OK\x1b\\"},
      {"PM", "\x1b^private\x1b\\"},
      {"SOS", "\x1bXanything\x1b\\"},
      {"cancelled by CAN", "\x1bPq#0\x18"},
      {"8-bit DCS and ST",
       "\x90"
       "1$r0m\x9c"},
      {"8-bit OSC ended by BEL",
       "\x9d"
       "0;title\a"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A trailing "x" proves the decoder stops at the terminator instead of swallowing what
    // follows.
    const std::string bytes = c.string + "x";
    EXPECT_EQ(DecodeKey(bytes, false, utf8), (DecodedKey{c.string.size(), ""}));
    // Every prefix of two bytes or more must wait, since the terminator has not arrived yet.
    for (std::size_t length = 2; length < c.string.size(); ++length) {
      EXPECT_EQ(DecodeKey(c.string.substr(0, length), false, utf8), std::nullopt) << length;
    }
  }
  // A new sequence ends a string that was never terminated; it is read next.
  EXPECT_EQ(DecodeKey("\x1bPabc\x1b[A", false, utf8), (DecodedKey{5, ""}));
  // Alone, ESC P is Alt-P.
  EXPECT_EQ(DecodeKey("\x1bP", false, utf8), std::nullopt);
  // With nothing after it and the wait over, ESC P reads as Alt-P, like ESC F above.
  EXPECT_EQ(DecodeKey("\x1bP", true, utf8), (DecodedKey{2, Nul(pc::kAltRowStarts[0] + 9)}));
}

}  // namespace
}  // namespace dezaridu
