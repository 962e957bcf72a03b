// The safe save. Writing over the old file, as the game's own tools do, loses the sysop's
// settings when the disk fills or the machine stops half-way; a new file renamed over the
// old one leaves either the old content or the new, never a mix. A crash can at most leave
// a stray hidden ".NAME.xxxxxx" beside the file.
//
// Where the file cannot be replaced (more names, a directory closed to new files, an owner,
// group or extended attribute the new file could not get), it is written in place, in an
// order that never leaves it empty or cut inside a line: room reserved first, the new bytes
// written over the old from the start, flushed, and only then the old tail cut away. A
// failure on the way puts the old bytes back.
#include "settings/save_file.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/interrupted.h"

namespace dezaridu {
namespace {

// Every call of the save is made again when a signal interrupts it: a save that has begun
// is let finish.
template <typename Call>
std::error_code Retry(Call call) {
  return RetryInterrupted(OnInterrupt::Retry, call);
}

// The directory that holds the file, open for the calls relative to it.
class Directory {
 public:
  explicit Directory(FileSystem& fs) : fs_(fs) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (handle.IsOpen()) fs_.Close(handle);
  }

  FileHandle handle;
  // False when the directory may be searched but not read: then it cannot be flushed.
  bool flushable = true;

 private:
  FileSystem& fs_;
};

void OpenDirectory(FileSystem& fs, const std::string& path, Directory& out, FileRole role) {
  const std::string name = path.empty() ? "." : path;
  std::error_code error = Retry([&] { return fs.Open(name, {.directory = true}, &out.handle); });
  if (!error) return;
  if (error == std::errc::permission_denied) {
    // Names in it can still be made and replaced through a handle that only finds it.
    error =
        Retry([&] { return fs.Open(name, {.directory = true, .searchOnly = true}, &out.handle); });
    out.flushable = false;
    if (!error) return;
  }
  FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceSaveDirectoryOpen));
}

// The new file beside the old one: removed again unless it took the old one's place.
class NewFile {
 public:
  NewFile(FileSystem& fs, FileHandle directory) : fs_(fs), directory_(directory) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    file.Close();
    if (!name.empty()) Retry([&] { return fs_.UnlinkAt(directory_, name); });
  }

  OpenFile file;
  std::string name;  // within the directory

 private:
  FileSystem& fs_;
  FileHandle directory_;
};

std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t seed;
  try {
    std::random_device device;
    seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // The address of a local differs from run to run where the host places stacks at random.
    const int local = 0;
    seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local));
  }
  std::mt19937_64 generator(seed);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// Creates the new file; false when the directory takes no new file (then in place).
bool CreateNewFile(FileSystem& fs, FileHandle directory, const std::string& base, NewFile& out,
                   FileRole role) {
  // Hidden, and named after the file so that a stray one explains itself; cut so that the
  // name stays within the host's limit for one component.
  const std::string stem = "." + base.substr(0, 200) + ".";
  const OpenOptions create{.access = Access::Write, .creation = Creation::New, .permissions = 0600};
  std::error_code error;
  for (int attempt = 0; attempt < 100 && (attempt == 0 || IsExistingFile(error)); ++attempt) {
    std::string name = stem + RandomSuffix();
    FileHandle file;
    error = Retry([&] { return fs.OpenAt(directory, name, create, &file); });
    if (!error) {
      out.file = OpenFile(fs, file);
      out.name = std::move(name);
      return true;
    }
  }
  if (IsAccessRefusal(error)) return false;
  FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceSaveTempCreate));
}

// Writes all of `content` through `write(data, size, &put)`, each call made again when a
// signal interrupts it: no_space_on_device when the disk took nothing more without saying why.
template <typename Write>
std::error_code WriteAllOf(std::string_view content, Write write) {
  while (!content.empty()) {
    std::size_t put = 0;
    if (const std::error_code error = Retry([&] { return write(content, &put); })) return error;
    if (put == 0) return std::make_error_code(std::errc::no_space_on_device);
    content.remove_prefix(put);
  }
  return {};
}

// Writes all of `content` from the handle's position.
std::error_code WriteContent(FileSystem& fs, FileHandle file, std::string_view content) {
  return WriteAllOf(content, [&](std::string_view rest, std::size_t* put) {
    return fs.Write(file, rest.data(), rest.size(), put);
  });
}

// Writes all of `content` at offset 0.
std::error_code WriteContentAtStart(FileSystem& fs, FileHandle file, std::string_view content) {
  std::uint64_t offset = 0;
  return WriteAllOf(content, [&](std::string_view rest, std::size_t* put) {
    const std::error_code error = fs.WriteAt(file, rest.data(), rest.size(), offset, put);
    if (!error) offset += *put;
    return error;
  });
}

// Flushes `file`. A file system that cannot flush (invalid_argument) has nothing to flush.
std::error_code Flush(FileSystem& fs, FileHandle file) {
  const std::error_code error = Retry([&] { return fs.Sync(file); });
  if (error == std::errc::invalid_argument) return {};
  return error;
}

// Gives the new file the old one's owner, group and extended attributes; false where one
// of them cannot be carried over (then the old file is written in place instead, so that
// nothing about it changes but its content).
bool CarryOverOwnerAndAttributes(FileSystem& fs, FileHandle from, FileHandle to,
                                 const FileInfo& info, FileRole role) {
  FileInfo made;
  if (const std::error_code error = Retry([&] { return fs.StatOpen(to, &made); })) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveTempOwner));
  }
  if ((made.owner != info.owner || made.group != info.group) &&
      Retry([&] { return fs.SetOwner(to, info.owner, info.group); })) {
    return false;
  }
  std::vector<std::string> names;
  if (const std::error_code error = Retry([&] { return fs.ListAttributes(from, &names); })) {
    // A file system without extended attributes has none to lose.
    return error == std::errc::not_supported;
  }
  std::string value;
  for (const std::string& name : names) {
    if (const std::error_code error = Retry([&] { return fs.GetAttribute(from, name, &value); })) {
      if (error == std::errc::no_message_available) continue;  // removed meanwhile (ENODATA)
      return false;
    }
    if (Retry([&] { return fs.SetAttribute(to, name, value); })) return false;
  }
  // The new file may have come with attributes of its own, such as an access list taken
  // from the directory's default one: the old file had none of them, so they would change it.
  std::vector<std::string> ownNames;
  if (Retry([&] { return fs.ListAttributes(to, &ownNames); })) return false;
  for (const std::string& name : ownNames) {
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
  }
  return true;
}

// The replacement; false, with nothing changed, when it cannot be made here.
bool ReplaceFile(FileSystem& fs, OpenFile& file, const FileInfo& info, const std::string& target,
                 std::string_view content, FileRole role) {
  const PathParts parts = fs.NameRules().SplitPath(target);
  Directory directory(fs);
  OpenDirectory(fs, parts.directory, directory, role);
  NewFile replacement(fs, directory.handle);
  if (!CreateNewFile(fs, directory.handle, parts.base, replacement, role)) return false;
  const FileHandle made = replacement.file.handle();
  if (const std::error_code error = WriteContent(fs, made, content)) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveWrite));
  }
  // After the writing, which would clear set-id bits and file capabilities again; the owner
  // before the mode, because a change of owner clears the set-id bits too.
  if (!CarryOverOwnerAndAttributes(fs, file.handle(), made, info, role)) return false;
  if (const std::error_code error =
          Retry([&] { return fs.SetPermissions(made, info.permissions); })) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveTempMode));
  }
  if (const std::error_code error = Flush(fs, made)) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveFlush));
  }
  if (const std::error_code error = replacement.file.Close()) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveClose));
  }
  // Where an open file cannot be replaced, the old one is closed first; nothing was written
  // through it, so its close can lose nothing.
  if (!fs.ReplacesOpenFiles()) file.Close();
  if (const std::error_code error =
          Retry([&] { return fs.RenameAt(directory.handle, replacement.name, parts.base); })) {
    // A file mounted on its own (EBUSY), or a sticky directory that lets us write the file
    // but not replace it: it can still be written in place.
    if (error == std::errc::cross_device_link || IsAccessRefusal(error)) return false;
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveRename));
  }
  replacement.name.clear();
  // The old file is no longer named; nothing was written through this handle, so its
  // close can lose nothing.
  file.Close();
  if (directory.flushable) {
    if (const std::error_code error = Flush(fs, directory.handle)) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceSaveDirectoryFlush));
    }
  }
  return true;
}

// The old bytes that the first `length` new bytes cover, to put back when the save fails.
// False when the file cannot be read through this handle (a file we may write but not
// read): then there is nothing to put back.
bool ReadOldBytes(FileSystem& fs, FileHandle file, std::size_t length, std::string& old,
                  FileRole role) {
  old.resize(length);
  std::size_t done = 0;
  while (done < length) {
    std::size_t got = 0;
    if (const std::error_code error =
            Retry([&] { return fs.ReadAt(file, old.data() + done, length - done, done, &got); })) {
      if (error == std::errc::bad_file_descriptor) return false;
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceRead));
    }
    if (got == 0) break;  // it shrank since we looked
    done += got;
  }
  old.resize(done);
  return true;
}

// Puts the old bytes back over what the failed save wrote, and the old length. Errors are
// ignored: the failure being reported is the one that made this necessary.
void PutOldBytesBack(FileSystem& fs, FileHandle file, const std::string& old,
                     std::uint64_t oldLength, std::uint64_t newLength) {
  WriteContentAtStart(fs, file, old);
  if (newLength > oldLength) Retry([&] { return fs.Truncate(file, oldLength); });
  Flush(fs, file);
}

void WriteInPlace(FileSystem& fs, OpenFile& file, std::string_view content, FileRole role) {
  const FileHandle handle = file.handle();
  FileInfo info;
  if (const std::error_code error = Retry([&] { return fs.StatOpen(handle, &info); })) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceRead));
  }
  const std::uint64_t oldLength = info.size;
  const std::uint64_t newLength = content.size();
  std::string old;
  const bool canPutBack =
      ReadOldBytes(fs, handle, static_cast<std::size_t>(std::min(oldLength, newLength)), old, role);
  const auto fail = [&](std::error_code error, FailingPlace place) {
    if (canPutBack) PutOldBytesBack(fs, handle, old, oldLength, newLength);
    FailFileStep(FileStep::Transfer, error, place);
  };

  // Room for the new bytes before any byte changes, so that a full disk fails here. A file
  // system that cannot reserve room says so: then the write finds out.
  if (const std::error_code error = Retry([&] { return fs.Reserve(handle, newLength); })) {
    if (error != std::errc::operation_not_supported && error != std::errc::invalid_argument &&
        error != std::errc::function_not_supported) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceReserve));
    }
  }
  if (const std::error_code error = WriteContentAtStart(fs, handle, content)) {
    fail(error, On(role, kPlaceInPlaceWrite));
  }
  if (const std::error_code error = Flush(fs, handle)) fail(error, On(role, kPlaceInPlaceFlush));
  // Until here the file holds the new lines followed by the old file's tail, if it was
  // longer: the game reads only its first lines, which are the new ones.
  if (newLength < oldLength) {
    if (const std::error_code error = Retry([&] { return fs.Truncate(handle, newLength); })) {
      fail(error, On(role, kPlaceInPlaceTruncate));
    }
    // The old tail is gone and cannot be put back; the file holds the new content.
    if (const std::error_code error = Flush(fs, handle)) {
      FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceCutFlush));
    }
  }
  if (const std::error_code error = file.Close()) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceClose));
  }
}

// A character or block device takes the bytes as they come; it has no old content.
void WriteToDevice(FileSystem& fs, OpenFile& file, std::string_view content, FileRole role) {
  if (const std::error_code error = WriteContent(fs, file.handle(), content)) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceWrite));
  }
  if (const std::error_code error = file.Close()) {
    FailFileStep(FileStep::Transfer, error, On(role, kPlaceInPlaceClose));
  }
}

}  // namespace

void StoreFileContent(FileSystem& fs, OpenFile& file, const FileInfo& info,
                      const std::string& target, std::string_view content, FileRole role) {
  if (info.kind != FileKind::Regular) {
    WriteToDevice(fs, file, content, role);
    return;
  }
  // Replacing a file with other names would split it from them.
  if (info.links > 1 || !ReplaceFile(fs, file, info, target, content, role)) {
    // A replace refused after the old file was closed for it: open it again to write it.
    if (!file.handle().IsOpen()) {
      FileHandle handle;
      if (const std::error_code error = OpenExistingForWriting(fs, target, &handle)) {
        FailFileStep(FileStep::OpenWrite, error, On(role, kPlaceWriteOpen));
      }
      file = OpenFile(fs, handle);
    }
    WriteInPlace(fs, file, content, role);
  }
}

std::error_code OpenExistingForWriting(FileSystem& fs, const std::string& path, FileHandle* file) {
  const std::error_code error =
      Retry([&] { return fs.Open(path, {.access = Access::ReadWrite}, file); });
  if (!error || !IsAccessRefusal(error)) return error;
  return Retry([&] { return fs.Open(path, {.access = Access::Write}, file); });
}

}  // namespace dezaridu
