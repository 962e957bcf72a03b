// The scratch directories of every test, on either host: a fresh directory of the test's
// own, files in it as bytes, and a current directory for the length of a test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dezaridu {

// A fresh directory under the system's temporary directory (TMPDIR, or Windows' own),
// removed with everything in it when this goes, even what a test closed to its owner.
class ScratchDir {
 public:
  // Makes it open to every user (the unprivileged cases create files there too). Throws
  // on failure.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // `name` inside the directory, as the text the program's file names and the harness's
  // options take; Path() / name for a path.
  std::string PathOf(std::string_view name) const;
  std::string operator/(std::string_view name) const { return PathOf(name); }
  // The names in it, sorted.
  std::vector<std::string> Entries() const;
  // The bytes of its file `name`; nullopt when there is no such file.
  std::optional<std::string> Read(std::string_view name) const;
  // Makes its file `name` hold exactly `bytes`, as WriteBytes does.
  void Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// The file's bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadBytes(const std::filesystem::path& file);
// Makes `file` hold exactly `bytes`, readable by everyone and writable by its owner alone.
// Throws on failure.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

// Makes `directory` the current directory until this goes. Throws when it cannot.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& directory);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace dezaridu
