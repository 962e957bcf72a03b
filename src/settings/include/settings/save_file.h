// Putting the collected lines into the file at the close of a TextWriter.
#pragma once

#include <string>
#include <string_view>

#include "settings/failing_places.h"
#include "settings/file_system.h"

namespace dezaridu {

// Makes the file open as `file` (described by `info`, reached at `target`) hold exactly
// `content`. An ordinary file with one name is replaced by a new file written beside it,
// flushed and renamed over it, keeping its permission bits and, where allowed, its owner
// and group (on Windows the old file is closed first, and the replace keeps its attributes,
// owner and access list); any failure leaves the old file whole. Devices, FIFOs, files with more
// links, and files in directories that take no new file are rewritten in place. Closes `file`.
// Failures report the places of the file of `role`.
void StoreFileContent(FileSystem& fs, OpenFile& file, const FileInfo& info,
                      const std::string& target, std::string_view content, FileRole role);

// Opens the existing file at `path` for writing, with read access too where we have it, so
// that a save in place can keep the old bytes; never blocks (a FIFO without a reader opens
// at once). The handle in `*file`, or the error.
std::error_code OpenExistingForWriting(FileSystem& fs, const std::string& path, FileHandle* file);

}  // namespace dezaridu
