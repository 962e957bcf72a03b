// From the host's error numbers to the messages the operator sees.
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

// What the failing call was doing. Opens differ by purpose: a missing file is created by
// the probe and by an open for writing, but is "File not found" for reading; a failure with
// no closer match reads differently in each column too.
enum class FileStep { Probe, OpenRead, OpenWrite, Transfer };

// The error number (fatal_error.h) for host error `error` during `step`.
int FileErrorNumber(FileStep step, int error);

// True when `error` says the host refused this access to the file (permissions, a
// write-protected medium, a file in use or locked): a step with another access to try
// (less of it, or saving in place) tries it.
bool IsAccessRefusal(int error);

// Ends the run with the message for host error `error` during `step`, at `place`.
[[noreturn]] void FailFileStep(FileStep step, int error, FailingPlace place);

}  // namespace dezaridu
