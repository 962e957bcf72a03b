// Reading lines: the byte rules the game's own reader follows, applied to a buffer of
// 64 KiB at a time so a line of any length costs one read per buffer, not one per byte.
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <utility>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/interrupted.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr char kNul = 0;
constexpr char kLf = 10;
constexpr char kCr = 13;
constexpr char kCtrlZ = 26;

// The first byte in [from, end) with a rule of its own (NUL, LF, CR, Ctrl-Z), or `end`;
// every other byte is text. memchr scans a long line many bytes at a time.
const char* NextByteWithARule(const char* from, const char* end) {
  const char* nearest = end;
  for (const char c : {kNul, kLf, kCr, kCtrlZ}) {
    if (const void* hit = std::memchr(from, c, static_cast<size_t>(nearest - from))) {
      nearest = static_cast<const char*>(hit);
    }
  }
  return nearest;
}

template <typename Call>
std::error_code EndRunWhenAsked(Call call) {
  return RetryInterrupted(OnInterrupt::EndRunWhenAsked, call);
}

}  // namespace

TextReader::TextReader(OpenFile file, std::uint64_t length, FileRole role)
    : file_(std::move(file)),
      length_(length),
      role_(role),
      // A file known to be short gets a buffer of its own size (and one byte to see its
      // end in the same read), not 64 KiB cleared for a few lines.
      buffer_(length > 0 && length < kBufferSize ? static_cast<std::size_t>(length) + 1
                                                 : kBufferSize) {}

TextReader TextReader::OpenForReading(const FileName& name, FileSystem& fs) {
  const FileRole role = name.role;
  const std::string path = ResolveFileName(name, FileStep::OpenRead, fs);
  // Never blocking, so that a FIFO is found out instead of waited on.
  FileHandle handle;
  if (const std::error_code error = EndRunWhenAsked([&] { return fs.Open(path, {}, &handle); })) {
    FailFileStep(FileStep::OpenRead, error, On(role, kPlaceReadOpen));
  }
  OpenFile file(fs, handle);
  FileInfo info;
  if (const std::error_code error = EndRunWhenAsked([&] { return fs.StatOpen(handle, &info); })) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceReadLength));
  }
  if (info.kind == FileKind::Directory) {
    FatalError(kPathFileAccessError, On(role, kPlaceReadDirectory));
  }
  if (!CanHoldLines(info)) FatalError(kDeviceUnavailable, On(role, kPlaceReadNotAFile));
  const bool regular = info.kind == FileKind::Regular;
  if (!regular) {
    if (const std::error_code error = EndRunWhenAsked([&] { return fs.SetBlocking(handle); })) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceReadLength));
    }
  }
  const std::uint64_t length = regular ? info.size : 0;
  return TextReader(std::move(file), length, role);
}

void TextReader::Refill() {
  std::size_t n = 0;
  if (const std::error_code error = EndRunWhenAsked(
          [&] { return file_.fs().Read(file_.handle(), buffer_.data(), buffer_.size(), &n); })) {
    FailFileStep(FileStep::Transfer, error, On(role_, kPlaceReadLine));
  }
  next_ = 0;
  end_ = n;
  consumed_ += static_cast<std::uint64_t>(n);
  if (n == 0) atEnd_ = true;
}

bool TextReader::HasByte() {
  if (!atEnd_ && next_ == end_) Refill();
  return !atEnd_;
}

void TextReader::ReserveForLongLine(std::string& line) const {
  // The line outgrew one buffer: make room for the rest of the file at once instead of
  // doubling (and copying) the text again and again. Pages never written cost nothing, and
  // without the room the line still grows the ordinary way.
  const std::uint64_t unread = length_ > consumed_ ? length_ - consumed_ : 0;
  const std::uint64_t wanted = line.size() + (end_ - next_) + unread;
  if (wanted <= line.capacity() || wanted > line.max_size()) return;
  try {
    line.reserve(static_cast<size_t>(wanted));
  } catch (const std::bad_alloc&) {
  }
}

std::string TextReader::ReadTextLine() {
  if (!HasByte() || buffer_[next_] == kCtrlZ) {
    atEnd_ = true;
    FatalError(kInputPastEndOfFile, On(role_, kPlaceReadPastEnd));
  }
  std::string line;
  bool reserved = false;
  bool afterLf = false;  // a CR right after one or more LFs is text, not a line end
  try {
    while (HasByte()) {
      const char* begin = buffer_.data() + next_;
      const char* end = buffer_.data() + end_;
      const char* plain = NextByteWithARule(begin, end);
      if (plain != begin) {
        line.append(begin, plain);
        next_ += static_cast<size_t>(plain - begin);
        afterLf = false;
        if (!reserved && line.size() >= kBufferSize) {
          ReserveForLongLine(line);
          reserved = true;
        }
        continue;
      }
      const char c = buffer_[next_];
      if (c == kCtrlZ) {
        // The end of the file as far as the game is concerned: nothing behind it is read.
        atEnd_ = true;
        break;
      }
      ++next_;
      if (c == kNul) continue;  // dropped without a trace, as if it were not there
      if (c == kLf) {
        line += kLf;
        afterLf = true;
        continue;
      }
      if (afterLf) {  // c is CR
        line += kCr;
        afterLf = false;
        continue;
      }
      if (HasByte() && buffer_[next_] == kLf) ++next_;
      break;
    }
  } catch (const std::bad_alloc&) {
    FatalError(kOutOfStringSpace, On(role_, kPlaceReadLineMemory));
  } catch (const std::length_error&) {
    FatalError(kOutOfStringSpace, On(role_, kPlaceReadLineMemory));
  }
  return line;
}

void TextReader::Close() {
  if (const std::error_code error = file_.Close()) {
    FailFileStep(FileStep::Transfer, error, On(role_, kPlaceReadClose));
  }
}

}  // namespace dezaridu
