// Reads arbitrary bytes as a settings file, line after line, until "Input past end of file",
// and holds every line against a byte-by-byte reading of the same rules.
//
// Input: one byte of options, then the file's bytes. The options choose how many bytes each
// read of the file system hands over (so that CR and LF, NUL and Ctrl-Z fall on every kind
// of buffer boundary), how often the bytes are repeated (so that a line can outgrow the
// reader's buffer), and what length the file claims to have when it is opened.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/memory_file_system.h"
#include "settings/failing_places.h"
#include "settings/file_system.h"
#include "settings/text_file.h"
#include "support/fatal_error.h"

namespace dezaridu {
namespace {

constexpr char kNul = 0;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;
constexpr char kFileName[] = "MG.TXT";

// Bytes handed over per read; 0 is as many as asked for.
constexpr size_t kReadSizes[] = {0, 1, 2, 3, 5, 13, 4096, 65535};
constexpr size_t kRepeats[] = {1, 2, 17, 300};
enum class LengthClaim { Exact, NotRegular, Shorter, Longer };
constexpr LengthClaim kLengthClaims[] = {LengthClaim::Exact, LengthClaim::NotRegular,
                                         LengthClaim::Shorter, LengthClaim::Longer};

// The lines of `file` as the game reads them, one byte at a time.
std::vector<std::string> ExpectedLines(std::string_view file) {
  file = file.substr(0, file.find(kCtrlZ));  // nothing behind a Ctrl-Z exists
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < file.size()) {
    std::string line;
    bool afterLf = false;
    while (at < file.size()) {
      const char c = file[at++];
      if (c == kNul) continue;
      if (c == kCr && !afterLf) {
        if (at < file.size() && file[at] == kLf) ++at;
        break;
      }
      line += c;
      afterLf = c == kLf;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

// The byte rules every line keeps whatever the file held.
void CheckLineRules(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    Check(line[i] != kNul && line[i] != kCtrlZ);
    // A CR stays in a line only right after an LF; every other CR ends the line.
    if (line[i] == kCr) Check(i > 0 && line[i - 1] == kLf);
  }
}

// True when `read` ends the file as it should: "Input past end of file" at its own place.
template <typename Read>
bool EndsPastEndOfFile(Read read) {
  try {
    read();
  } catch (const FatalErrorRaised& raised) {
    return raised.number == kInputPastEndOfFile && raised.place == kPlaceReadPastEnd;
  }
  return false;
}

}  // namespace
}  // namespace dezaridu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dezaridu;
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file;
  for (size_t i = 0; i < kRepeats[(options >> 3) & 3]; ++i) file += bytes;

  const std::vector<std::string> expected = ExpectedLines(file);
  MemoryFileSystem fs;
  fs.Put(kFileName, file);
  fs.SetReadSize(kReadSizes[options & 7]);
  const auto length = static_cast<std::uint64_t>(file.size());
  switch (kLengthClaims[(options >> 5) & 3]) {
    case LengthClaim::Exact:
      break;
    case LengthClaim::NotRegular:
      fs.SetCharacterDevices(true);
      break;
    case LengthClaim::Shorter:
      fs.SetClaimedLength(length / 2);
      break;
    case LengthClaim::Longer:
      fs.SetClaimedLength(length * 2 + 100);
      break;
  }
  try {
    TextReader reader = TextReader::OpenForReading(kFileName, fs);
    for (const std::string& want : expected) {
      const std::string line = reader.ReadTextLine();
      CheckLineRules(line);
      Check(line == want);
    }
    // The file ends here, and stays ended however often it is asked again.
    Check(EndsPastEndOfFile([&] { reader.ReadTextLine(); }));
    Check(EndsPastEndOfFile([&] { reader.ReadTextLine(); }));
    reader.Close();
  } catch (const FatalErrorRaised&) {
    // The memory file system never fails, so no other fatal error has a cause.
    __builtin_trap();
  }
  Check(fs.OpenCount() == 0);
  return 0;
}
