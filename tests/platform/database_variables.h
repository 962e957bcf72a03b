// The variables that say where the terminal database is, set for one test and put back
// after it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace dezaridu {

class DatabaseVariables {
 public:
  // nullptr: the variable is unset.
  DatabaseVariables(const char* terminfo, const char* home, const char* terminfoDirs) {
    const char* values[] = {terminfo, home, terminfoDirs};
    for (int i = 0; i < 3; ++i) {
      if (const char* old = std::getenv(kNames[i])) saved_[i] = old;
      Put(kNames[i], values[i]);
    }
  }
  ~DatabaseVariables() {
    for (int i = 0; i < 3; ++i) Put(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }
  DatabaseVariables(const DatabaseVariables&) = delete;
  DatabaseVariables& operator=(const DatabaseVariables&) = delete;

 private:
  static constexpr const char* kNames[] = {"TERMINFO", "HOME", "TERMINFO_DIRS"};
  static void Put(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> saved_[3];
};

}  // namespace dezaridu
