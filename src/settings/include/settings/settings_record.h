// The seventeen settings held during the run.
#pragma once

#include <array>
#include <string>

namespace dezaridu {

// Every member is text exactly as loaded (code page 437 bytes); numbers stay text.
struct SettingsRecord {
  std::string bbsFilePath;
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string playsPerDay;
  std::string jokerProbability;
  std::string bankruptMode;
  std::array<std::string, 10> comments;  // 1-5 winning, 6-10 loss
};

}  // namespace dezaridu
