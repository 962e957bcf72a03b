// The configuration file through real files: load, save and the round trip between them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "platform/posix/file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/file_system.h"
#include "settings/settings_files.h"
#include "settings/text_file.h"

namespace dezaridu {
namespace {

using namespace std::string_literals;

// Settings takes the seven values in the order of the file's lines, as the round-trip bytes below
// show: path, board name, first name, last name, plays, probability, bankrupt mode.
SettingsRecord Settings(const std::string& a, const std::string& b, const std::string& c,
                        const std::string& d, const std::string& e, const std::string& f,
                        const std::string& g) {
  SettingsRecord record;
  record.bbsFilePath = a;
  record.bbsName = b;
  record.sysopFirstName = c;
  record.sysopLastName = d;
  record.playsPerDay = e;
  record.jokerProbability = f;
  record.bankruptMode = g;
  return record;
}

// ExpectSettings checks the fields one at a time, so a failure names the field that differs.
void ExpectSettings(const SettingsRecord& record, const SettingsRecord& expected) {
  EXPECT_EQ(record.bbsFilePath, expected.bbsFilePath);
  EXPECT_EQ(record.bbsName, expected.bbsName);
  EXPECT_EQ(record.sysopFirstName, expected.sysopFirstName);
  EXPECT_EQ(record.sysopLastName, expected.sysopLastName);
  EXPECT_EQ(record.playsPerDay, expected.playsPerDay);
  EXPECT_EQ(record.jokerProbability, expected.jokerProbability);
  EXPECT_EQ(record.bankruptMode, expected.bankruptMode);
}

// kPlain is what every case of the line-ending test must load.
const SettingsRecord kPlain =
    Settings("C:\\BBS\\DOOR.SYS", "The Board", "Ada", "Byron", "5", "100", "BANKRUPT");

TEST(ConfigFile, LoadsTheSameValuesFromEveryLineEnding) {
  const struct {
    const char* rule;
    std::string bytes;
  } kCases[] = {
      {"CR LF", "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nAda\r\nByron\r\n5\r\n100\r\nBANKRUPT\r\n"},
      {"CR alone", "C:\\BBS\\DOOR.SYS\rThe Board\rAda\rByron\r5\r100\rBANKRUPT\r"},
      {"last line unended",
       "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nAda\r\nByron\r\n5\r\n100\r\nBANKRUPT"},
      {"Ctrl-Z inside line 7",
       "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nAda\r\nByron\r\n5\r\n100\r\n"
       "BANKRUPT\x1aNOISE\r\n"},
      {"NULs vanish",
       "C:\\BBS\\DOOR.SYS\r\nThe\0 Board\r\nAda\r\nByron\r\n5\0\r\n100\r\n"
       "BANKRUPT\r\n"s},
      {"lines after the seventh are never read",
       "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nAda\r\nByron\r\n5\r\n100\r\nBANKRUPT\r\n8\r\n9\r\n"},
  };
  // One directory serves all cases: WriteBytes truncates, so each case replaces the file of the
  // one before.
  ScratchDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    WriteBytes(dir / "MG.CFG", c.bytes);
    SettingsRecord record;
    LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
    ExpectSettings(record, kPlain);
  }
}

// High bytes, control bytes, trailing blanks and an empty value are saved exactly, each followed
// by CR LF. Loading gives the same record back, and saving it again reproduces the bytes exactly.
TEST(ConfigFile, RoundTripKeepsEveryByte) {
  const SettingsRecord kOdd = Settings("\x80\xb0\xdb\xff path", "", "Trailing   ", "\t\x01\x1b",
                                       "999", "200", "SOMETHING ELSE");
  ScratchDir dir;
  SaveConfigFile(dir / "MG.CFG", kOdd, RealFileSystem());
  const std::string bytes = ReadBytes(dir / "MG.CFG").value_or("");
  EXPECT_EQ(bytes,
            "\x80\xb0\xdb\xff path\r\n\r\nTrailing   \r\n\t\x01\x1b\r\n999\r\n200\r\n"
            "SOMETHING ELSE\r\n");
  SettingsRecord record;
  LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
  ExpectSettings(record, kOdd);
  SaveConfigFile(dir / "MG.CFG", record, RealFileSystem());
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), bytes);
}

// Values holding LF, or LF followed by CR, must come back unchanged after a save and a reload.
TEST(ConfigFile, LfAndLfCrInsideValuesSurviveSaveAndReload) {
  const SettingsRecord kBroken = Settings("a\nb", "c\n\rd", "\n\n\re", "x", "1", "2", "B");
  ScratchDir dir;
  SaveConfigFile(dir / "MG.CFG", kBroken, RealFileSystem());
  SettingsRecord record;
  LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
  ExpectSettings(record, kBroken);
}

// The NUL reaches the file as it is, as the search for "Th\0e\r\n" shows, but the load drops it,
// giving "The".
TEST(ConfigFile, NulInAValueIsWrittenAndVanishesOnReload) {
  ScratchDir dir;
  SettingsRecord record = kPlain;
  // The s suffix keeps the NUL; a plain literal would end the string at "Th".
  record.bbsName = "Th\0e"s;
  SaveConfigFile(dir / "MG.CFG", record, RealFileSystem());
  EXPECT_NE(ReadBytes(dir / "MG.CFG").value_or("").find("Th\0e\r\n"s), std::string::npos);
  LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
  EXPECT_EQ(record.bbsName, "The");
}

// Ten lines are loaded, but the save writes back only the first seven.
TEST(ConfigFile, MoreThanSevenLinesAreCutBySave) {
  ScratchDir dir;
  WriteBytes(dir / "MG.CFG", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
  SettingsRecord record;
  LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
  SaveConfigFile(dir / "MG.CFG", record, RealFileSystem());
  EXPECT_EQ(ReadBytes(dir / "MG.CFG"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
}

// Each case has fewer than seven CR-ended lines; in the last, the Ctrl-Z ends the file after four
// lines. The failure must come before any change to the record, the file or the directory.
TEST(ConfigFile, TooFewLinesFailBeforeAnythingChanges) {
  const struct {
    const char* rule;
    std::string bytes;
  } kCases[] = {
      {"six lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"},
      {"one line", "only\r\n"},
      {"LF line ends read as one line", "1\n2\n3\n4\n5\n6\n7\n"},
      {"Ctrl-Z at the start of line 5",
       "1\r\n2\r\n3\r\n4\r\n\x1a"
       "5\r\n6\r\n7\r\n"},
  };
  ScratchDir dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rule);
    WriteBytes(dir / "MG.CFG", c.bytes);
    SettingsRecord record;
    const Outcome outcome =
        RunCatching([&] { LoadConfigFile(dir / "MG.CFG", record, RealFileSystem()); });
    EXPECT_EQ(outcome.number, kInputPastEndOfFile);
    EXPECT_EQ(outcome.place, kPlaceReadPastEnd);
    ExpectSettings(record, SettingsRecord{});
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), c.bytes);
    EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
  }
}

// A missing file and an empty one behave alike. The load leaves an empty MG.CFG and a default
// record, and the save writes six empty lines followed by the one value set.
TEST(ConfigFile, MissingOrEmptyFileLoadsNothingAndSavesSevenLines) {
  for (const bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "empty" : "missing");
    ScratchDir dir;
    if (exists) WriteBytes(dir / "MG.CFG", "");
    SettingsRecord record;
    LoadConfigFile(dir / "MG.CFG", record, RealFileSystem());
    EXPECT_EQ(ListNames(dir.Path()), "MG.CFG");
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), "");
    ExpectSettings(record, SettingsRecord{});
    record.bankruptMode = "NOBANKRUPT";
    SaveConfigFile(dir / "MG.CFG", record, RealFileSystem());
    EXPECT_EQ(ReadBytes(dir / "MG.CFG"), "\r\n\r\n\r\n\r\n\r\n\r\nNOBANKRUPT\r\n");
  }
}

// Saving into a directory that does not exist fails with kPathNotFound and creates nothing in the
// scratch directory.
TEST(ConfigFile, SaveIntoMissingDirectoryIsPathNotFound) {
  ScratchDir dir;
  const Outcome outcome =
      RunCatching([&] { SaveConfigFile(dir / "NODIR/MG.CFG", kPlain, RealFileSystem()); });
  EXPECT_EQ(outcome.number, kPathNotFound);
  EXPECT_EQ(ListNames(dir.Path()), "");
}

TEST(ConfigFile, OpenForReadingDoesNotCreate) {
  ScratchDir dir;
  // Only the probe creates a missing file; reading one reports it.
  const Outcome outcome =
      RunCatching([&] { TextReader::OpenForReading(dir / "MG.CFG", RealFileSystem()); });
  // A missing file is kFileNotFound at kPlaceReadOpen, unlike LoadConfigFile, which leaves an
  // empty file behind.
  EXPECT_EQ(outcome.number, kFileNotFound);
  EXPECT_EQ(outcome.place, kPlaceReadOpen);
  EXPECT_EQ(ListNames(dir.Path()), "");
}

}  // namespace
}  // namespace dezaridu

namespace dezaridu {
namespace {

// On the file system held in memory: a name in another letter case finds the file, and the
// save replaces that file alone, through a new file that leaves no other name behind.
TEST(ConfigFile, LoadAndSaveOfTheFileInAnotherLetterCase) {
  MemoryFileSystem fs;
  // The stored name is lower case, with mode 0640 and an eighth line that the load ignores.
  fs.Put("mg.cfg", "a\r\nb\r\nc\r\nd\r\n5\r\n100\r\nNOBANKRUPT\r\nextra\r\n", 0640);
  SettingsRecord record;
  LoadConfigFile("MG.CFG", record, fs);
  ExpectSettings(record, Settings("a", "b", "c", "d", "5", "100", "NOBANKRUPT"));
  SaveConfigFile("MG.CFG", kPlain, fs);
  EXPECT_EQ(fs.Get("mg.cfg"),
            "C:\\BBS\\DOOR.SYS\r\nThe Board\r\nAda\r\nByron\r\n5\r\n100\r\n"
            "BANKRUPT\r\n");
  EXPECT_EQ(fs.Names(), std::vector<std::string>{"mg.cfg"});
  // After the save, OpenCount() is expected to be back at zero.
  EXPECT_EQ(fs.OpenCount(), 0u);
}

}  // namespace
}  // namespace dezaridu
