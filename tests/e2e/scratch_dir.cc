/*
 * Creates a private directory under the system temporary directory with mkdtemp, then widens it to
 * mode 0777. Teardown first walks the tree to restore owner access on every directory, then
 * removes everything. The helpers build paths inside it, list its names sorted, and read or write
 * whole files as raw bytes.
 */
#include "e2e/scratch_dir.h"

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dezaridu::e2e {
namespace {

// A directory a test made unreadable or unsearchable can still be emptied.
int OpenUp(const char* path, const struct stat*, int type, struct FTW*) {
  // nftw reports a directory before its contents, so restoring access here lets the walk and
  // remove_all get inside it.
  if (type == FTW_D || type == FTW_DNR) chmod(path, 0700);
  return 0;
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dezaridu-e2e-XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so pattern then holds the created path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
  }
  path_ = pattern;
  chmod(path_.c_str(), 0777);
}

ScratchDir::~ScratchDir() {
  // FTW_PHYS keeps the walk off symbolic links, so nothing outside the directory is chmodded.
  nftw(path_.c_str(), OpenUp, 16, FTW_PHYS);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::PathOf(const std::string& name) const { return path_ + "/" + name; }

std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ScratchDir::Read(const std::string& name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  // A missing or unopenable file gives nullopt, not an empty string.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out << bytes;
  // Checked after writing, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write " + PathOf(name));
}

}  // namespace dezaridu::e2e
