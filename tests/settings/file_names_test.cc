// File names as typed on the command line: refused characters, drive letters, both
// separators, letter case, and where a missing file is created.
#include "settings/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/posix/file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/file_system.h"
#include "settings/settings_files.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

// Seven CRLF-ended lines; the load below takes the seventh into bankruptMode, and a save rewrites
// the second from bbsName.
constexpr char kSevenLines[] = "p\r\nb\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\n";

TEST(FileNames, RefusedCharactersAreBadFileNamesAndCreateNothing) {
  // std::string("A\0B", 3) keeps the NUL inside the name; a plain literal would end the string
  // after A.
  const std::string kNames[] = {
      "MG*.CFG", "MG?.CFG", "A+B.CFG", "A,B",  "A;B",    "A<B",   "A=B",  "A>B",
      "A[B",     "A]B",     "A|B",     "A\"B", "BBS:MG", "C:A:B", "1:MG", std::string("A\0B", 3),
      "A\tB",    "\x1f",    "",
  };
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    SettingsRecord record;
    // Only the load's place is checked; the save must report the same number.
    const Outcome load = RunCatching([&] { LoadConfigFile(name, record, RealFileSystem()); });
    EXPECT_EQ(load.number, kBadFileName);
    EXPECT_EQ(load.place, kPlaceNameRefused);
    EXPECT_EQ(RunCatching([&] { SaveConfigFile(name, record, RealFileSystem()); }).number,
              kBadFileName);
  }
  // An empty listing shows that no refused name, loaded or saved, left a file behind.
  EXPECT_EQ(ListNames(dir.Path()), "");
}

// A colon alone is no refusal: "C:" passes here and is then taken as a drive, while "BBS:MG",
// "1:MG" and "C:A:B" are refused above.
TEST(FileNames, CharactersTheGameAllowsPass) {
  for (const char* name :
       {"MG.CFG", "MY FILE.CFG ", "A-B_C!#$%&'(){}~@^.X", "\x80\xe9.CFG", "C:", "/MG.CFG"}) {
    EXPECT_FALSE(IsRefusedFileName(name)) << name;
  }
}

TEST(FileNames, DriveLettersAreUnavailableDevices) {
  ScratchDir dir;
  CurrentDirectory inside(dir.Path());
  // Either letter case and either separator after the drive letter end at the same place.
  for (const char* name : {"C:MG.CFG", "c:\\BBS\\MG.CFG", "Z:/MG.CFG", "A:"}) {
    SCOPED_TRACE(name);
    SettingsRecord record;
    const Outcome outcome = RunCatching([&] { LoadConfigFile(name, record, RealFileSystem()); });
    EXPECT_EQ(outcome.number, kDeviceUnavailable);
    EXPECT_EQ(outcome.place, kPlaceNameDrive);
  }
  EXPECT_EQ(ListNames(dir.Path()), "");
}

// Each case builds entries in a fresh directory, names a file as typed (relative to that
// directory), and expects the path it resolves to.
TEST(FileNames, ResolveBySeparatorsAndLetterCase) {
  // Directories are made in the order listed, so a nested one such as "a/b" must come after "a".
  const struct {
    const char* rule;
    std::vector<const char*> directories;
    std::vector<const char*> files;
    const char* name;
    const char* resolved;
  } kCases[] = {
      {"exact name", {}, {"MG.CFG"}, "MG.CFG", "MG.CFG"},
      {"lower-case file", {}, {"mg.cfg"}, "MG.CFG", "mg.cfg"},
      {"missing file keeps the typed name", {}, {}, "MG.CFG", "MG.CFG"},
      {"backslash separates", {"bbs"}, {"bbs/mg.cfg"}, "BBS\\MG.CFG", "bbs/mg.cfg"},
      {"mixed separators and doubles", {"a", "a/b"}, {}, "A\\\\B//MG.CFG", "a/b/MG.CFG"},
      {"exact match beats others", {}, {"MG.CFG", "Mg.cfg", "mg.cfg"}, "MG.CFG", "MG.CFG"},
      {"first in byte order", {}, {"mg.cfg", "mG.Cfg", "Mg.cfg"}, "MG.CFG", "Mg.cfg"},
      {"directory in any case", {"Bbs", "Bbs/Game"}, {}, "BBS/GAME/MG.CFG", "Bbs/Game/MG.CFG"},
      {"only ASCII letters fold", {}, {"\x82t\xe9.cfg"}, "\x82T\xe9.CFG", "\x82t\xe9.cfg"},
      {"accented letters stay apart", {}, {"\xc9.cfg"}, "\xe9.CFG", "\xe9.CFG"},
      {"dot and dot-dot", {"x"}, {"mg.cfg"}, "X/../.\\MG.CFG", "x/.././mg.cfg"},
      {"blanks belong to the name", {}, {"mg.cfg x "}, "MG.CFG X ", "mg.cfg x "},
  };
  // Each case gets its own scratch directory, so the entries of one case never match in another.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    for (const char* d : c.directories) mkdir((dir / d).c_str(), 0755);
    for (const char* f : c.files) WriteBytes(dir / f, "");
    CurrentDirectory inside(dir.Path());
    // Byte order decides among folded matches: "Mg.cfg" comes before "mG.Cfg" and "mg.cfg" because
    // 'M' is 0x4D and 'm' is 0x6D. Bytes above 0x7F are compared as they are, so a name whose only
    // difference is in such a byte is not found, and the typed name is kept.
    EXPECT_EQ(ResolveFileName(c.name, FileStep::Probe, RealFileSystem()), c.resolved);
  }
}

// The spelling as typed, component by component, before the first match in byte order;
// only for the name that was typed.
TEST(FileNames, SpellingAsTypedComesBeforeOtherLetterCases) {
  ScratchDir dir;
  // These three directories differ only in letter case; in byte order they come as BBs, Bbs, bbs.
  for (const char* d : {"BBs", "Bbs", "bbs"}) mkdir((dir / d).c_str(), 0755);
  for (const char* f : {"Bbs/Mg.cfg", "Bbs/mg.cfg", "Bbs/MG.TXT", "Bbs/mg.txt"}) {
    WriteBytes(dir / f, "");
  }
  CurrentDirectory inside(dir.Path());
  const FileName typed{"BBS\\MG.CFG", "Bbs\\mg.cfg"};
  // The spelling's components are tried first, so Bbs and then mg.cfg are chosen over BBs and
  // Mg.cfg.
  EXPECT_EQ(ResolveFileName(typed, FileStep::Probe, RealFileSystem()), "Bbs/mg.cfg");
  // A spelling that is not the name's own is not looked for.
  EXPECT_EQ(ResolveFileName({"BBS\\MG.TXT", "Bbs\\mg.cfg"}, FileStep::Probe, RealFileSystem()),
            "BBs/MG.TXT");
  // With no spelling, BBs is first in byte order and holds no MG.CFG. The typed file name is kept
  // there, and the file in Bbs is not looked for.
  EXPECT_EQ(ResolveFileName("BBS\\MG.CFG", FileStep::Probe, RealFileSystem()), "BBs/MG.CFG");
}

TEST(FileNames, UpperCaseNameLoadsAndSavesTheLowerCaseFile) {
  ScratchDir dir;
  mkdir((dir / "home").c_str(), 0755);
  mkdir((dir / "home/bbs").c_str(), 0755);
  WriteBytes(dir / "home/bbs/mg.cfg", kSevenLines);
  // The host path is followed by backslash-separated upper-case components, which fold to the
  // lower-case home/bbs.
  std::string name = dir.Path().string() + "\\HOME\\BBS\\MG.CFG";
  SettingsRecord record;
  LoadConfigFile(name, record, RealFileSystem());
  EXPECT_EQ(record.bankruptMode, "BANKRUPT");
  record.bbsName = "Other";
  SaveConfigFile(name, record, RealFileSystem());
  // The save wrote the lower-case file it found and made no upper-case copy beside it.
  EXPECT_EQ(ListNames(dir / "home/bbs"), "mg.cfg");
  EXPECT_EQ(ReadBytes(dir / "home/bbs/mg.cfg"), "p\r\nOther\r\nf\r\nl\r\n5\r\n100\r\nBANKRUPT\r\n");
}

TEST(FileNames, MissingFileIsCreatedWithTheTypedNameInTheFoundDirectory) {
  ScratchDir dir;
  mkdir((dir / "bbs").c_str(), 0755);
  CurrentDirectory inside(dir.Path());
  SettingsRecord record;
  // Loading a missing file creates it empty: the directory takes its found spelling, and the file
  // keeps its typed spelling.
  LoadConfigFile("BBS\\MG.CFG", record, RealFileSystem());
  EXPECT_EQ(ListNames(dir / "bbs"), "MG.CFG");
  EXPECT_EQ(ReadBytes(dir / "bbs/MG.CFG"), "");
}

TEST(FileNames, PathFailuresComeBeforeAnythingIsCreated) {
  const struct {
    const char* rule;
    const char* name;
    int number;
    FailingPlace place;
  } kCases[] = {
      {"missing directory", "NODIR\\MG.CFG", kPathNotFound, kPlaceNameDirectoryMissing},
      {"missing nested directory", "BBS/NODIR/MG.CFG", kPathNotFound, kPlaceNameDirectoryMissing},
      {"a file used as a directory", "BBS/PLAIN/MG.CFG", kPathNotFound, kPlaceNameDirectoryMissing},
      {"a name too long for the host", nullptr, kBadFileName, kPlaceNameLookup},
      {"a directory in place of the file", "BBS", kPathFileAccessError, kPlaceProbeDirectory},
  };
  // This name is built here rather than in the table; a nullptr name in a case stands for it.
  const std::string tooLong = "BBS/" + std::string(300, 'N');
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    ScratchDir dir;
    mkdir((dir / "bbs").c_str(), 0755);
    WriteBytes(dir / "bbs/plain", "x");
    CurrentDirectory inside(dir.Path());
    const std::string name = c.name != nullptr ? c.name : tooLong;
    SettingsRecord record;
    const Outcome outcome = RunCatching([&] { LoadConfigFile(name, record, RealFileSystem()); });
    EXPECT_EQ(outcome.number, c.number);
    EXPECT_EQ(outcome.place, c.place);
    // Each failure must leave both listings as the setup made them, so nothing was created.
    EXPECT_EQ(ListNames(dir.Path()), "bbs");
    EXPECT_EQ(ListNames(dir / "bbs"), "plain");
  }
}

TEST(FileNames, RemovedCurrentDirectoryIsAnUnavailableDevice) {
  ScratchDir dir;
  mkdir((dir / "gone").c_str(), 0755);
  CurrentDirectory inside(dir / "gone");
  // The process stays inside a directory that no longer exists, so resolving against the current
  // directory fails.
  rmdir((dir / "gone").c_str());
  SettingsRecord record;
  const Outcome outcome = RunCatching([&] { LoadCommentsFile(record, RealFileSystem()); });
  EXPECT_EQ(outcome.number, kDeviceUnavailable);
  // The comments file reports the current-directory place at the same offset, but under its own
  // segment.
  EXPECT_EQ(outcome.place, (FailingPlace{kCommentsFileSegment, kPlaceNameCurrentDirectory.offset}));
}

}  // namespace
}  // namespace dezaridu
