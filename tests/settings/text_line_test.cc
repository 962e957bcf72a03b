// ReadTextLine and WriteTextLine byte by byte.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/file_system.h"
#include "settings/text_file.h"

// The address sanitizer reserves address space of its own and aborts instead of throwing.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
// Clang reports the sanitizer only through __has_feature.
#define UNDER_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
// A compiler with neither macro counts as not sanitizing.
#define UNDER_ADDRESS_SANITIZER 0
#endif

namespace dezaridu {
namespace {

using namespace std::string_literals;

// Reads every line the file gives, then one more: that one must fail past the end.
std::vector<std::string> ReadAllLines(const std::string& path, Outcome& last) {
  // Every case has fewer than 100 lines, so the loop is meant to end when ReadTextLine throws past
  // the end. RunCatching stores that throw in `last`, and the lines read before it stay in
  // `lines`.
  TextReader file = TextReader::OpenForReading(path, RealFileSystem());
  std::vector<std::string> lines;
  last = RunCatching([&] {
    for (int i = 0; i < 100; ++i) lines.push_back(file.ReadTextLine());
  });
  return lines;
}

TEST(ReadTextLine, FollowsTheGameByteRules) {
  // With 65 535 bytes before it, the CR is byte 65 536 and the next byte follows it, so a 64 KiB
  // read would end between them. The last two cases depend on this.
  const std::string longLine(64 * 1024 - 1, 'x');
  const struct {
    const char* rule;
    std::string bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"CR LF ends a line", "abc\r\ndef\r\n"s, {"abc", "def"}},
      {"CR alone ends a line", "abc\rdef\r"s, {"abc", "def"}},
      {"the end of the file ends the last line", "abc\r\ndef"s, {"abc", "def"}},
      {"only one LF after a CR is taken", "a\r\n\nb\r\n"s, {"a", "\nb"}},
      {"a byte after CR begins the next line", "a\r\r\nb"s, {"a", "", "b"}},
      {"LF is text", "a\nb\nc\r\n"s, {"a\nb\nc"}},
      {"lines in LF only are one line", "a\nb\n"s, {"a\nb\n"}},
      {"CR after LF is text", "a\n\rb\rc\r\n"s, {"a\n\rb", "c"}},
      {"CR after a run of LFs is text", "a\n\n\n\rb\r\n"s, {"a\n\n\n\rb"}},
      {"only the first CR after LF is text", "a\n\r\rb"s, {"a\n\r", "b"}},
      {"NUL is dropped", "\0a\0b\0\r\n\0\r\n"s, {"ab", ""}},
      {"NUL between LF and CR changes nothing", "a\n\0\rb\r\n"s, {"a\n\rb"}},
      {"Ctrl-Z ends the line and the file",
       "ab\x1a"
       "cd\r\nef\r\n"s,
       {"ab"}},
      {"CR before Ctrl-Z", "ab\r\x1a\r\n"s, {"ab"}},
      {"empty lines", "\r\n\r\n\r\n"s, {"", "", ""}},
      {"an empty file has no line", ""s, {}},
      {"Ctrl-Z first: no line",
       "\x1a"
       "abc\r\n"s,
       {}},
      {"bytes 128-255, tab and controls pass",
       "\t\x80\xb0\xff\x01\x1b\x7f\r\n"s,
       {"\t\x80\xb0\xff\x01\x1b\x7f"}},
      {"trailing blanks stay", "BBS   \r\n  \r\n"s, {"BBS   ", "  "}},
      {"CR LF split across reads", longLine + "\r\nnext"s, {longLine, "next"}},
      {"LF CR split across reads", longLine + "\n\rz\r"s, {longLine + "\n\rz"}},
  };
  // One directory serves every case; WriteBytes replaces "f" each time.
  ScratchDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    WriteBytes(dir / "f", c.bytes);
    Outcome last;
    EXPECT_EQ(ReadAllLines(dir / "f", last), c.lines);
    // Every case, the empty file and the Ctrl-Z ones included, must end with the past-end error at
    // the past-end place.
    EXPECT_EQ(last.number, kInputPastEndOfFile);
    EXPECT_EQ(last.place, kPlaceReadPastEnd);
  }
}

TEST(ReadTextLine, ReadsALineOfManyBuffersWhole) {
  ScratchDir dir;
  std::string line(3 * 1000 * 1000 + 7, 'q');
  // At i = 4099 the byte is 0x80 + 99 = 0xE3, so the marks stay within 0x80 to 0xE3. They are
  // never CR, LF, NUL or Ctrl-Z, which would cut or shorten the line.
  for (size_t i = 0; i < line.size(); i += 4099) line[i] = static_cast<char>(0x80 + i % 100);
  WriteBytes(dir / "f", line + "\r\nsecond\r\n");
  TextReader file = TextReader::OpenForReading(dir / "f", RealFileSystem());
  EXPECT_EQ(file.ReadTextLine(), line);
  EXPECT_EQ(file.ReadTextLine(), "second");
  file.Close();
}

#if !UNDER_ADDRESS_SANITIZER
// Caps the address space at what the process maps now, plus far less than the line below
// needs.
void LimitAddressSpace() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  // The first field of /proc/self/statm is the program's total size in pages.
  statm >> pages;
  // The cap leaves 32 MB of headroom, well below the 64 MB probe and the 96 MB line.
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 32 * 1000 * 1000;
  const rlimit cap = {limit, limit};
  // Exit 104 marks a cap that could not be set. Callers run this only in a forked child, so the
  // test process keeps its limits.
  if (setrlimit(RLIMIT_AS, &cap) != 0) _exit(104);
}

// False where the cap is taken but not enforced: qemu-user keeps an emulated program's
// address-space limit to itself (a cross build's tests), and the line would simply fit.
bool AddressSpaceLimitHolds() {
  // The child caps itself and tries to map 64 MB, exiting 0 when the map fails and 1 when it
  // succeeds. Only a clean exit 1 means the cap does not hold; any other ending counts as holding.
  const pid_t child = fork();
  if (child == 0) {
    LimitAddressSpace();
    void* block =
        mmap(nullptr, 64 * 1000 * 1000, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    _exit(block == MAP_FAILED ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return !(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}
#endif

TEST(ReadTextLine, LineTooLongForMemoryIsOutOfStringSpace) {
#if UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  if (!AddressSpaceLimitHolds()) GTEST_SKIP() << "no limit on the address space holds here";
  ScratchDir dir;
  constexpr size_t kLineBytes = 96 * 1000 * 1000;
  WriteBytes(dir / "f", std::string(kLineBytes, 'x') + "\r\n");
  // LimitAddressSpace runs as `prepare`, so only the child is capped, and the 96 MB read must fail
  // with out of string space at the read-line memory place.
  const Outcome outcome = RunInChild(LimitAddressSpace, [&] {
    TextReader file = TextReader::OpenForReading(dir / "f", RealFileSystem());
    file.ReadTextLine();
  });
  EXPECT_EQ(outcome.number, kOutOfStringSpace);
  EXPECT_EQ(outcome.place, kPlaceReadLineMemory);
#endif
}

TEST(WriteTextLine, WritesTheBytesUnchangedThenCrLf) {
  const struct {
    const char* rule;
    std::vector<std::string> texts;
    std::string bytes;
  } kCases[] = {
      {"plain lines", {"abc", "def"}, "abc\r\ndef\r\n"s},
      {"an empty text is CR LF alone", {""}, "\r\n"s},
      {"LF and LF CR inside stay", {"a\nb", "x\n\ry"}, "a\nb\r\nx\n\ry\r\n"s},
      {"NUL is written as a byte", {"a\0b"s}, "a\0b\r\n"s},
      {"high and control bytes, no Ctrl-Z added", {"\x80\xff\t\x1a"}, "\x80\xff\t\x1a\r\n"s},
      {"trailing blanks stay", {"NAME   "}, "NAME   \r\n"s},
      {"nothing for no lines", {}, ""s},
  };
  ScratchDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    // The longer old content checks that OpenForWriting empties the file, so the case with no
    // lines must leave zero bytes.
    WriteBytes(dir / "f", "old content that must go\r\n");
    TextWriter file = TextWriter::OpenForWriting(dir / "f", RealFileSystem());
    for (const std::string& text : c.texts) file.WriteTextLine(text);
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "f"), c.bytes);
  }
}

}  // namespace
}  // namespace dezaridu
