// Where the editor looks for the entry that TERM names, and what it makes of a broken one:
// small entries compiled by ncurses' tic into scratch directories.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/database_variables.h"
#include "platform/posix/terminal_database.h"
#include "scratch_dir.h"

namespace dezaridu {
namespace {

namespace fs = std::filesystem;

// No entry of the system's database has this name.
constexpr char kProbe[] = "dezaridu-probe";

// A scratch directory to hold terminal databases, and the entries tic compiles for them.
class Scratch {
 public:
  std::string operator/(const std::string& relative) const { return directory_ / relative; }

  // The entry `name` as tic compiles it, its keys ending in `tag` so that a test can tell
  // which file was read. `wide`: with a number too large for 16 bits, which makes tic write
  // the format with 32-bit numbers.
  std::string Compiled(const std::string& name, const std::string& tag, bool wide = false) const {
    const std::string source = *this / "tic.src", out = *this / "tic.out";
    std::ofstream(source) << name << "|probe entry " << tag << ",\n\tkcuu1=\\E[A" << tag
                          << ", kHOM5=\\E[1;5H" << tag << ", kEND5=\\E[1;5F" << tag
                          << (wide ? ", colors#65536" : "") << ",\n";
    const std::string command = "tic -x -o '" + out + "' '" + source + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
    std::ifstream compiled(out + "/" + name[0] + "/" + name, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(compiled), {});
    fs::remove_all(out);
    return bytes;
  }
  // Writes `bytes` at `relative`, making its directories.
  void Plant(const std::string& relative, const std::string& bytes) const {
    const fs::path path = (directory_ / relative).lexically_normal();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  ScratchDir scratch_;
  fs::path directory_ = scratch_.Path();
};

// The keys of an entry compiled with `tag`.
std::string Up(const std::string& tag) { return "\x1b[A" + tag; }
std::string CtrlHome(const std::string& tag) { return "\x1b[1;5H" + tag; }
std::string CtrlEnd(const std::string& tag) { return "\x1b[1;5F" + tag; }

// `parts` joined with `separator` between them.
std::string Joined(const std::vector<std::string>& parts, char separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// `text` cut at each `separator`.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

TEST(TerminalDatabaseSearchTest, DirectoriesInNcursesOrder) {
  const std::string system = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
  const struct {
    const char* terminfo;
    const char* home;
    const char* terminfoDirs;
    std::string expected;  // colon-separated
  } kCases[] = {
      {nullptr, nullptr, nullptr, system},
      {"/t", "/h", "/a:/b", "/t:/h/.terminfo:/a:/b:" + system},
      // An empty element is the system directory in its place.
      {nullptr, nullptr, ":/a", "/etc/terminfo:/a:/lib/terminfo:/usr/share/terminfo"},
      {nullptr, nullptr, "/a::/b", "/a:/etc/terminfo:/b:/lib/terminfo:/usr/share/terminfo"},
      {nullptr, nullptr, "/a:", "/a:" + system},
      // An empty TERMINFO or TERMINFO_DIRS names nothing; ncurses takes an empty HOME as /.
      {"", "", "", "/.terminfo:" + system},
      // A directory named twice is searched once, at its first place.
      {"/usr/share/terminfo", nullptr, "/a:/usr/share/terminfo",
       "/usr/share/terminfo:/a:/etc/terminfo:/lib/terminfo"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Joined(TerminalDatabaseDirectories(c.terminfo, c.home, c.terminfoDirs), ':'),
              c.expected)
        << (c.terminfo ? c.terminfo : "-") << " " << (c.home ? c.home : "-") << " "
        << (c.terminfoDirs ? c.terminfoDirs : "-");
  }
}

TEST(TerminalDatabaseSearchTest, FirstSoundEntryInSearchOrderIsRead) {
  // `holders`: the directories that hold the entry, space-separated, each in the letter
  // layout unless a form follows its name: "#hex" (<hex of the first byte>/<name>, as on
  // file systems that ignore case), "#wide" (the format with 32-bit numbers) or "#broken"
  // (cut in half). An entry's tag is its directory, with "-hex" in the hex layout.
  const struct {
    const char* what;
    const char* holders;
    const char* terminfo;      // a directory; nullptr: unset
    bool home;                 // HOME is "home"; false: unset
    const char* terminfoDirs;  // directories, an empty element as it is; nullptr: unset
    const char* reads;         // the tag of the entry read; nullptr: none
    const char* term = kProbe;
  } kCases[] = {
      {"TERMINFO first", "terminfo home/.terminfo one", "terminfo", true, "one", "terminfo"},
      {"then ~/.terminfo, TERMINFO lacking the entry", "home/.terminfo one", "terminfo", true,
       "one", "home/.terminfo"},
      {"~/.terminfo only where HOME is set", "home/.terminfo", nullptr, false, nullptr, nullptr},
      {"then TERMINFO_DIRS, in its order", "one two", nullptr, true, "two:one", "two"},
      {"past an empty element of TERMINFO_DIRS", "two", nullptr, true, "one::two", "two"},
      {"TERMINFO_DIRS before the system's directories", "one", nullptr, true, "one", "one",
       "xterm"},
      {"the hex layout", "one#hex", "one", true, nullptr, "one-hex"},
      {"the letter layout before the hex layout", "one#hex one", "one", true, nullptr, "one"},
      {"an entry with 32-bit numbers", "one#wide", "one", true, nullptr, "one"},
      {"a broken entry gives way to the next directory's", "terminfo#broken one", "terminfo", true,
       "one", "one"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Scratch scratch;
    const std::string term = c.term;
    for (const std::string& holder : Split(c.holders, ' ')) {
      const std::vector<std::string> directoryAndForm = Split(holder, '#');
      const std::string& directory = directoryAndForm[0];
      const std::string form = directoryAndForm.size() > 1 ? directoryAndForm[1] : "";
      std::string bytes =
          scratch.Compiled(term, directory + (form == "hex" ? "-hex" : ""), form == "wide");
      if (form == "wide") {
        ASSERT_EQ(bytes.substr(0, 2), "\x1e\x02") << "tic wrote no entry with 32-bit numbers";
      }
      if (form == "broken") bytes.resize(bytes.size() / 2);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
      const std::string leaf = form == "hex" ? hex : term.substr(0, 1);
      scratch.Plant(directory + "/" + leaf + "/" + term, bytes);
    }
    std::vector<std::string> dirs;
    if (c.terminfoDirs) {
      for (const std::string& dir : Split(c.terminfoDirs, ':')) {
        dirs.push_back(dir.empty() ? "" : scratch / dir);
      }
    }
    const std::string terminfo = c.terminfo ? scratch / c.terminfo : "", home = scratch / "home";
    const std::string terminfoDirs = Joined(dirs, ':');
    const DatabaseVariables variables(c.terminfo ? terminfo.c_str() : nullptr,
                                      c.home ? home.c_str() : nullptr,
                                      c.terminfoDirs ? terminfoDirs.c_str() : nullptr);
    const CapabilityLookup lookup = ReadTerminalEntry(term.c_str());
    if (c.reads == nullptr) {
      EXPECT_FALSE(lookup);
      continue;
    }
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup("kcuu1"), Up(c.reads));
    EXPECT_EQ(lookup("kHOM5"), CtrlHome(c.reads));
    EXPECT_EQ(lookup("kEND5"), CtrlEnd(c.reads));
  }
}

// The signed little-endian short at `at`, and the same written.
int ShortAt(const std::string& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                   static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}
void SetShort(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

// Where the sections of a compiled entry begin, by its header and its extended header.
struct Layout {
  explicit Layout(const std::string& bytes) {
    const std::size_t numberSize = ShortAt(bytes, 0) == 01036 ? 4 : 2;
    std::size_t at = 12 + ShortAt(bytes, 2) + ShortAt(bytes, 4);
    at += at % 2 + ShortAt(bytes, 6) * numberSize;
    offsets = at;
    table = offsets + 2 * ShortAt(bytes, 8);
    tableSize = ShortAt(bytes, 10);
    extended = table + tableSize + (table + tableSize) % 2;
    const int booleans = ShortAt(bytes, extended), numbers = ShortAt(bytes, extended + 2);
    const int strings = ShortAt(bytes, extended + 4);
    at = extended + 10 + booleans;
    extendedOffsets = at + at % 2 + numbers * numberSize;
    extendedNameOffsets = extendedOffsets + 2 * strings;
    extendedTable = extendedNameOffsets + 2 * (booleans + numbers + strings);
    extendedTableSize = ShortAt(bytes, extended + 8);
  }
  std::size_t offsets, table, tableSize;  // of the standard strings
  std::size_t extended;                   // the extended header
  std::size_t extendedOffsets, extendedNameOffsets, extendedTable, extendedTableSize;
};

constexpr std::size_t kUpOrdinal = 87;  // kcuu1's place among the standard strings

// A broken entry is no entry: the editor reads nothing from it (and would search on). Only
// an entry cut where its extended section begins is still whole, without that section.
TEST(TerminalDatabaseSearchTest, BrokenEntryReadsAsNone) {
  const struct {
    const char* fault;
    std::function<void(std::string&, const Layout&)> damage;
    bool standardStringsRead = false;
    bool wide = false;
  } kCases[] = {
      {"cut inside the header", [](std::string& b, const Layout&) { b.resize(11); }},
      {"cut inside the names", [](std::string& b, const Layout&) { b.resize(14); }},
      {"cut inside the string table",
       [](std::string& b, const Layout& l) { b.resize(l.table + l.tableSize - 1); }},
      {"cut inside the extended section", [](std::string& b, const Layout&) { b.pop_back(); }},
      {"cut where the extended section begins",
       [](std::string& b, const Layout& l) { b.resize(l.extended); }, true},
      {"a magic number of neither format",
       [](std::string& b, const Layout&) { SetShort(b, 0, 0433); }},
      {"longer than the 16-bit format allows",
       [](std::string& b, const Layout&) { b.resize(4097, '\0'); }},
      {"longer than the 32-bit format allows",
       [](std::string& b, const Layout&) { b.resize(32769, '\0'); }, false, true},
      {"a count below zero", [](std::string& b, const Layout&) { SetShort(b, 2, -1); }},
      {"a string offset past its table",
       [](std::string& b, const Layout& l) {
         SetShort(b, l.offsets + 2 * kUpOrdinal, static_cast<int>(l.tableSize) + 10);
       }},
      {"a string offset at its table's end",
       [](std::string& b, const Layout& l) {
         SetShort(b, l.offsets + 2 * kUpOrdinal, static_cast<int>(l.tableSize));
       }},
      {"an offset past its table for a string the editor does not read",
       [](std::string& b, const Layout& l) {
         SetShort(b, l.offsets, static_cast<int>(l.tableSize) + 10);
       }},
      {"a string without its NUL",
       [](std::string& b, const Layout& l) { b[l.table + l.tableSize - 1] = 'x'; }},
      {"an extended count below zero",
       [](std::string& b, const Layout& l) { SetShort(b, l.extended + 4, -3); }},
      {"an extended string offset past its table",
       [](std::string& b, const Layout& l) {
         SetShort(b, l.extendedOffsets, static_cast<int>(l.extendedTableSize) + 1);
       }},
      {"an extended name offset past its table",
       [](std::string& b, const Layout& l) {
         SetShort(b, l.extendedNameOffsets, static_cast<int>(l.extendedTableSize));
       }},
      {"an extended name without its NUL",
       [](std::string& b, const Layout& l) { b[l.extendedTable + l.extendedTableSize - 1] = 'x'; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.fault);
    const Scratch scratch;
    std::string bytes = scratch.Compiled(kProbe, "sound", c.wide);
    ASSERT_EQ(Layout(bytes).extendedTable + Layout(bytes).extendedTableSize, bytes.size());
    c.damage(bytes, Layout(bytes));
    scratch.Plant(std::string("terminfo/d/") + kProbe, bytes);
    const std::string terminfo = scratch / "terminfo", home = scratch / "home";
    const DatabaseVariables variables(terminfo.c_str(), home.c_str(), nullptr);
    const CapabilityLookup lookup = ReadTerminalEntry(kProbe);
    if (!c.standardStringsRead) {
      EXPECT_FALSE(lookup);
      continue;
    }
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup("kcuu1"), Up("sound"));
    EXPECT_EQ(lookup("kHOM5"), std::nullopt);
  }
}

// A TERM that could name a file outside the database is not looked up, though a sound entry
// waits where it leads; nor is one with ncurses' list separator, which ncurses refuses too.
TEST(TerminalDatabaseSearchTest, UnsafeTermIsNotLookedUp) {
  const struct {
    const char* term;
    const char* path;  // where the entry is planted, from TERMINFO; nullptr: nowhere
    bool read;
  } kCases[] = {
      {"dezaridu-probe", "d/dezaridu-probe", true},  // the sound name, to show the entry is read
      {"../dezaridu-probe", "../dezaridu-probe", false},
      {"d/dezaridu-probe", "d/d/dezaridu-probe", false},
      {"dezaridu:probe", "d/dezaridu:probe", false},
      {"", nullptr, false},
      {".", nullptr, false},
      {"..", nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    const Scratch scratch;
    if (c.path) scratch.Plant(std::string("terminfo/") + c.path, scratch.Compiled(kProbe, "x"));
    const std::string terminfo = scratch / "terminfo", home = scratch / "home";
    const DatabaseVariables variables(terminfo.c_str(), home.c_str(), nullptr);
    EXPECT_EQ(static_cast<bool>(ReadTerminalEntry(c.term)), c.read);
  }
}

}  // namespace
}  // namespace dezaridu
