// The benchmark's one table and the document around it.
#pragma once

#include <string>
#include <vector>

#include "bench/contender.h"
#include "bench/large_file.h"

namespace dezaridu::bench {

// All runs of one contender.
struct ContenderResults {
  std::string name;
  std::vector<RunResult> runs;  // failed runs included, with their error
};

struct BenchSettings {
  int runs = 9;
  int idleSeconds = 10;
  int largeRuns = 5;
  std::vector<std::size_t> sizes = {1, 10, 100};
};

// The Markdown document: the method, the table with its goals, the evidence.
std::string Report(const BenchSettings& settings, const std::vector<ContenderResults>& contenders,
                   const std::vector<LargeFileResult>& largeFiles, const std::string& machine);

}  // namespace dezaridu::bench
