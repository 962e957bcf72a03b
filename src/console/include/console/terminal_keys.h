// What a terminal sends for the keys, beyond the forms every xterm-style terminal shares:
// the sequences of its terminfo entry, the tables of terminals that have none, whether its
// 127 is Backspace or Delete, and how it encodes typed characters. Pure: the host reads the
// entry and the terminal's modes; this decides what they mean.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"
#include "console/pc_keys.h"

namespace dezaridu {

// One sequence of the terminal and the PC key it stands for (one character, or NUL and the
// scan code).
struct KeyBinding {
  std::string bytes;
  std::string key;
};

struct KeyProfile {
  // Searched before the built-in decoding, longest first: where both give one sequence to
  // different keys, the terminal's own word wins.
  std::vector<KeyBinding> bindings;
  bool deleteSends127 = false;  // 127 is Delete, and the terminal's Backspace sends 8
  Charset charset = Charset::Cp437;
};

// A terminfo capability the editor takes a key from, and that key: one character, or NUL
// and a scan code.
struct KeyCapability {
  const char* name;
  int character;  // 0: NUL and `scanCode`
  int scanCode;
  std::string Key() const {
    return character ? std::string(1, static_cast<char>(character))
                     : std::string{'\0', static_cast<char>(scanCode)};
  }
};

// The editor's keys first: where an entry gives one sequence to two keys, the one that
// acts in the editor is kept.
inline constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", 0, pc::kUp},       {"kcud1", 0, pc::kDown},    {"kcub1", 0, pc::kLeft},
    {"kcuf1", 0, pc::kRight},    {"khome", 0, pc::kHome},    {"kend", 0, pc::kEnd},
    {"kich1", 0, pc::kIns},      {"kdch1", 0, pc::kDel},     {"kpp", 0, pc::kPgUp},
    {"knp", 0, pc::kPgDn},       {"kbs", pc::kBackspace, 0}, {"kent", pc::kEnter, 0},
    {"kHOM5", 0, pc::kCtrlHome}, {"kEND5", 0, pc::kCtrlEnd}, {"kf1", 0, pc::F(1)},
    {"kf2", 0, pc::F(2)},        {"kf3", 0, pc::F(3)},       {"kf4", 0, pc::F(4)},
    {"kf5", 0, pc::F(5)},        {"kf6", 0, pc::F(6)},       {"kf7", 0, pc::F(7)},
    {"kf8", 0, pc::F(8)},        {"kf9", 0, pc::F(9)},       {"kf10", 0, pc::F(10)},
    {"kf11", 0, pc::F(11)},      {"kf12", 0, pc::F(12)},
};
// The Ctrl forms of F1-F12, taken only where the entry numbers its F-keys in rows of twelve
// as xterm and the SCO consoles do (kf25 is Ctrl-F1).
inline constexpr KeyCapability kCtrlFunctionKeyCapabilities[] = {
    {"kf25", 0, pc::CtrlF(1)},  {"kf26", 0, pc::CtrlF(2)},  {"kf27", 0, pc::CtrlF(3)},
    {"kf28", 0, pc::CtrlF(4)},  {"kf29", 0, pc::CtrlF(5)},  {"kf30", 0, pc::CtrlF(6)},
    {"kf31", 0, pc::CtrlF(7)},  {"kf32", 0, pc::CtrlF(8)},  {"kf33", 0, pc::CtrlF(9)},
    {"kf34", 0, pc::CtrlF(10)}, {"kf35", 0, pc::CtrlF(11)}, {"kf36", 0, pc::CtrlF(12)},
};

// The terminal families that the terminal database does not describe as the sysop's
// terminal sends its keys.
enum class TerminalFamily {
  Other,
  AnsiBbs,  // SyncTERM and the other BBS clients: TERM syncterm, ansi-bbs, or plain ansi
  Sco,      // SCO consoles, FreeBSD's syscons, PuTTY with SCO function keys
};
TerminalFamily FamilyOfTerm(std::string_view term);

// Whether the terminal that TERM names draws code page 437 bytes itself.
bool TermDrawsCp437(std::string_view term);

// Whether it is a plain ANSI terminal (a BBS client or a PC console of SCO's kind) that
// knows none of the xterm family's modes.
bool TermIsPlainAnsi(std::string_view term);

// A terminfo capability's string, nullopt where the entry has none.
using CapabilityLookup = std::function<std::optional<std::string>(const char* name)>;

// The profile of the terminal that TERM names: its family's table, then its entry's keys
// over it (an empty `lookup`: no entry). `erase`: the terminal's erase character (VERASE),
// or -1 where it has none.
KeyProfile BuildKeyProfile(std::string_view term, const CapabilityLookup& lookup, int erase,
                           Charset charset);

}  // namespace dezaridu
