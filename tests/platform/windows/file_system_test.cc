// The settings files on Windows' own file system, run under wine in a fresh directory of
// its temporary directory: bytes, attributes, sharing, drives, names and the error table.
#include "platform/windows/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/memory_file_system.h"
#include "platform/windows/file_errors.h"
#include "platform/windows/file_names.h"
#include "scratch_dir.h"
#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/file_names.h"
#include "settings/outcome.h"
#include "settings/settings_files.h"
#include "support/fatal_error.h"

namespace dezaridu {
namespace {

// A settings file of exactly seven CRLF-ended lines. The tests show that the second line is
// bbsName, the fifth playsPerDay and the seventh bankruptMode; loading and saving it gives back
// these same bytes.
constexpr char kSevenLines[] = "p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\n";

// The current directory as Windows names it.
std::string CurrentDirectoryName() {
  wchar_t path[MAX_PATH];
  // On success n is the length without the terminating null, so the string takes exactly the path.
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, path);
  return std::string(path, path + n);  // ASCII in these tests
}

// The names in the current directory, sorted, separated by blanks.
std::string ListNames() {
  std::vector<std::string> names;
  // The empty path names the current directory; the call returns an error code, so false means the
  // listing worked.
  EXPECT_FALSE(RealFileSystem().ListDirectory("", &names));
  // Sorted so the comparisons do not depend on the order the directory gives, for example "Bbs
  // TOP.CFG".
  std::sort(names.begin(), names.end());
  std::string list;
  // Joined with single blanks and no leading one, so an empty directory gives the empty string.
  for (const std::string& name : names) list += (list.empty() ? "" : " ") + name;
  return list;
}

// Loads through the real file system; a failure comes out as an exception, which Load and the
// tests' RunCatching calls turn into an Outcome.
SettingsRecord Loaded(const std::string& name) {
  SettingsRecord record;
  LoadConfigFile(name, record, RealFileSystem());
  return record;
}

// The Outcome of a load: number 0 on success, otherwise the game's error number, with place naming
// the step that failed.
Outcome Load(const std::string& name) {
  return RunCatching([&] { Loaded(name); });
}

// By default this saves an empty record, which writes seven empty lines, "\r\n" seven times, as
// the tests check.
Outcome Save(const std::string& name, const SettingsRecord& record = {}) {
  return RunCatching([&] { SaveConfigFile(name, record, RealFileSystem()); });
}

// A drive letter Windows (here: wine) has no drive for.
char MissingDrive() {
  // Bit 0 of the mask is drive A, so letter D is bit 3.
  const DWORD drives = GetLogicalDrives();
  // Only D to Y are tried, leaving A, B, C and Z alone; a return of 0 tells the caller every one
  // of them is in use.
  for (char letter = 'D'; letter <= 'Y'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) return letter;
  }
  return 0;
}

// A loaded record saved again writes the same bytes: bytes above 0x7F and a lone LF inside a line
// stay as they are, while Ctrl-Z and the lines past the seventh are dropped.
TEST(WindowsFiles, LoadAndSaveKeepEveryByte) {
  const struct {
    std::string_view content;
    std::string_view saved;  // what a save of the loaded settings writes
  } kCases[] = {
      {kSevenLines, kSevenLines},
      {"\x80\xe9\xff\r\nb\r\nf\r\nl\r\n5\r\n100\r\n\xb0\xdb\r\n",
       "\x80\xe9\xff\r\nb\r\nf\r\nl\r\n5\r\n100\r\n\xb0\xdb\r\n"},
      {"p\nq\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\n",
       "p\nq\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\n"},
      // Ctrl-Z ends the file for the game, in the middle of a line too.
      {"p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANK\x1aRUPT\r\n",
       "p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANK\r\n"},
      // Lines past the seventh are not the game's.
      {"p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\nmore\r\n", kSevenLines},
  };
  for (const auto& c : kCases) {
    // Each failure is labelled with the printed file content of its case.
    SCOPED_TRACE(testing::PrintToString(std::string(c.content)));
    // Each case gets a fresh scratch directory, entered as the current directory, so the relative
    // name MG.CFG and the listing see only this case's file.
    ScratchDir dir;
    CurrentDirectory inside(dir.Path());
    WriteBytes("MG.CFG", c.content);
    SettingsRecord record;
    // The record is assigned inside the lambda, so a load failure shows as a nonzero number
    // instead of an exception escaping.
    ASSERT_EQ(RunCatching([&] { record = Loaded("MG.CFG"); }).number, 0);
    ASSERT_EQ(Save("MG.CFG", record).number, 0);
    EXPECT_EQ(ReadBytes("MG.CFG"), c.saved);
    // The save must leave no temporary or backup file next to MG.CFG.
    EXPECT_EQ(ListNames(), "MG.CFG");
  }
}

// The comments file has a fixed name and ten lines. A lone LF belongs to the line it is in, so the
// second comment is two pieces joined by it, and a save writes every byte back.
TEST(WindowsFiles, CommentsFileKeepsEveryByte) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  const std::string comments =
      "w1\x82\r\nw2\nx\r\nw3\r\nw4\r\nw5\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\n";
  WriteBytes("MG.TXT", comments);
  SettingsRecord record;
  ASSERT_EQ(RunCatching([&] { LoadCommentsFile(record, RealFileSystem()); }).number, 0);
  EXPECT_EQ(record.comments[1], "w2\nx");
  ASSERT_EQ(RunCatching([&] { SaveCommentsFile(record, RealFileSystem()); }).number, 0);
  EXPECT_EQ(ReadBytes("MG.TXT"), comments);
}

// A save that changes bbsName, the second line, must keep the hidden and archive attributes the
// file had before.
TEST(WindowsFiles, ReplaceKeepsTheOldFilesAttributes) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("MG.CFG", kSevenLines);
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(L"MG.CFG", attributes));
  // Skipped where the hidden bit does not stick, since the check below would then prove nothing.
  if ((GetFileAttributesW(L"MG.CFG") & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  }
  SettingsRecord record = Loaded("MG.CFG");
  record.bbsName = "new";
  ASSERT_EQ(Save("MG.CFG", record).number, 0);
  EXPECT_EQ(ReadBytes("MG.CFG"), "p\r\nnew\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\n");
  EXPECT_EQ(GetFileAttributesW(L"MG.CFG") & attributes, attributes);
  EXPECT_EQ(ListNames(), "MG.CFG");
}

// A read-only file still loads, but its save is refused at the open for writing, and the file and
// the directory stay untouched.
TEST(WindowsFiles, ReadOnlyFileLoadsButIsNotSaved) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("MG.CFG", kSevenLines);
  ASSERT_TRUE(SetFileAttributesW(L"MG.CFG", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Load("MG.CFG").number, 0);
  EXPECT_EQ(Loaded("MG.CFG").bbsName, "b");
  const Outcome save = Save("MG.CFG");
  EXPECT_EQ(save.number, kPathFileAccessError);
  EXPECT_EQ(save.place, kPlaceWriteOpen);
  EXPECT_EQ(ReadBytes("MG.CFG"), kSevenLines);
  EXPECT_EQ(ListNames(), "MG.CFG");
}

// A share mode of 0 lets no other handle open the file, so the load fails at its first probe open
// and the save at its open for writing.
TEST(WindowsFiles, FileAnotherProgramHoldsWithoutSharingIsPermissionDenied) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("MG.CFG", kSevenLines);
  HANDLE held = CreateFileW(L"MG.CFG", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Outcome load = Load("MG.CFG");
  EXPECT_EQ(load.number, kPermissionDenied);
  EXPECT_EQ(load.place, kPlaceProbeOpen);
  const Outcome save = Save("MG.CFG");
  EXPECT_EQ(save.number, kPermissionDenied);
  EXPECT_EQ(save.place, kPlaceWriteOpen);
  // Released before ReadBytes, which could not open the file while it is held.
  CloseHandle(held);
  EXPECT_EQ(ReadBytes("MG.CFG"), kSevenLines);
  EXPECT_EQ(ListNames(), "MG.CFG");
}

// Another handle locks the first 4096 bytes but shares reading and writing, so the opens work and
// the load fails only when it reads a line.
TEST(WindowsFiles, LockedFileIsPermissionDenied) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("MG.CFG", kSevenLines);
  HANDLE held =
      CreateFileW(L"MG.CFG", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(LockFile(held, 0, 0, 4096, 0));
  // A second handle of this process tries to read one byte; if the read works, locks do not bind
  // across handles here, and the test is skipped after everything is released.
  HANDLE reader = CreateFileW(L"MG.CFG", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  char byte = 0;
  DWORD got = 0;
  const bool locked = !ReadFile(reader, &byte, 1, &got, nullptr);
  CloseHandle(reader);
  if (!locked) {
    UnlockFile(held, 0, 0, 4096, 0);
    CloseHandle(held);
    GTEST_SKIP() << "locks are not kept between handles of one program here (wine)";
  }
  const Outcome load = Load("MG.CFG");
  EXPECT_EQ(load.number, kPermissionDenied);
  EXPECT_EQ(load.place, kPlaceReadLine);
  // The lock and the handle go before ReadBytes, which checks that the failed load left the bytes
  // alone.
  UnlockFile(held, 0, 0, 4096, 0);
  CloseHandle(held);
  EXPECT_EQ(ReadBytes("MG.CFG"), kSevenLines);
}

// With a hard link OTHER.CFG in place, a save that replaced MG.CFG with a new file would leave
// OTHER.CFG holding the old bytes. Both names showing playsPerDay 9, the fifth line, proves the
// file was written in place.
TEST(WindowsFiles, FileWithAnotherNameIsWrittenInPlace) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("MG.CFG", kSevenLines);
  if (!CreateHardLinkW(L"OTHER.CFG", L"MG.CFG", nullptr)) {
    GTEST_SKIP() << "this file system has no hard links";
  }
  SettingsRecord record = Loaded("MG.CFG");
  record.playsPerDay = "9";
  ASSERT_EQ(Save("MG.CFG", record).number, 0);
  for (const char* name : {"MG.CFG", "OTHER.CFG"}) {
    EXPECT_EQ(ReadBytes(name), "p\r\nb\r\nf\r\nl\r\n9\r\n100\r\nBANKRUPT\r\n") << name;
  }
  EXPECT_EQ(ListNames(), "MG.CFG OTHER.CFG");
}

// A drive letter with no drive, written rooted, drive-relative or with forward slashes, makes load
// and save alike fail at the drive check of the name, and nothing is made in the current
// directory.
TEST(WindowsFiles, DriveThatDoesNotExistIsAnUnavailableDevice) {
  const char drive = MissingDrive();
  if (drive == 0) GTEST_SKIP() << "every drive letter is in use";
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  for (const std::string& name :
       {std::string(1, drive) + ":\\MG.CFG", std::string(1, drive) + ":MG.CFG",
        std::string(1, drive) + ":/BBS/MG.CFG"}) {
    SCOPED_TRACE(name);
    for (const Outcome& outcome : {Load(name), Save(name)}) {
      EXPECT_EQ(outcome.number, kDeviceUnavailable);
      EXPECT_EQ(outcome.place, kPlaceNameDrive);
    }
  }
  EXPECT_EQ(ListNames(), "");
}

// Every spelling here reaches Bbs\MG.CFG: either separator, another case, . and .. parts, the full
// path, the drive with its current directory, and a path from the root of the current drive.
TEST(WindowsFiles, NamesWithDrivesAndEitherSeparator) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  ASSERT_TRUE(CreateDirectoryW(L"Bbs", nullptr));
  const std::string here = CurrentDirectoryName();  // "C:\...\dezaridu-XXXXXXXX"
  std::string slashed = here;
  // The same full path with forward slashes only.
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  const std::string kNames[] = {
      "BBS\\MG.CFG",
      "BBS/MG.CFG",
      "bbs\\mg.cfg",
      ".\\BBS\\..\\BBS\\MG.CFG",
      here + "\\BBS\\MG.CFG",
      slashed + "/BBS/MG.CFG",
      here.substr(0, 2) + "BBS\\MG.CFG",  // the current directory of the drive
      here.substr(2) + "\\BBS\\MG.CFG",   // from the root of the current drive
  };
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    // The file is written afresh each round, so each name starts from the seven lines.
    WriteBytes("Bbs\\MG.CFG", kSevenLines);
    SettingsRecord record;
    ASSERT_EQ(RunCatching([&] { record = Loaded(name); }).number, 0);
    EXPECT_EQ(record.bankruptMode, "BANKRUPT");
    record.bankruptMode = "NEW";
    ASSERT_EQ(Save(name, record).number, 0);
    EXPECT_EQ(ReadBytes("Bbs\\MG.CFG"), "p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nNEW\r\n");
    // The directory keeps its own case "Bbs", and no other name appears, whatever case the name
    // used.
    EXPECT_EQ(ListNames(), "Bbs");
  }
  // A drive letter alone: the current directory of that drive.
  ASSERT_EQ(Save(here.substr(0, 2) + "TOP.CFG").number, 0);
  // The default empty record writes seven empty lines.
  EXPECT_EQ(ReadBytes("TOP.CFG"), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(ListNames(), "Bbs TOP.CFG");
}

// Name bytes are read as code page 437: the three bytes become the three Unicode characters
// checked below, and the listing turns them back into the same bytes.
TEST(WindowsFiles, NamesAreCodePage437) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  ASSERT_EQ(Save("\x80\x82\xe1.CFG").number, 0);
  EXPECT_NE(GetFileAttributesW(L"\u00C7\u00E9\u00DF.CFG"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ListNames(), "\x80\x82\xe1.CFG");
}

// A name is absolute when it is rooted with either separator, when a drive is followed by a root,
// or when it is a UNC path; a drive with no root, a bare drive and the empty name are not.
TEST(WindowsFiles, AbsolutePathsAndWhereALinkLeads) {
  for (const char* name :
       {"\\BBS\\MG.CFG", "/BBS", "C:\\MG.CFG", "c:/MG.CFG", "\\\\HOST\\SHARE\\MG.CFG"}) {
    EXPECT_TRUE(HostFileNames().IsAbsolutePath(name)) << name;
  }
  for (const char* name : {"MG.CFG", "BBS\\MG.CFG", "C:MG.CFG", "C:", ""}) {
    EXPECT_FALSE(HostFileNames().IsAbsolutePath(name)) << name;
  }
  // What a link leads to is the full path Windows resolves; for a file that is no link,
  // its own (wine has no symbolic links of its own to try).
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("MG.CFG", kSevenLines);
  FileInfo info;
  // StatLink and ReadLink return error codes, so false means the call worked.
  ASSERT_FALSE(RealFileSystem().StatLink("MG.CFG", &info));
  EXPECT_EQ(info.kind, FileKind::Regular);
  std::string target;
  ASSERT_FALSE(RealFileSystem().ReadLink("MG.CFG", &target));
  EXPECT_EQ(target, CurrentDirectoryName() + "\\MG.CFG");
}

// A missing directory, written with either separator, and a path through a regular file fail alike
// with kPathNotFound at the directory check of the name, for load and save. The save makes
// nothing, so only FILE is listed afterwards.
TEST(WindowsFiles, MissingDirectoryIsPathNotFoundBeforeAnythingIsMade) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  WriteBytes("FILE", "");
  for (const std::string name : {"NONE\\MG.CFG", "NONE/MG.CFG", "FILE\\MG.CFG"}) {
    SCOPED_TRACE(name);
    for (const Outcome& outcome : {Load(name), Save(name)}) {
      EXPECT_EQ(outcome.number, kPathNotFound);
      EXPECT_EQ(outcome.place, kPlaceNameDirectoryMissing);
    }
  }
  EXPECT_EQ(ListNames(), "FILE");
}

// Reserved device names are refused by name before any open: in any case, with an extension,
// inside a directory, with a blank before the extension, CONOUT$, and paths into the device
// namespace with either separator.
TEST(WindowsFiles, DeviceNamesAreUnavailableDevicesAndOpenNothing) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  ASSERT_TRUE(CreateDirectoryW(L"SUB", nullptr));
  for (const char* name : {"CON", "nul", "PRN.CFG", "aux.txt", "COM1", "LPT9.CFG", "SUB\\COM3.X",
                           "NUL .CFG", "CONOUT$", "\\\\.\\PHYSICALDRIVE0", "//./PIPE/MG"}) {
    SCOPED_TRACE(name);
    for (const Outcome& outcome : {Load(name), Save(name)}) {
      EXPECT_EQ(outcome.number, kDeviceUnavailable);
      EXPECT_EQ(outcome.place, kPlaceNameDevice);
    }
  }
  // Names that only look like devices are files.
  for (const char* name : {"CONFIG.CFG", "COM0", "COM10.CFG", "LPT.CFG", "NULL", "XCON"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Save(name).number, 0);
    EXPECT_EQ(ReadBytes(name), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  }
}

// Windows' file system, except that the replace is refused as `error`.
class RefusingReplace : public WindowsFileSystem {
 public:
  // error_ is the Windows error that every RenameAt returns, turned into an error code by
  // WindowsError.
  explicit RefusingReplace(DWORD error) : error_(error) {}
  std::error_code RenameAt(FileHandle, const std::string&, const std::string&) override {
    return WindowsError(error_);
  }

 private:
  DWORD error_;
};

TEST(WindowsFiles, RefusedReplaceWritesTheFileInPlace) {
  for (const DWORD error : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    SCOPED_TRACE(error);
    ScratchDir dir;
    CurrentDirectory inside(dir.Path());
    WriteBytes("MG.CFG", "p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\nand a long tail\r\n");
    RefusingReplace fs(error);
    SettingsRecord record;
    record.bbsName = "n";
    ASSERT_EQ(RunCatching([&] { SaveConfigFile("MG.CFG", record, fs); }).number, 0);
    EXPECT_EQ(ReadBytes("MG.CFG"), "\r\nn\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(ListNames(), "MG.CFG");
  }
}

// Windows' file system (another one, so its own calls are not counted) whose call number `failing`
// (from 1) fails with `error`; it counts the calls and the files left open.
class FailingCall : public FileSystem {
 public:
  // failing counts from 1; a number the save never reaches lets every call go through.
  FailingCall(int failing, DWORD error) : failing_(failing), error_(error) {}

  int calls() const { return calls_; }
  int open() const { return open_; }

  // Open and OpenAt count a file as open only when the real open succeeded; an injected failure
  // opens nothing.
  std::error_code Open(const std::string& path, const OpenOptions& options,
                       FileHandle* file) override {
    return Opened(Fails() ? Fail() : real_.Open(path, options, file));
  }
  std::error_code OpenAt(FileHandle directory, const std::string& name, const OpenOptions& options,
                         FileHandle* file) override {
    return Opened(Fails() ? Fail() : real_.OpenAt(directory, name, options, file));
  }
  // The real close runs even when this call is the failing one, so the handle is not left open;
  // open_ drops whenever the real close worked, whatever is reported.
  std::error_code Close(FileHandle file) override {
    const bool fails = Fails();
    if (!real_.Close(file)) --open_;
    return fails ? Fail() : std::error_code();
  }
  std::error_code Read(FileHandle file, void* buffer, std::size_t size, std::size_t* got) override {
    return Fails() ? Fail() : real_.Read(file, buffer, size, got);
  }
  std::error_code Write(FileHandle file, const void* data, std::size_t size,
                        std::size_t* put) override {
    return Fails() ? Fail() : real_.Write(file, data, size, put);
  }
  std::error_code ReadAt(FileHandle file, void* buffer, std::size_t size, std::uint64_t offset,
                         std::size_t* got) override {
    return Fails() ? Fail() : real_.ReadAt(file, buffer, size, offset, got);
  }
  std::error_code WriteAt(FileHandle file, const void* data, std::size_t size, std::uint64_t offset,
                          std::size_t* put) override {
    return Fails() ? Fail() : real_.WriteAt(file, data, size, offset, put);
  }
  std::error_code Reserve(FileHandle file, std::uint64_t length) override {
    return Fails() ? Fail() : real_.Reserve(file, length);
  }
  std::error_code Sync(FileHandle file) override { return Fails() ? Fail() : real_.Sync(file); }
  std::error_code Truncate(FileHandle file, std::uint64_t length) override {
    return Fails() ? Fail() : real_.Truncate(file, length);
  }
  std::error_code StatOpen(FileHandle file, FileInfo* info) override {
    return Fails() ? Fail() : real_.StatOpen(file, info);
  }
  std::error_code Stat(const std::string& path, FileInfo* info) override {
    return Fails() ? Fail() : real_.Stat(path, info);
  }
  std::error_code StatLink(const std::string& path, FileInfo* info) override {
    return Fails() ? Fail() : real_.StatLink(path, info);
  }
  std::error_code SetPermissions(FileHandle file, std::uint32_t permissions) override {
    return Fails() ? Fail() : real_.SetPermissions(file, permissions);
  }
  std::error_code RenameAt(FileHandle directory, const std::string& from,
                           const std::string& to) override {
    return Fails() ? Fail() : real_.RenameAt(directory, from, to);
  }
  std::error_code UnlinkAt(FileHandle directory, const std::string& name) override {
    return Fails() ? Fail() : real_.UnlinkAt(directory, name);
  }
  std::error_code ListAttributes(FileHandle file, std::vector<std::string>* names) override {
    return Fails() ? Fail() : real_.ListAttributes(file, names);
  }
  // The calls from here on pass straight through: they are never counted and never fail.
  std::error_code SetBlocking(FileHandle file) override { return real_.SetBlocking(file); }
  std::error_code ReadLink(const std::string& path, std::string* target) override {
    return real_.ReadLink(path, target);
  }
  std::error_code SetOwner(FileHandle file, std::uint32_t owner, std::uint32_t group) override {
    return real_.SetOwner(file, owner, group);
  }
  std::error_code GetAttribute(FileHandle file, const std::string& name,
                               std::string* value) override {
    return real_.GetAttribute(file, name, value);
  }
  std::error_code SetAttribute(FileHandle file, const std::string& name,
                               const std::string& value) override {
    return real_.SetAttribute(file, name, value);
  }
  std::error_code ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    return real_.ListDirectory(path, names);
  }
  const HostNames& NameRules() const override { return real_.NameRules(); }
  bool ReplacesOpenFiles() const override { return real_.ReplacesOpenFiles(); }

 private:
  // Every counted call advances calls_, and only the call whose number equals failing_ fails.
  bool Fails() { return ++calls_ == failing_; }
  std::error_code Fail() { return WindowsError(error_); }
  // Passes the error on unchanged and counts a file as open on success.
  std::error_code Opened(std::error_code error) {
    if (!error) ++open_;
    return error;
  }

  // A WindowsFileSystem of its own, which makes the real calls.
  WindowsFileSystem real_;
  int failing_;
  DWORD error_;
  int calls_ = 0;
  int open_ = 0;
};

// For each error, each counted call of the save is made to fail in turn, starting at 1. Whatever
// happens, the file holds either the old bytes or all of the new ones, no other name is left in
// the directory, and no file stays open.
TEST(WindowsFiles, ASaveThatFailsAnywhereLeavesTheOldFileOrTheNewOne) {
  const std::string old = "p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\nand the old tail\r\n";
  SettingsRecord record;
  record.bbsName = "new";
  const std::string saved = "\r\nnew\r\n\r\n\r\n\r\n\r\n\r\n";
  for (const DWORD error :
       {ERROR_DISK_FULL, ERROR_WRITE_FAULT, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    // The loop has no bound of its own; it ends at the first run whose save made fewer calls than
    // the number meant to fail.
    for (int failing = 1;; ++failing) {
      SCOPED_TRACE(testing::Message() << "error " << error << ", call " << failing);
      ScratchDir dir;
      CurrentDirectory inside(dir.Path());
      WriteBytes("MG.CFG", old);
      FailingCall fs(failing, error);
      const Outcome outcome = RunCatching([&] { SaveConfigFile("MG.CFG", record, fs); });
      // A file the failed save removed reads as "<missing>", which matches neither content.
      const std::string content = ReadBytes("MG.CFG").value_or("<missing>");
      // A save can succeed despite an injected failure, for instance a refused replace that is
      // then written in place, and the file must then hold the new bytes.
      if (outcome.number == 0) {
        EXPECT_EQ(content, saved);
      } else {
        EXPECT_TRUE(content == old || content == saved) << content;
      }
      EXPECT_EQ(ListNames(), "MG.CFG");
      EXPECT_EQ(fs.open(), 0);
      // For example, with failing 9 and a save of 8 calls, no call failed, so every later number
      // would give the same run.
      if (fs.calls() < failing) break;  // the save ended before the failing call
    }
  }
}

// The in-memory file system of the whole-run tests holds the files the same way here.
TEST(WindowsFiles, InMemoryFilesLoadAndSave) {
  // The in-memory file system holds the files by name; Put and Get set and read their bytes.
  MemoryFileSystem fs;
  fs.Put("MG.CFG", kSevenLines);
  SettingsRecord record;
  ASSERT_EQ(RunCatching([&] { LoadConfigFile("MG.CFG", record, fs); }).number, 0);
  ASSERT_EQ(RunCatching([&] { LoadCommentsFile(record, fs); }).number, 0);
  record.comments[0] = "won";
  ASSERT_EQ(RunCatching([&] { SaveConfigFile("MG.CFG", record, fs); }).number, 0);
  ASSERT_EQ(RunCatching([&] { SaveCommentsFile(record, fs); }).number, 0);
  EXPECT_EQ(fs.Get("MG.CFG"), kSevenLines);
  // The comments file has ten lines: the one that was set and nine empty ones.
  EXPECT_EQ(fs.Get("MG.TXT"), "won\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(fs.Names(), (std::vector<std::string>{"MG.CFG", "MG.TXT"}));
}

// FileErrorNumber gives the game's error number from the step and the Windows error, so one error
// can mean different things. File not found is kPathNotFound at the probe but kFileNotFound when
// opening to read, and disk full is kDiskFull in a transfer but kTooManyFiles when opening to
// write.
TEST(WindowsFiles, GetLastErrorTableGivesEachStepItsMessage) {
  constexpr FileStep P = FileStep::Probe, R = FileStep::OpenRead, W = FileStep::OpenWrite,
                     T = FileStep::Transfer;
  const struct {
    FileStep step;
    DWORD error;
    int number;
  } kCases[] = {
      {P, ERROR_FILE_NOT_FOUND, kPathNotFound},
      {R, ERROR_FILE_NOT_FOUND, kFileNotFound},
      {R, ERROR_PATH_NOT_FOUND, kPathNotFound},
      {W, ERROR_ACCESS_DENIED, kPathFileAccessError},
      {T, ERROR_UNABLE_TO_REMOVE_REPLACED, kPathFileAccessError},
      {R, ERROR_SHARING_VIOLATION, kPermissionDenied},
      {T, ERROR_LOCK_VIOLATION, kPermissionDenied},
      {W, ERROR_WRITE_PROTECT, kPermissionDenied},
      {P, ERROR_NOT_READY, kDiskNotReady},
      {P, ERROR_INVALID_DRIVE, kDeviceUnavailable},
      {R, ERROR_BAD_UNIT, kDeviceUnavailable},
      {W, ERROR_DEV_NOT_EXIST, kDeviceUnavailable},
      {R, ERROR_BAD_NETPATH, kDeviceUnavailable},
      {R, ERROR_UNRECOGNIZED_MEDIA, kDiskMediaError},
      {T, ERROR_WRITE_FAULT, kDeviceFault},
      {T, ERROR_CRC, kDeviceIoError},
      {R, ERROR_SEEK, kDeviceIoError},
      {T, ERROR_SECTOR_NOT_FOUND, kDeviceIoError},
      {T, ERROR_READ_FAULT, kDeviceIoError},
      {W, ERROR_GEN_FAILURE, kDeviceIoError},
      {T, ERROR_DISK_FULL, kDiskFull},
      {T, ERROR_HANDLE_DISK_FULL, kDiskFull},
      {W, ERROR_DISK_FULL, kTooManyFiles},
      {T, 1295 /* the user's disk quota is used up */, kDiskFull},
      {P, ERROR_INVALID_NAME, kBadFileName},
      {W, ERROR_BAD_PATHNAME, kBadFileName},
      {R, ERROR_FILENAME_EXCED_RANGE, kBadFileName},
      {R, ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles},
      {T, ERROR_NOT_ENOUGH_MEMORY, kOutOfMemory},
      {W, ERROR_OUTOFMEMORY, kOutOfMemory},
      // Without a row: the column's own message.
      {R, ERROR_INVALID_PARAMETER, kFileNotFound},
      {T, ERROR_INVALID_PARAMETER, kPathFileAccessError},
  };
  // Each failure names the Windows error of its row.
  for (const auto& c : kCases) {
    EXPECT_EQ(FileErrorNumber(c.step, WindowsError(c.error)), c.number) << c.error;
  }
  // The conditions the common code gives itself keep their own meaning here.
  EXPECT_EQ(FileErrorNumber(T, std::make_error_code(std::errc::no_space_on_device)), kDiskFull);
  // ENOSPC read as a Windows code is not the generic no-space condition above, so it falls to the
  // transfer step's default, kPathFileAccessError.
  EXPECT_EQ(FileErrorNumber(T, WindowsError(ENOSPC)), kPathFileAccessError);

  // These five Windows errors count as access refusals; the three below do not.
  for (const DWORD refusal : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
                              ERROR_WRITE_PROTECT, ERROR_UNABLE_TO_REMOVE_REPLACED}) {
    EXPECT_TRUE(IsAccessRefusal(WindowsError(refusal))) << refusal;
  }
  for (const DWORD other : {ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL, ERROR_NOT_READY}) {
    EXPECT_FALSE(IsAccessRefusal(WindowsError(other))) << other;
  }
  // Only a missing file counts as missing, not a missing path.
  EXPECT_TRUE(IsMissingFile(WindowsError(ERROR_FILE_NOT_FOUND)));
  EXPECT_FALSE(IsMissingFile(WindowsError(ERROR_PATH_NOT_FOUND)));
  EXPECT_TRUE(IsExistingFile(WindowsError(ERROR_FILE_EXISTS)));
}

}  // namespace
}  // namespace dezaridu
