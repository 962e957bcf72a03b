// The load of configuration files with one very long first line, beside `cat` reading
// the same bytes in the same run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dezaridu::bench {

struct LargeFileResult {
  std::size_t megabytes = 0;
  std::string error;
  std::vector<double> editorMilliseconds;  // start to first screen
  std::vector<std::int64_t> editorPeakKib;
  std::vector<double> catMilliseconds;   // start to end of `cat FILE > /dev/null`
  std::vector<std::int64_t> catPeakKib;  // VmHWM of cat as it ends
};

// `runs` alternating runs of the editor and of `cat` for a first line of `megabytes` MB.
LargeFileResult MeasureLargeFile(const std::string& editorPath, const std::string& catPath,
                                 std::size_t megabytes, int runs);

}  // namespace dezaridu::bench
