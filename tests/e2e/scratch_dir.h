// A fresh temporary directory for one run of the program, removed with everything in it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dezaridu::e2e {

class ScratchDir {
 public:
  // Creates it under the system's temporary directory (TMPDIR). Throws on failure.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // `name` inside the directory.
  std::string PathOf(const std::string& name) const;
  // The names in it, sorted.
  std::vector<std::string> Entries() const;
  // The file's bytes; nullopt when there is no such file.
  std::optional<std::string> Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

}  // namespace dezaridu::e2e
