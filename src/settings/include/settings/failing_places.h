// Where each failure of the settings files was requested, shown as 0030:OOOO in the report
// for the configuration file and as 0031:OOOO for the comments file.
#pragma once

#include "support/fatal_error.h"

namespace dezaridu {

// The same operation on "MG.TXT" reports this segment, so the operator can tell the files apart.
constexpr std::uint16_t kCommentsFileSegment = 0x0031;

// Which of the two settings files an operation works on.
enum class FileRole { Config, Comments };

// `place` as the operation on the file of `role` reports it.
constexpr FailingPlace On(FileRole role, FailingPlace place) {
  if (role == FileRole::Comments) place.segment = kCommentsFileSegment;
  return place;
}

// File names.
// The name holds a character that names may not hold, or is empty.
constexpr FailingPlace kPlaceNameRefused{0x0030, 0x0001};
// The name starts with a drive letter and a colon: on Windows, of a drive that is not there
// or cannot be read.
constexpr FailingPlace kPlaceNameDrive{0x0030, 0x0002};
// A relative name, and the current directory cannot be read.
constexpr FailingPlace kPlaceNameCurrentDirectory{0x0030, 0x0003};
// Looking up a component of the path failed.
constexpr FailingPlace kPlaceNameLookup{0x0030, 0x0004};
// A directory of the path does not exist, in any letter case.
constexpr FailingPlace kPlaceNameDirectoryMissing{0x0030, 0x0005};
// On Windows, the name is a device's (CON, PRN, AUX, NUL, COM1-9, LPT1-9, in any directory
// and with any extension) or begins with two separators and a dot.
constexpr FailingPlace kPlaceNameDevice{0x0030, 0x0006};

// The probe.
// Opening the existing file: every access refused, or another failure.
constexpr FailingPlace kPlaceProbeOpen{0x0030, 0x0010};
// Creating the missing file empty.
constexpr FailingPlace kPlaceProbeCreate{0x0030, 0x0011};
// Taking the file's length.
constexpr FailingPlace kPlaceProbeLength{0x0030, 0x0012};
// The name is a directory.
constexpr FailingPlace kPlaceProbeDirectory{0x0030, 0x0013};
// Closing the probed file.
constexpr FailingPlace kPlaceProbeClose{0x0030, 0x0014};
// The name is a FIFO or a socket, which cannot hold the lines.
constexpr FailingPlace kPlaceProbeNotAFile{0x0030, 0x0015};

// Reading.
// Opening the file for reading.
constexpr FailingPlace kPlaceReadOpen{0x0030, 0x0020};
// Taking the length of the file opened for reading.
constexpr FailingPlace kPlaceReadLength{0x0030, 0x0021};
// The file opened for reading is a directory.
constexpr FailingPlace kPlaceReadDirectory{0x0030, 0x0022};
// Reading the bytes of a line.
constexpr FailingPlace kPlaceReadLine{0x0030, 0x0023};
// A line read begins at the end of the file or at a Ctrl-Z (the file has too few lines).
constexpr FailingPlace kPlaceReadPastEnd{0x0030, 0x0024};
// No memory left for the text of a line.
constexpr FailingPlace kPlaceReadLineMemory{0x0030, 0x0025};
// Closing the file opened for reading.
constexpr FailingPlace kPlaceReadClose{0x0030, 0x0026};
// The file opened for reading is a FIFO or a socket.
constexpr FailingPlace kPlaceReadNotAFile{0x0030, 0x0027};

// Opening for writing and collecting the lines.
// Opening the existing file for writing (nothing is written yet), or creating it.
constexpr FailingPlace kPlaceWriteOpen{0x0030, 0x0030};
// Taking the kind, link count and owner of the file opened for writing.
constexpr FailingPlace kPlaceWriteFileStatus{0x0030, 0x0031};
// Following a symbolic link to the file it names.
constexpr FailingPlace kPlaceWriteLink{0x0030, 0x0032};
// No memory left to collect the lines to write.
constexpr FailingPlace kPlaceWriteLineMemory{0x0030, 0x0033};
// The file opened for writing is a FIFO or a socket.
constexpr FailingPlace kPlaceWriteNotAFile{0x0030, 0x0035};

// Saving through a new file that replaces the old one.
// Creating the new file beside the old one.
constexpr FailingPlace kPlaceSaveTempCreate{0x0030, 0x0040};
// Giving the new file the old one's permission bits.
constexpr FailingPlace kPlaceSaveTempMode{0x0030, 0x0041};
// Writing the lines into the new file.
constexpr FailingPlace kPlaceSaveWrite{0x0030, 0x0042};
// Flushing the new file to the disk.
constexpr FailingPlace kPlaceSaveFlush{0x0030, 0x0043};
// Closing the new file.
constexpr FailingPlace kPlaceSaveClose{0x0030, 0x0044};
// Putting the new file in the old one's place.
constexpr FailingPlace kPlaceSaveRename{0x0030, 0x0045};
// Flushing the directory that now names the new file.
constexpr FailingPlace kPlaceSaveDirectoryFlush{0x0030, 0x0046};
// Opening the directory that holds the file.
constexpr FailingPlace kPlaceSaveDirectoryOpen{0x0030, 0x0047};
// Taking the new file's owner and group, to compare them with the old one's.
constexpr FailingPlace kPlaceSaveTempOwner{0x0030, 0x0048};

// Saving in place (devices, hard-linked files, directories closed to new files, files whose
// owner, group or extended attributes a new file could not get).
// Cutting the old file's tail away, behind the new lines.
constexpr FailingPlace kPlaceInPlaceTruncate{0x0030, 0x0050};
// Writing the lines over the old file.
constexpr FailingPlace kPlaceInPlaceWrite{0x0030, 0x0051};
// Flushing the rewritten file to the disk.
constexpr FailingPlace kPlaceInPlaceFlush{0x0030, 0x0052};
// Closing the rewritten file.
constexpr FailingPlace kPlaceInPlaceClose{0x0030, 0x0053};
// Reading the old bytes that the new ones will cover, to put them back on a failure.
constexpr FailingPlace kPlaceInPlaceRead{0x0030, 0x0054};
// Reserving room on the disk for the new lines.
constexpr FailingPlace kPlaceInPlaceReserve{0x0030, 0x0055};
// Flushing the file after its old tail was cut away.
constexpr FailingPlace kPlaceInPlaceCutFlush{0x0030, 0x0056};

}  // namespace dezaridu
