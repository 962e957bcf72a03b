// A fresh temporary directory for one test, removed with everything in it (directories a
// test closed are opened up first).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dezaridu::e2e {

class ScratchDir {
 public:
  // Creates it under the system's temporary directory (TMPDIR), open to every user (the
  // unprivileged cases create files there too). Throws on failure.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // `name` inside the directory.
  std::string PathOf(const std::string& name) const;
  std::string operator/(std::string_view name) const { return PathOf(std::string(name)); }
  // The names in it, sorted.
  std::vector<std::string> Entries() const;
  // The file's bytes; nullopt when there is no such file.
  std::optional<std::string> Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace dezaridu::e2e
