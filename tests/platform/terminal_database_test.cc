// Every entry of the terminal database whose cursor keys are escape sequences: each of the
// editor's keys that the entry names decodes, with TERM set to that entry, as that key. And
// every entry reads as ncurses' terminfo library reads it.
#include "platform/posix/terminal_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "console/key_decoder.h"
#include "platform/database_variables.h"
#include "scratch_dir.h"

// After every other header: it defines macros named after the capabilities.
#include <term.h>

namespace dezaridu {
namespace {

namespace fs = std::filesystem;

// Where Debian's ncurses-base and ncurses-term put the compiled entries.
constexpr const char* kDatabases[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// One name per compiled entry (its other names are links to the same file).
std::vector<std::string> EntryNames() {
  std::set<std::pair<dev_t, ino_t>> seen;
  std::map<std::string, bool> names;
  for (const char* database : kDatabases) {
    std::error_code error;
    for (const fs::directory_entry& letter : fs::directory_iterator(database, error)) {
      for (const fs::directory_entry& file : fs::directory_iterator(letter.path(), error)) {
        struct stat info {};
        if (stat(file.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (seen.insert({info.st_dev, info.st_ino}).second) names[file.path().filename()] = true;
      }
    }
  }
  std::vector<std::string> list;
  for (const auto& [name, _] : names) list.push_back(name);
  return list;
}

bool IsEscapeSequence(const std::optional<std::string>& bytes) {
  return bytes && bytes->size() > 1 && (bytes->front() == '\x1b' || bytes->front() == '\x9b');
}

// Why a key of an entry may decode as another key: the named exceptions.
constexpr const char* kShared =
    "the entry gives its sequence to another of the editor's keys too: the one listed first "
    "(the cursor and editing keys before the F-keys) keeps it";
constexpr const char* kByte127 =
    "it sends 127, which is Backspace or Delete by the terminal's erase character and kbs";

// The reason `capability`'s bytes may decode as another key in `entry`, or nullptr.
const char* ExceptionFor(const CapabilityLookup& lookup, const KeyCapability& capability,
                         const std::string& bytes) {
  if (bytes == "\x7f") return kByte127;
  for (std::span<const KeyCapability> list :
       {std::span<const KeyCapability>(kKeyCapabilities),
        std::span<const KeyCapability>(kCtrlFunctionKeyCapabilities)}) {
    for (const KeyCapability& other : list) {
      if (&other != &capability && lookup(other.name) == bytes) return kShared;
    }
  }
  return nullptr;
}

TEST(TerminalDatabaseTest, EveryEntrysKeysDecodeAsThoseKeys) {
  const std::vector<std::string> entries = EntryNames();
  ASSERT_GT(entries.size(), 100u) << "no terminal database (ncurses-base, ncurses-term)";
  const KeyProfile builtIn{.bindings = {}, .deleteSends127 = false, .charset = Charset::Utf8};
  int tried = 0, keys = 0, rightBefore = 0, rightAfter = 0, excepted = 0;
  int entriesWrongBefore = 0, entriesWrongAfter = 0;
  std::map<std::string, int> wrongBeforeByCapability;
  std::map<std::string, std::string> exceptions;
  for (const std::string& entry : entries) {
    const CapabilityLookup lookup = ReadTerminalEntry(entry.c_str());
    if (!lookup) continue;
    if (!IsEscapeSequence(lookup("kcuu1")) || !IsEscapeSequence(lookup("kcud1")) ||
        !IsEscapeSequence(lookup("kcub1")) || !IsEscapeSequence(lookup("kcuf1"))) {
      continue;
    }
    ++tried;
    const KeyProfile profile = BuildKeyProfile(entry, lookup, 0x7F, Charset::Utf8);
    const bool ctrlF = profile.bindings.size() > 0 && [&] {
      for (const KeyCapability& c : kCtrlFunctionKeyCapabilities) {
        if (const auto bytes = lookup(c.name)) {
          for (const KeyBinding& b : profile.bindings) {
            if (b.bytes == *bytes && b.key == c.Key()) return true;
          }
        }
      }
      return false;
    }();
    bool wrongBefore = false, wrongAfter = false;
    const auto check = [&](const KeyCapability& capability) {
      std::optional<std::string> bytes = lookup(capability.name);
      if (!bytes) return;
      for (char& c : *bytes) {
        if (c == '\x80') c = '\0';  // terminfo's NUL
      }
      ++keys;
      const std::string want = capability.Key();
      const DecodedKey expected{bytes->size(), want};
      const auto before = DecodeKey(*bytes, true, builtIn);
      if (before == expected) {
        ++rightBefore;
      } else {
        wrongBefore = true;
        ++wrongBeforeByCapability[capability.name];
      }
      if (DecodeKey(*bytes, true, profile) == expected) {
        ++rightAfter;
      } else if (const char* reason = ExceptionFor(lookup, capability, *bytes)) {
        ++excepted;
        exceptions[reason] += entry + " " + capability.name + ", ";
      } else {
        wrongAfter = true;
        ADD_FAILURE() << entry << " " << capability.name;
      }
    };
    for (const KeyCapability& capability : kKeyCapabilities) check(capability);
    if (ctrlF) {
      for (const KeyCapability& capability : kCtrlFunctionKeyCapabilities) check(capability);
    }
    entriesWrongBefore += wrongBefore;
    entriesWrongAfter += wrongAfter;
  }
  std::printf("entries tried: %d of %zu; keys: %d\n", tried, entries.size(), keys);
  std::printf("built-in decoding alone: %d keys right, %d entries with a key wrong\n", rightBefore,
              entriesWrongBefore);
  std::printf(
      "with TERM's entry: %d keys right, %d named exceptions, %d entries with a key "
      "wrong\n",
      rightAfter, excepted, entriesWrongAfter);
  for (const auto& [reason, names] : exceptions) {
    std::printf("excepted, as %s:\n  %s\n", reason.c_str(), names.c_str());
  }
  for (const auto& [capability, count] : wrongBeforeByCapability) {
    std::printf("  wrong before, %s: %d\n", capability.c_str(), count);
  }
}

// No entry, or none for that name, is no failure: the built-in decoding is the whole story.
TEST(TerminalDatabaseTest, MissingEntryIsNoFailure) {
  EXPECT_FALSE(ReadTerminalEntry("no-such-terminal-here"));
  EXPECT_FALSE(ReadTerminalEntry(""));
  EXPECT_FALSE(ReadTerminalEntry(nullptr));
  const CapabilityLookup xterm = ReadTerminalEntry("xterm");
  ASSERT_TRUE(xterm);
  EXPECT_EQ(xterm("kcuu1"), "\x1bOA");
  EXPECT_EQ(xterm("kHOM5"), "\x1b[1;5H");
}

// Every compiled entry of the system's database, read by the editor and by ncurses'
// terminfo library from the same file: each capability the editor asks for is in both
// with the same bytes, or in neither.
TEST(TerminalDatabaseTest, EveryEntryReadsAsNcursesReadsIt) {
  // Nothing but the system's directories: no TERMINFO, and a home without .terminfo.
  const ScratchDir home;
  const DatabaseVariables variables(nullptr, home.Path().c_str(), nullptr);
  std::vector<const char*> names;
  for (const KeyCapability& capability : kKeyCapabilities) names.push_back(capability.name);
  for (const KeyCapability& capability : kCtrlFunctionKeyCapabilities) {
    names.push_back(capability.name);
  }
  names.push_back("kf13");
  const std::vector<std::string> entries = EntryNames();
  ASSERT_GT(entries.size(), 100u) << "no terminal database (ncurses-base, ncurses-term)";
  int compared = 0, present = 0;
  std::vector<std::string> refused;
  for (const std::string& entry : entries) {
    const CapabilityLookup lookup = ReadTerminalEntry(entry.c_str());
    EXPECT_TRUE(lookup) << entry;
    int status = 0;
    // setupterm fails for a hardcopy terminal, and for one marked generic that can still
    // move its cursor, but keeps either loaded: its strings are the file's. An entry marked
    // generic that cannot, it lets go of, and gives none of its strings.
    setupterm(entry.c_str(), -1, &status);
    TERMINAL* const loaded = cur_term;
    if (loaded == nullptr) refused.push_back(entry);
    for (const char* name : names) {
      std::optional<std::string> expected;
      if (loaded != nullptr) {
        const char* value = tigetstr(name);
        // nullptr: absent; -1: cancelled, or not a string capability of this entry.
        if (value != nullptr && value != reinterpret_cast<const char*>(-1)) expected = value;
      }
      EXPECT_EQ(lookup ? lookup(name) : std::nullopt, expected) << entry << " " << name;
      ++compared;
      present += expected.has_value();
    }
    if (loaded != nullptr) del_curterm(loaded);
  }
  std::printf("entries: %zu; values compared: %d, of them present: %d\n", entries.size(), compared,
              present);
  std::printf("refused by setupterm, so compared as having none:");
  for (const std::string& entry : refused) std::printf(" %s", entry.c_str());
  std::printf("\n");
}

}  // namespace
}  // namespace dezaridu
