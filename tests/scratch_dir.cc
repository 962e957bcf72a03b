// Scratch directories with the standard library's file system alone: the same code on
// POSIX and under Windows.
#include "scratch_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace dezaridu {

namespace fs = std::filesystem;

namespace {

// What a test closed to its owner is opened up again so that all of it can go: a directory
// without read or search permission (POSIX), a read-only file (Windows, where it cannot be
// deleted). Each directory is opened before the walk goes into it; links are left alone,
// and so is whatever they lead to.
void OpenUp(const fs::path& root) {
  std::error_code ignored;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  std::error_code walking;
  fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied,
                                         walking);
  for (; !walking && entry != fs::recursive_directory_iterator(); entry.increment(walking)) {
    if (!entry->is_symlink(ignored)) {
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
}

}  // namespace

ScratchDir::ScratchDir() {
  // A random name, taken only when nothing has it yet (create_directory makes no directory
  // that is there already): mkdtemp's way, on either host.
  const fs::path temporary = fs::temp_directory_path();
  std::random_device random;
  for (int attempt = 0;; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "dezaridu-%08x", static_cast<unsigned>(random()));
    std::error_code error;
    if (fs::create_directory(temporary / name, error)) {
      path_ = temporary / name;
      break;
    }
    if (attempt == 100) {
      throw std::runtime_error("cannot make a directory in " + temporary.string() + ": " +
                               error.message());
    }
  }
  std::error_code ignored;
  fs::permissions(path_, fs::perms::all, fs::perm_options::replace, ignored);
}

ScratchDir::~ScratchDir() {
  OpenUp(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::PathOf(std::string_view name) const { return (path_ / name).string(); }

std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ScratchDir::Read(std::string_view name) const {
  return ReadBytes(path_ / name);
}

void ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  WriteBytes(path_ / name, bytes);
}

std::optional<std::string> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  // The same permissions whatever the umask, so that a test's files are alike everywhere.
  fs::permissions(file,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read,
                  fs::perm_options::replace);
}

CurrentDirectory::CurrentDirectory(const fs::path& directory) : previous_(fs::current_path()) {
  fs::current_path(directory);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code error;
  fs::current_path(previous_, error);
  if (error) {
    // The tests that follow would run in the wrong place (and on Windows this directory
    // could not be removed): better none of them run.
    std::fprintf(stderr, "cannot return to %s: %s\n", previous_.string().c_str(),
                 error.message().c_str());
    std::abort();
  }
}

}  // namespace dezaridu
