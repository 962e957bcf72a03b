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
constexpr int kDescriptor = 3;

// Bytes handed over per read; 0 is as many as asked for.
constexpr size_t kReadSizes[] = {0, 1, 2, 3, 5, 13, 4096, 65535};
constexpr size_t kRepeats[] = {1, 2, 17, 300};
enum class LengthClaim { Exact, NotRegular, Shorter, Longer };
constexpr LengthClaim kLengthClaims[] = {LengthClaim::Exact, LengthClaim::NotRegular,
                                         LengthClaim::Shorter, LengthClaim::Longer};

// One file held in memory, in the current directory, and nothing else.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem(std::string content, size_t readSize, LengthClaim claim)
      : content_(std::move(content)), readSize_(readSize), claim_(claim) {}

  int Open(const std::string& path, int flags, mode_t) override {
    if (path != kFileName || (flags & O_ACCMODE) != O_RDONLY || open_) return Fail(ENOENT);
    open_ = true;
    offset_ = 0;
    return kDescriptor;
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    if (fd != kDescriptor || !open_) return Fail(EBADF);
    size_t n = std::min(size, content_.size() - offset_);
    if (readSize_ != 0) n = std::min(n, readSize_);
    std::memcpy(buffer, content_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }
  int Close(int fd) override {
    if (fd != kDescriptor || !open_) return Fail(EBADF);
    open_ = false;
    return 0;
  }
  int Fstat(int fd, struct stat* info) override {
    if (fd != kDescriptor || !open_) return Fail(EBADF);
    return Describe(info);
  }
  int Stat(const std::string& path, struct stat* info) override {
    if (path != ".") return Lstat(path, info);
    *info = {};
    info->st_mode = S_IFDIR | 0755;
    info->st_nlink = 2;
    return 0;
  }
  int Lstat(const std::string& path, struct stat* info) override {
    return path == kFileName ? Describe(info) : Fail(ENOENT);
  }
  int ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    if (!path.empty()) return Fail(ENOENT);
    *names = {kFileName};
    return 0;
  }

  // Reading never writes, renames or changes anything.
  ssize_t Write(int, const void*, size_t) override { return Fail(EBADF); }
  int Fsync(int) override { return Fail(EBADF); }
  int Ftruncate(int, off_t) override { return Fail(EBADF); }
  int ReadLink(const std::string&, std::string*) override { return Fail(EINVAL); }
  int Fchmod(int, mode_t) override { return Fail(EPERM); }
  int Fchown(int, uid_t, gid_t) override { return Fail(EPERM); }
  int OpenAt(int, const std::string&, int, mode_t) override { return Fail(ENOENT); }
  ssize_t Pread(int, void*, size_t, off_t) override { return Fail(EBADF); }
  ssize_t Pwrite(int, const void*, size_t, off_t) override { return Fail(EBADF); }
  int Fallocate(int, off_t) override { return Fail(EBADF); }
  int ClearNonBlocking(int fd) override { return fd == kDescriptor && open_ ? 0 : Fail(EBADF); }
  int RenameAt(int, const std::string&, const std::string&) override { return Fail(EPERM); }
  int UnlinkAt(int, const std::string&) override { return Fail(EPERM); }
  int ListAttributes(int, std::vector<std::string>*) override { return Fail(ENOTSUP); }
  int GetAttribute(int, const std::string&, std::string*) override { return Fail(ENOTSUP); }
  int SetAttribute(int, const std::string&, const std::string&) override { return Fail(ENOTSUP); }

  bool open() const { return open_; }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }

  int Describe(struct stat* info) const {
    *info = {};
    info->st_nlink = 1;
    info->st_mode = (claim_ == LengthClaim::NotRegular ? S_IFCHR : S_IFREG) | 0644;
    off_t length = static_cast<off_t>(content_.size());
    if (claim_ == LengthClaim::Shorter) length /= 2;
    if (claim_ == LengthClaim::Longer) length = length * 2 + 100;
    info->st_size = claim_ == LengthClaim::NotRegular ? 0 : length;
    return 0;
  }

  std::string content_;
  size_t readSize_;
  LengthClaim claim_;
  bool open_ = false;
  size_t offset_ = 0;
};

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
  MemoryFileSystem fs(file, kReadSizes[options & 7], kLengthClaims[(options >> 5) & 3]);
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
  Check(!fs.open());
  return 0;
}
