// The errno values std::errc has no name for, with their rows; every other errno value
// means what its std::errc condition means (settings/file_errors.cc).
#include "platform/posix/file_errors.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "settings/file_errors.h"

namespace dezaridu {
namespace {

constexpr HostErrorRow kRows[] = {
    // A user's or group's quota is used up: at a create the directory cannot take another
    // entry; while writing the data does not fit.
    {EDQUOT, {kTooManyFiles, kFileNotFound, kTooManyFiles, kDiskFull}},
    // Removable media.
    {ENOMEDIUM, {kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady}},
    {EMEDIUMTYPE, {kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError}},
};

class Category : public HostErrorCategory {
 public:
  constexpr Category() : HostErrorCategory(kRows) {}
  const char* name() const noexcept override { return "posix"; }
  std::string message(int value) const override { return std::strerror(value); }
  // errno values are the generic category's.
  std::error_condition default_error_condition(int value) const noexcept override {
    return {value, std::generic_category()};
  }
};

}  // namespace

const std::error_category& PosixErrorCategory() {
  static const Category category;
  return category;
}

}  // namespace dezaridu
