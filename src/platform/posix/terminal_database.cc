// Finds the compiled entry that TERM names in the terminal database, where ncurses looks
// for it, and reads it with plain open and read: no curses library, no stdio.
#include "platform/posix/terminal_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <sys/auxv.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "console/terminal_entry.h"
#include "platform/posix/describe_fd.h"

namespace dezaridu {
namespace {

// Debian's ncurses: its list of directories, and the one an empty element of TERMINFO_DIRS
// stands for.
constexpr const char* kSystemDirectories = "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
constexpr const char* kSystemDirectory = "/etc/terminfo";

// A name that could lead out of the database's directories is not looked up; nor is one
// with ncurses' list separator, which ncurses refuses too.
bool IsSafeName(std::string_view term) {
  return !term.empty() && term != "." && term != ".." &&
         term.find_first_of("/:") == std::string_view::npos;
}

// The bytes of the regular file at `path`; nullopt where there is none, it cannot be read,
// or it is larger than any entry. A FIFO or a device in its place is not waited on.
std::optional<std::string> ReadEntryFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  if (DescribeFd(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
      static_cast<std::uint64_t>(info.st_size) <= kLargestTerminalEntry) {
    std::string buffer(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    bool failed = false;
    while (got < buffer.size()) {
      const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      failed = n < 0;
      // 0: the file was cut short since fstat; the parser judges what is there.
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (!failed) {
      buffer.resize(got);
      bytes = std::move(buffer);
    }
  }
  close(fd);
  return bytes;
}

// The entry `term` in `directory`: under its first letter, or under the two hex digits of
// its first byte as on file systems that ignore case.
std::optional<EntryStrings> ReadFromDirectory(const std::string& directory, std::string_view term) {
  constexpr char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  for (const std::string& leaf :
       {std::string(1, term[0]), std::string{kHex[first >> 4], kHex[first & 0xF]}}) {
    const std::string path = directory + "/" + leaf + "/" + std::string(term);
    if (const std::optional<std::string> bytes = ReadEntryFile(path)) {
      if (std::optional<EntryStrings> strings = ParseTerminalEntry(*bytes)) return strings;
    }
  }
  return std::nullopt;
}

// The environment, unless the program runs with privileges its caller lacks: then ncurses
// ignores TERMINFO and the rest, and so does the editor.
const char* TrustedVariable(const char* name) {
#ifdef __GLIBC__
  // The kernel's own word on it (AT_SECURE), which also covers file capabilities. This is
  // secure_getenv's test; that function itself lies in the C library apart from all else
  // the editor calls, and paging it in cost some starts 64 KiB more resident memory.
  const bool privileged = getauxval(AT_SECURE) != 0;
#else
  const bool privileged = getuid() != geteuid() || getgid() != getegid();
#endif
  return privileged ? nullptr : std::getenv(name);
}

}  // namespace

std::vector<std::string> TerminalDatabaseDirectories(const char* terminfo, const char* home,
                                                     const char* terminfoDirs) {
  // ncurses joins all of them into one colon-separated list and splits it again, so an
  // empty element anywhere (TERMINFO_DIRS that begins or ends with a colon) stands for the
  // system directory, and a directory named twice is searched once.
  std::string list;
  const std::string homeDirectory = home ? std::string(home) + "/.terminfo" : std::string();
  for (const char* value :
       {terminfo, home ? homeDirectory.c_str() : nullptr, terminfoDirs, kSystemDirectories}) {
    if (value == nullptr || *value == '\0') continue;
    if (!list.empty()) list += ':';
    list += value;
  }
  std::vector<std::string> directories;
  std::string_view rest = list;
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string directory(rest.substr(0, colon));
    if (directory.empty()) directory = kSystemDirectory;
    if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
      directories.push_back(std::move(directory));
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return directories;
}

CapabilityLookup ReadTerminalEntry(const char* term) {
  if (term == nullptr || !IsSafeName(term)) return {};
  for (const std::string& directory :
       TerminalDatabaseDirectories(TrustedVariable("TERMINFO"), TrustedVariable("HOME"),
                                   TrustedVariable("TERMINFO_DIRS"))) {
    std::optional<EntryStrings> found = ReadFromDirectory(directory, term);
    if (!found) continue;
    auto strings = std::make_shared<const EntryStrings>(std::move(*found));
    return [strings](const char* name) -> std::optional<std::string> {
      const auto value = strings->find(std::string_view(name));
      if (value == strings->end()) return std::nullopt;
      return value->second;
    };
  }
  return {};
}

}  // namespace dezaridu
