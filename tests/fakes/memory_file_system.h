// A file system held in memory: one directory (the current one) of ordinary files, with
// handles, as the settings files see the host's. Shared by the unit tests, the fuzzers and
// the whole-run tests, so that none of them touches a disk. Its errors are std::errc's.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/file_system.h"
#ifdef _WIN32
#include "platform/windows/file_names.h"
#else
#include "platform/posix/file_names.h"
#endif

namespace dezaridu {

// A FileSystem whose single directory is a map from name to node. Handles are integers kept in
// open_, each holding its node by shared pointer, so a file renamed, replaced or unlinked while
// open can still be read and written through that handle. The test settings change only what reads
// and descriptions report.
class MemoryFileSystem : public FileSystem {
 public:
  // The file `name` of the current directory holds `content`.
  void Put(const std::string& name, std::string content, std::uint32_t permissions = 0644) {
    // A fresh node is made even when the name exists, so handles already open on the old file keep
    // seeing the old content.
    auto node = std::make_shared<Node>();
    node->content = std::move(content);
    node->permissions = permissions;
    files_[name] = std::move(node);
  }
  // What the file `name` holds; nullopt when there is none.
  std::optional<std::string> Get(const std::string& name) const {
    const auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return it->second->content;
  }
  // The names in the directory, in byte order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : files_) names.push_back(entry.first);
    return names;
  }
  // How many handles are open.
  std::size_t OpenCount() const { return open_.size(); }

  // Every read hands over at most `bytes` (0: as many as asked for).
  void SetReadSize(std::size_t bytes) { readSize_ = bytes; }
  // Files describe themselves as character devices of no length.
  void SetCharacterDevices(bool devices) { devices_ = devices; }
  // Files claim this length instead of their own (a file that changes while it is read).
  void SetClaimedLength(std::optional<std::uint64_t> length) { claimedLength_ = length; }
  // From the `nth` description of an open file on (0: the first), files describe themselves
  // as FIFOs, as a file replaced by one between two steps would.
  void TurnIntoFifoAt(int nth) { fifoFrom_ = nth; }

  std::error_code Open(const std::string& path, const OpenOptions& options,
                       FileHandle* file) override {
    // The directory opens only for reading. Its handle has a null node, which is what OpenAt
    // requires of its directory.
    if (IsDirectory(path)) {
      if (options.access != Access::Read) return Fail(std::errc::is_a_directory);
      return Remember({nullptr, options.access, 0}, file);
    }
    // A slash would lead outside the one directory, so such a path is never found.
    if (path.find('/') != std::string::npos) return Fail(std::errc::no_such_file_or_directory);
    // Asking for a directory by a file's name gives not_a_directory. Any other name gives
    // no_such_file_or_directory.
    if (options.directory) {
      return Fail(files_.count(path) ? std::errc::not_a_directory
                                     : std::errc::no_such_file_or_directory);
    }
    auto it = files_.find(path);
    if (it == files_.end()) {
      // Creation::Existing needs the file to exist. Otherwise a missing file is created empty,
      // keeping only the permission bits; for example, 0100644 is stored as 0644.
      if (options.creation == Creation::Existing) {
        return Fail(std::errc::no_such_file_or_directory);
      }
      Put(path, "", options.permissions & 07777);
      it = files_.find(path);
    } else if (options.creation == Creation::New) {
      return Fail(std::errc::file_exists);
    }
    return Remember({it->second, options.access, 0}, file);
  }
  std::error_code OpenAt(FileHandle directory, const std::string& name, const OpenOptions& options,
                         FileHandle* file) override {
    // The handle must be open and must be the directory. The name is then resolved as Open
    // resolves it, so a name with a slash still fails.
    const Handle* dir = Find(directory);
    if (dir == nullptr) return Fail(std::errc::bad_file_descriptor);
    if (dir->node != nullptr) return Fail(std::errc::not_a_directory);
    return Open(name, options, file);
  }
  // The offset advances by the bytes moved only when ReadAt succeeds; Write below follows the same
  // rule.
  std::error_code Read(FileHandle file, void* buffer, std::size_t size, std::size_t* got) override {
    Handle* h = Find(file);
    if (h == nullptr || !Readable(*h)) return Fail(std::errc::bad_file_descriptor);
    const std::error_code error = ReadAt(file, buffer, size, h->offset, got);
    if (!error) h->offset += *got;
    return error;
  }
  std::error_code Write(FileHandle file, const void* data, std::size_t size,
                        std::size_t* put) override {
    Handle* h = Find(file);
    if (h == nullptr || !Writable(*h)) return Fail(std::errc::bad_file_descriptor);
    const std::error_code error = WriteAt(file, data, size, h->offset, put);
    if (!error) h->offset += *put;
    return error;
  }
  std::error_code ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                         std::size_t* got) override {
    const Handle* h = Find(file);
    if (h == nullptr || !Readable(*h)) return Fail(std::errc::bad_file_descriptor);
    if (h->node == nullptr) return Fail(std::errc::is_a_directory);
    const std::string& content = h->node->content;
    const auto at = static_cast<size_t>(offset);
    // Reading at or past the end gives 0 bytes. Otherwise it gives what was asked or what remains,
    // whichever is smaller, then capped by readSize_. For example, 10 bytes of content, offset 8
    // and size 5 give 2 bytes; with SetReadSize(1) they give 1.
    size_t n = at < content.size() ? std::min(size, content.size() - at) : 0;
    if (readSize_ != 0) n = std::min(n, readSize_);
    if (n > 0) std::memcpy(buffer, content.data() + at, n);
    *got = n;
    return {};
  }
  std::error_code WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                          std::size_t* put) override {
    const Handle* h = Find(file);
    if (h == nullptr || !Writable(*h)) return Fail(std::errc::bad_file_descriptor);
    std::string& content = h->node->content;
    const auto at = static_cast<size_t>(offset);
    // A write past the end grows the content, and resize fills the gap with NUL bytes. For
    // example, 3 bytes written at offset 5 into "ab" leave "ab", three NULs, then the data: 8
    // bytes.
    if (content.size() < at + size) content.resize(at + size);
    if (size > 0) std::memcpy(content.data() + at, data, size);
    *put = size;
    return {};
  }
  // These only check that the handle is open; they change nothing stored.
  std::error_code Reserve(FileHandle file, std::uint64_t) override { return Known(file); }
  std::error_code SetBlocking(FileHandle file) override { return Known(file); }
  std::error_code Sync(FileHandle file) override { return Known(file); }
  // Truncate can shorten or lengthen the content, padding with NULs. It leaves the handle's offset
  // where it was.
  std::error_code Truncate(FileHandle file, std::uint64_t length) override {
    const Handle* h = Find(file);
    if (h == nullptr || !Writable(*h)) return Fail(std::errc::bad_file_descriptor);
    h->node->content.resize(static_cast<size_t>(length));
    return {};
  }
  // Closing a handle twice, or closing an unknown one, fails with bad_file_descriptor.
  std::error_code Close(FileHandle file) override {
    return open_.erase(file.value()) == 1 ? std::error_code()
                                          : Fail(std::errc::bad_file_descriptor);
  }
  std::error_code StatOpen(FileHandle file, FileInfo* info) override {
    const Handle* h = Find(file);
    if (h == nullptr) return Fail(std::errc::bad_file_descriptor);
    // Each StatOpen call counts, including calls on the directory. From call number fifoFrom_ on
    // (counting from 0), files report as FIFOs: TurnIntoFifoAt(1) keeps the first description
    // regular and makes the second a FIFO. The directory keeps its own kind.
    const bool fifo = fifoFrom_ >= 0 && descriptions_++ >= fifoFrom_;
    Describe(h->node.get(), info);
    if (fifo && h->node != nullptr) info->kind = FileKind::Fifo;
    return {};
  }
  // No name is ever a link, so Stat and StatLink give the same answer.
  std::error_code Stat(const std::string& path, FileInfo* info) override {
    return StatLink(path, info);
  }
  std::error_code StatLink(const std::string& path, FileInfo* info) override {
    if (IsDirectory(path)) return Describe(nullptr, info);
    const auto it = files_.find(path);
    return it == files_.end() ? Fail(std::errc::no_such_file_or_directory)
                              : Describe(it->second.get(), info);
  }
  // Existing names are not links, which gives invalid_argument; unknown names give
  // no_such_file_or_directory. The output string is never written.
  std::error_code ReadLink(const std::string& path, std::string*) override {
    return Fail(IsDirectory(path) || files_.count(path) ? std::errc::invalid_argument
                                                        : std::errc::no_such_file_or_directory);
  }
  std::error_code SetPermissions(FileHandle file, std::uint32_t permissions) override {
    const Handle* h = Find(file);
    if (h == nullptr || h->node == nullptr) return Fail(std::errc::bad_file_descriptor);
    h->node->permissions = permissions & 07777;
    return {};
  }
  // No owner is stored; Describe leaves it at FileInfo's default.
  std::error_code SetOwner(FileHandle file, std::uint32_t, std::uint32_t) override {
    return Known(file);
  }
  // The node pointer moves to the new name, so open handles follow the file. An existing `to` is
  // replaced, and the directory handle only has to be open.
  std::error_code RenameAt(FileHandle directory, const std::string& from,
                           const std::string& to) override {
    if (Find(directory) == nullptr) return Fail(std::errc::bad_file_descriptor);
    const auto it = files_.find(from);
    if (it == files_.end()) return Fail(std::errc::no_such_file_or_directory);
    auto node = it->second;
    files_.erase(it);
    files_[to] = std::move(node);
    return {};
  }
  std::error_code UnlinkAt(FileHandle directory, const std::string& name) override {
    if (Find(directory) == nullptr) return Fail(std::errc::bad_file_descriptor);
    return files_.erase(name) == 1 ? std::error_code() : Fail(std::errc::no_such_file_or_directory);
  }
  // There are no extended attributes: listing gives an empty list, getting fails with
  // no_message_available and setting fails with not_supported.
  std::error_code ListAttributes(FileHandle file, std::vector<std::string>* names) override {
    if (Find(file) == nullptr) return Fail(std::errc::bad_file_descriptor);
    names->clear();
    return {};
  }
  std::error_code GetAttribute(FileHandle, const std::string&, std::string*) override {
    return Fail(std::errc::no_message_available);
  }
  std::error_code SetAttribute(FileHandle, const std::string&, const std::string&) override {
    return Fail(std::errc::not_supported);
  }
  // Only the directory itself can be listed, and it lists the same names, in the same order, as
  // Names.
  std::error_code ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    if (!IsDirectory(path)) return Fail(std::errc::no_such_file_or_directory);
    *names = Names();
    return {};
  }
  // The host's own names.
  const HostNames& NameRules() const override { return HostFileNames(); }

 private:
  struct Node {
    std::string content;
    std::uint32_t permissions = 0644;
  };
  struct Handle {
    // A null node marks the directory handle, and Writable uses it to refuse writes.
    std::shared_ptr<Node> node;  // null: the directory
    Access access;
    std::uint64_t offset;
  };

  static std::error_code Fail(std::errc error) { return std::make_error_code(error); }
  static bool IsDirectory(const std::string& path) { return path.empty() || path == "."; }
  // A directory handle passes this check, but ReadAt then refuses it with is_a_directory.
  static bool Readable(const Handle& h) { return h.access != Access::Write; }
  static bool Writable(const Handle& h) { return h.node != nullptr && h.access != Access::Read; }

  std::error_code Remember(Handle handle, FileHandle* file) {
    // Values start at 3 and only grow, so the value of a closed handle is never handed out again.
    const std::intptr_t value = next_++;
    open_[value] = std::move(handle);
    *file = FileHandle(value);
    return {};
  }
  Handle* Find(FileHandle file) {
    const auto it = open_.find(file.value());
    return it == open_.end() ? nullptr : &it->second;
  }
  std::error_code Known(FileHandle file) {
    return Find(file) != nullptr ? std::error_code() : Fail(std::errc::bad_file_descriptor);
  }

  // The directory reports 0755 with two links. A file reports its node's permissions and one link.
  // With devices_ set it is a character device of size 0, whatever claimedLength_ holds. Otherwise
  // its size is claimedLength_ when set, so a 5-byte file reports 100 after SetClaimedLength(100).
  std::error_code Describe(const Node* node, FileInfo* info) const {
    // The owner is whoever asks: a new file never differs from an old one in it.
    *info = {};
    if (node == nullptr) {
      info->kind = FileKind::Directory;
      info->permissions = 0755;
      info->links = 2;
      return {};
    }
    info->links = 1;
    info->kind = devices_ ? FileKind::CharacterDevice : FileKind::Regular;
    info->permissions = node->permissions;
    info->size = devices_ ? 0 : claimedLength_.value_or(node->content.size());
    return {};
  }

  // An ordered map, which is why Names and ListDirectory come out in byte order.
  std::map<std::string, std::shared_ptr<Node>> files_;
  // Only handles that are open, keyed by the value their FileHandle carries.
  std::map<std::intptr_t, Handle> open_;
  std::intptr_t next_ = 3;
  std::size_t readSize_ = 0;
  bool devices_ = false;
  std::optional<std::uint64_t> claimedLength_;
  // fifoFrom_ is compared with descriptions_, the running count of StatOpen calls.
  int fifoFrom_ = -1;  // none
  int descriptions_ = 0;
};

}  // namespace dezaridu
