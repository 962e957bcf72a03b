// The text-file steps both settings files use: the probe, open, ReadTextLine,
// WriteTextLine and close. Lines end in CR LF; every byte in between is the game's own and
// passes through untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/file_names.h"
#include "settings/file_system.h"

namespace dezaridu {

// False for what cannot hold lines although it opens: a FIFO or a socket. Directories are
// refused by the open steps; devices such as /dev/null are used as they are.
inline bool CanHoldLines(const FileInfo& info) {
  return info.kind != FileKind::Fifo && info.kind != FileKind::Socket;
}

// The length of the file `name` in bytes. A missing file is created empty; an existing one
// is opened read-write, else write-only, else read-only, and keeps its content.
std::uint64_t ProbeFile(const FileName& name, FileSystem& fs);

// A file open for reading, read through a buffer.
class TextReader {
 public:
  // Opens `name` for reading; a missing file is "File not found" and is not created.
  static TextReader OpenForReading(const FileName& name, FileSystem& fs);

  // The next line: CR (and one LF right after it) ends it, an LF is text and so is a CR
  // right after a run of LFs, NUL is dropped, Ctrl-Z and the end of the file end it. A line
  // that would begin at the end or at a Ctrl-Z is "Input past end of file".
  std::string ReadTextLine();

  // Ends the reading; bytes not read stay unread.
  void Close();

 private:
  TextReader(OpenFile file, std::uint64_t length, FileRole role);
  bool HasByte();
  void Refill();
  void ReserveForLongLine(std::string& line) const;

  OpenFile file_;
  std::uint64_t length_ = 0;  // as the file was when opened: a hint for long lines
  FileRole role_;
  std::uint64_t consumed_ = 0;  // bytes taken from the file into the buffer so far
  std::vector<char> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;  // the end of the file or a Ctrl-Z: nothing more is ever read
};

// A file open for writing. Its lines are collected and written at the close, into a new
// file that then takes the old one's place, so a failure never leaves a damaged file.
class TextWriter {
 public:
  // Opens `name` for writing without cutting anything yet (a missing file is created
  // empty): a refusal ends the run here, before anything is written.
  static TextWriter OpenForWriting(const FileName& name, FileSystem& fs);

  // Adds `text` unchanged, then CR LF.
  void WriteTextLine(std::string_view text);

  // Writes the lines; the file then holds exactly them.
  void Close();

 private:
  TextWriter(FileSystem& fs, OpenFile file, const FileInfo& info, std::string target,
             FileRole role);

  FileSystem* fs_;
  OpenFile file_;
  FileInfo info_;
  std::string target_;  // the path to replace: a symbolic link's final target
  FileRole role_;
  std::string content_;
};

}  // namespace dezaridu
