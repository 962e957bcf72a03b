// Keys by terminal: the terminfo capabilities the editor reads, and the tables of the
// BBS and SCO terminals.
#include "console/terminal_keys.h"

#include <algorithm>
#include <span>

#include "console/pc_keys.h"

namespace dezaridu {
namespace {

struct TableRow {
  std::string_view bytes;
  std::string_view capability;  // the key, by the capability that would name it
};

// SyncTERM's own key table; the other BBS clients send the same. No Ctrl or Alt forms of
// the function or cursor keys.
constexpr TableRow kAnsiBbsKeys[] = {
    {"\x1b[A", "kcuu1"},  {"\x1b[B", "kcud1"}, {"\x1b[C", "kcuf1"},  {"\x1b[D", "kcub1"},
    {"\x1b[H", "khome"},  {"\x1b[K", "kend"},  {"\x1b[V", "kpp"},    {"\x1b[U", "knp"},
    {"\x1b[@", "kich1"},  {"\x1bOP", "kf1"},   {"\x1bOQ", "kf2"},    {"\x1bOR", "kf3"},
    {"\x1bOS", "kf4"},    {"\x1bOt", "kf5"},   {"\x1b[17~", "kf6"},  {"\x1b[18~", "kf7"},
    {"\x1b[19~", "kf8"},  {"\x1b[20~", "kf9"}, {"\x1b[21~", "kf10"}, {"\x1b[23~", "kf11"},
    {"\x1b[24~", "kf12"},
};

// The SCO console's keys, as PuTTY's SCO mode and FreeBSD's syscons send them too: F1-F12
// are CSI M to CSI X, their Ctrl forms CSI k to CSI v.
constexpr TableRow kScoKeys[] = {
    {"\x1b[A", "kcuu1"}, {"\x1b[B", "kcud1"}, {"\x1b[C", "kcuf1"}, {"\x1b[D", "kcub1"},
    {"\x1b[H", "khome"}, {"\x1b[F", "kend"},  {"\x1b[L", "kich1"}, {"\x1b[I", "kpp"},
    {"\x1b[G", "knp"},   {"\x1b[M", "kf1"},   {"\x1b[N", "kf2"},   {"\x1b[O", "kf3"},
    {"\x1b[P", "kf4"},   {"\x1b[Q", "kf5"},   {"\x1b[R", "kf6"},   {"\x1b[S", "kf7"},
    {"\x1b[T", "kf8"},   {"\x1b[U", "kf9"},   {"\x1b[V", "kf10"},  {"\x1b[W", "kf11"},
    {"\x1b[X", "kf12"},  {"\x1b[k", "kf25"},  {"\x1b[l", "kf26"},  {"\x1b[m", "kf27"},
    {"\x1b[n", "kf28"},  {"\x1b[o", "kf29"},  {"\x1b[p", "kf30"},  {"\x1b[q", "kf31"},
    {"\x1b[r", "kf32"},  {"\x1b[s", "kf33"},  {"\x1b[t", "kf34"},  {"\x1b[u", "kf35"},
    {"\x1b[v", "kf36"},
};

std::string KeyOfCapability(std::string_view name) {
  for (std::span<const KeyCapability> list :
       {std::span<const KeyCapability>(kKeyCapabilities),
        std::span<const KeyCapability>(kCtrlFunctionKeyCapabilities)}) {
    for (const KeyCapability& capability : list) {
      if (capability.name == name) return capability.Key();
    }
  }
  return {};
}

// A sequence the decoder may take from a table: one that does not start with a printable
// character (typing must not change with TERM), and not one of the bytes that are keys of
// their own on every terminal: Backspace (8, and 127 by the erase rule), Enter, Esc.
bool Bindable(std::string_view bytes) {
  if (bytes.empty()) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x20 && first < 0x7F) return false;
  return bytes.size() > 1 || (first != '\b' && first != '\r' && first != 0x1B && first != 0x7F);
}

// Sets `bytes` to `key`, replacing what another table gave them.
void Bind(std::vector<KeyBinding>& bindings, std::string bytes, const std::string& key) {
  for (KeyBinding& binding : bindings) {
    if (binding.bytes == bytes) {
      binding.key = key;
      return;
    }
  }
  bindings.push_back({std::move(bytes), std::string(key)});
}

// xterm's numbering puts its Ctrl modifier into kf25 (`CSI 1;5P`, `SS3 5P`, `CSI 11;5~`);
// the SCO consoles' is CSI M for F1 and CSI k for Ctrl-F1.
bool NumbersFunctionKeysInTwelves(const CapabilityLookup& lookup) {
  const std::optional<std::string> f1 = lookup("kf1");
  const std::optional<std::string> f25 = lookup("kf25");
  if (!f1 || !f25 || !lookup("kf13")) return false;
  if (*f1 == "\x1b[M" && *f25 == "\x1b[k") return true;
  return f25->find(";5") != std::string::npos || std::string_view(*f25).starts_with("\x1bO5");
}

}  // namespace

TerminalFamily FamilyOfTerm(std::string_view term) {
  if (term == "ansi" || term.starts_with("syncterm") || term.starts_with("ansi-bbs")) {
    return TerminalFamily::AnsiBbs;
  }
  if (term.starts_with("scoansi") || term.starts_with("cons25") || term.starts_with("putty-sco")) {
    return TerminalFamily::Sco;
  }
  return TerminalFamily::Other;
}

bool TermDrawsCp437(std::string_view term) {
  // PuTTY draws in the character set of its own settings, whatever its keys; cons25l1 and
  // cons25r are syscons with Latin-1 and KOI8-R fonts.
  if (FamilyOfTerm(term) == TerminalFamily::AnsiBbs) return true;
  return term.starts_with("scoansi") || term == "cons25" || term == "cons25-m";
}

bool TermIsPlainAnsi(std::string_view term) {
  return FamilyOfTerm(term) == TerminalFamily::AnsiBbs || term.starts_with("scoansi") ||
         term.starts_with("cons25");
}

KeyProfile BuildKeyProfile(std::string_view term, const CapabilityLookup& lookup, int erase,
                           Charset charset) {
  KeyProfile profile;
  // Room for every binding at once: the vector does not grow, and leaves no freed copies.
  constexpr std::size_t kMostBindings = std::max(std::size(kAnsiBbsKeys), std::size(kScoKeys)) +
                                        std::size(kKeyCapabilities) +
                                        std::size(kCtrlFunctionKeyCapabilities);
  profile.bindings.reserve(kMostBindings);
  profile.charset = charset;
  bool backspaceSends8 = false;
  const auto table = [&](std::span<const TableRow> rows) {
    for (const TableRow& row : rows) {
      Bind(profile.bindings, std::string(row.bytes), KeyOfCapability(row.capability));
    }
  };
  switch (FamilyOfTerm(term)) {
    case TerminalFamily::AnsiBbs:
      table(kAnsiBbsKeys);
      backspaceSends8 = true;
      break;
    case TerminalFamily::Sco:
      table(kScoKeys);
      break;
    case TerminalFamily::Other:
      break;
  }
  if (lookup) {
    std::span<const KeyCapability> ctrlKeys;
    if (NumbersFunctionKeysInTwelves(lookup)) ctrlKeys = kCtrlFunctionKeyCapabilities;
    // Within the entry the first key given a sequence keeps it.
    std::vector<KeyBinding> entry;
    entry.reserve(std::size(kKeyCapabilities) + ctrlKeys.size());
    for (std::span<const KeyCapability> list :
         {std::span<const KeyCapability>(kKeyCapabilities), ctrlKeys}) {
      for (const KeyCapability& capability : list) {
        std::optional<std::string> bytes = lookup(capability.name);
        if (!bytes) continue;
        // terminfo keeps a NUL as 0x80.
        std::replace(bytes->begin(), bytes->end(), '\x80', '\0');
        if (std::string_view(capability.name) == "kbs") backspaceSends8 = *bytes == "\b";
        if (!Bindable(*bytes)) continue;
        const bool taken = std::any_of(entry.begin(), entry.end(),
                                       [&](const KeyBinding& b) { return b.bytes == *bytes; });
        if (!taken) entry.push_back({std::move(*bytes), capability.Key()});
      }
    }
    for (KeyBinding& binding : entry) Bind(profile.bindings, std::move(binding.bytes), binding.key);
  }
  // Whether 127 is Backspace or Delete: a terminal whose Backspace sends 8 sends 127 for
  // Delete.
  profile.deleteSends127 = erase == '\b' || backspaceSends8;
  // Longest first, so that a sequence is never cut short by one that begins it. Sequences of
  // one length keep their order: an insertion sort, as the bindings are a few dozen
  // (the library's stable sort would be a tenth of the program's code).
  std::vector<KeyBinding>& bindings = profile.bindings;
  for (std::size_t i = 1; i < bindings.size(); ++i) {
    KeyBinding moving = std::move(bindings[i]);
    std::size_t j = i;
    for (; j > 0 && bindings[j - 1].bytes.size() < moving.bytes.size(); --j) {
      bindings[j] = std::move(bindings[j - 1]);
    }
    bindings[j] = std::move(moving);
  }
  return profile;
}

}  // namespace dezaridu
