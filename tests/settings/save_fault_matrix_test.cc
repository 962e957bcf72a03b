// Every step of both ways of saving, made to fail with a full disk, an I/O error and a
// full quota, and killed (SIGKILL) right before and right after it: the file holds its old
// content or its new one (in place, a kill between the write and the cut leaves the new
// lines followed by the old file's tail, which the game never reads), never an empty or
// cut file, and a failure shows the message and place of the step that failed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "failing_file_system.h"
#include "scratch.h"
#include "settings/failing_places.h"
#include "settings/file_errors.h"
#include "settings/settings_files.h"

namespace dezaridu {
namespace {

// Longer than the new content, so that writing in place must cut a tail away.
constexpr char kLongerOld[] =
    "old line\r\nold line\r\nold line\r\nold line\r\nold line\r\nold line\r\nold line\r\n";
// Shorter, so that writing in place makes the file grow.
constexpr char kShorterOld[] = "o\r\no\r\no\r\no\r\no\r\no\r\no\r\n";

// What the file holds after a case.
enum class Content { Old, New, NewThenOldTail };

// What a failure of the step does.
enum class OnError {
  Reported,        // the run ends with the step's message
  ReportedAsOpen,  // the same, with the messages of an open for writing
  WrittenInPlace,  // the save goes on in place and succeeds
  Ignored,         // the save succeeds all the same
};

struct Step {
  const char* name;
  Call call;
  const char* pathPart;  // nullptr: the directory's own path
  int skip;
  OnError onError;
  FailingPlace place;
  Content afterError;
  Content killedBefore;
  Content killedAfter;
  bool onlyWhenCut = false;  // made only when the new content is shorter than the old
};

constexpr Step kReplaceSteps[] = {
    {"open the directory", Call::Open, nullptr, 1, OnError::ReportedAsOpen, kPlaceSaveDirectoryOpen,
     Content::Old, Content::Old, Content::Old},
    {"create the new file", Call::OpenAt, "/.MG.CFG.", 0, OnError::ReportedAsOpen,
     kPlaceSaveTempCreate, Content::Old, Content::Old, Content::Old},
    {"write the new file", Call::Write, "/.MG.CFG.", 0, OnError::Reported, kPlaceSaveWrite,
     Content::Old, Content::Old, Content::Old},
    {"look at its owner", Call::StatOpen, "/.MG.CFG.", 0, OnError::Reported, kPlaceSaveTempOwner,
     Content::Old, Content::Old, Content::Old},
    {"list the old file's attributes",
     Call::ListAttributes,
     "/MG.CFG",
     0,
     OnError::WrittenInPlace,
     {0, 0},
     Content::New,
     Content::Old,
     Content::Old},
    {"give it the mode", Call::SetPermissions, "/.MG.CFG.", 0, OnError::Reported,
     kPlaceSaveTempMode, Content::Old, Content::Old, Content::Old},
    {"flush the new file", Call::Sync, "/.MG.CFG.", 0, OnError::Reported, kPlaceSaveFlush,
     Content::Old, Content::Old, Content::Old},
    {"close the new file", Call::Close, "/.MG.CFG.", 0, OnError::Reported, kPlaceSaveClose,
     Content::Old, Content::Old, Content::Old},
    {"rename it over the old one", Call::RenameAt, "/MG.CFG", 0, OnError::Reported,
     kPlaceSaveRename, Content::Old, Content::Old, Content::New},
    {"close the old file",
     Call::Close,
     "/MG.CFG",
     0,
     OnError::Ignored,
     {0, 0},
     Content::New,
     Content::New,
     Content::New},
    {"flush the directory", Call::Sync, nullptr, 1, OnError::Reported, kPlaceSaveDirectoryFlush,
     Content::New, Content::New, Content::New},
};

constexpr Step kInPlaceSteps[] = {
    {"take the length", Call::StatOpen, "/MG.CFG", 1, OnError::Reported, kPlaceInPlaceRead,
     Content::Old, Content::Old, Content::Old},
    {"read the old bytes", Call::ReadAt, "/MG.CFG", 0, OnError::Reported, kPlaceInPlaceRead,
     Content::Old, Content::Old, Content::Old},
    {"reserve room", Call::Reserve, "/MG.CFG", 0, OnError::Reported, kPlaceInPlaceReserve,
     Content::Old, Content::Old, Content::Old},
    {"write over the old bytes", Call::WriteAt, "/MG.CFG", 0, OnError::Reported, kPlaceInPlaceWrite,
     Content::Old, Content::Old, Content::NewThenOldTail},
    {"flush", Call::Sync, "/MG.CFG", 0, OnError::Reported, kPlaceInPlaceFlush, Content::Old,
     Content::NewThenOldTail, Content::NewThenOldTail},
    {"cut the old tail", Call::Truncate, "/MG.CFG", 0, OnError::Reported, kPlaceInPlaceTruncate,
     Content::Old, Content::NewThenOldTail, Content::New, true},
    {"flush after the cut", Call::Sync, "/MG.CFG", 1, OnError::Reported, kPlaceInPlaceCutFlush,
     Content::New, Content::New, Content::New, true},
    {"close", Call::Close, "/MG.CFG", 0, OnError::Reported, kPlaceInPlaceClose, Content::New,
     Content::New, Content::New},
};

// Where the file is: one name in an open directory (replaced), or written in place because
// it has a second name or its directory takes no new file.
enum class Where { OneName, HardLinked, ClosedDirectory };

const char* Describe(Where where) {
  switch (where) {
    case Where::OneName:
      return "one name";
    case Where::HardLinked:
      return "hard-linked";
    case Where::ClosedDirectory:
      return "directory closed to new files";
  }
  return "?";
}

// The message a failure with `error` shows.
int ExpectedNumber(OnError onError, int error) {
  const bool open = onError == OnError::ReportedAsOpen;
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return open ? kTooManyFiles : kDiskFull;
    case EIO:
      return kDeviceIoError;
  }
  return -1;
}

std::string Expected(Content content, const std::string& old) {
  switch (content) {
    case Content::Old:
      return old;
    case Content::New:
      return kNewContent;
    case Content::NewThenOldTail:
      break;
  }
  const std::string fresh = kNewContent;
  return old.size() > fresh.size() ? fresh + old.substr(fresh.size()) : fresh;
}

class Matrix {
 public:
  // Runs every step of `steps` with every fault; one failure per wrong case.
  void Run(const Step* steps, size_t count, Where where, const std::string& old) {
    for (size_t i = 0; i < count; ++i) {
      const Step& step = steps[i];
      if (step.onlyWhenCut && old.size() <= std::string(kNewContent).size()) continue;
      for (const int error : {ENOSPC, EIO, EDQUOT}) RunError(step, where, old, error);
      for (const Kill when : {Kill::Before, Kill::After}) RunKill(step, where, old, when);
    }
  }

  int cases() const { return cases_; }
  int failures() const { return failures_; }

 private:
  struct Setup {
    ScratchDir dir;
    FailingFileSystem fs;
  };

  static void Prepare(Setup& setup, Where where, const std::string& old, const Step& step,
                      std::string* pathPart) {
    WriteBytes(setup.dir / "MG.CFG", old);
    if (where == Where::HardLinked) {
      ASSERT_EQ(link((setup.dir / "MG.CFG").c_str(), (setup.dir / "copy").c_str()), 0);
    }
    if (where == Where::ClosedDirectory) setup.fs.FailOn(Call::OpenAt, EACCES, "/.MG.CFG.");
    *pathPart = step.pathPart != nullptr ? step.pathPart : setup.dir.Path().string();
  }

  // The file (and its second name) hold `expected`; the directory holds nothing else.
  static std::string CheckFiles(const Setup& setup, Where where, const std::string& expected,
                                bool strayAllowed) {
    std::ostringstream wrong;
    const std::string content = ReadBytes(setup.dir / "MG.CFG").value_or("");
    if (content != expected) wrong << " content \"" << content << "\"";
    if (where == Where::HardLinked && ReadBytes(setup.dir / "copy") != content) {
      wrong << " the second name differs";
    }
    const std::string names = ListNames(setup.dir.Path());
    const std::string wanted = where == Where::HardLinked ? "MG.CFG copy" : "MG.CFG";
    if (!strayAllowed && names != wanted) wrong << " names \"" << names << "\"";
    return wrong.str();
  }

  void RunError(const Step& step, Where where, const std::string& old, int error) {
    Setup setup;
    std::string pathPart;
    Prepare(setup, where, old, step, &pathPart);
    const size_t fault = setup.fs.FailOn(step.call, error, pathPart, step.skip, 1);
    const Outcome outcome =
        RunCatching([&] { SaveConfigFile(setup.dir / "MG.CFG", NewSettings(), setup.fs); });
    const bool reported =
        step.onError == OnError::Reported || step.onError == OnError::ReportedAsOpen;
    std::ostringstream wrong;
    if (setup.fs.fired(fault) != 1) wrong << " the step was never reached";
    if (reported &&
        (outcome.number != ExpectedNumber(step.onError, error) || !(outcome.place == step.place))) {
      wrong << " ended with " << outcome.number << " at " << std::hex << outcome.place.segment
            << ":" << outcome.place.offset << std::dec;
    }
    if (!reported && outcome.number != 0) wrong << " failed with " << outcome.number;
    wrong << CheckFiles(setup, where, Expected(step.afterError, old), false);
    Count(step, where, old, std::string("error ") + std::to_string(error), wrong.str());
  }

  void RunKill(const Step& step, Where where, const std::string& old, Kill when) {
    Setup setup;
    std::string pathPart;
    Prepare(setup, where, old, step, &pathPart);
    setup.fs.KillAt(step.call, when, pathPart, step.skip);
    const pid_t child = fork();
    if (child == 0) {
      RunCatching([&] { SaveConfigFile(setup.dir / "MG.CFG", NewSettings(), setup.fs); });
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::ostringstream wrong;
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) wrong << " the kill never came";
    const Content content = when == Kill::Before ? step.killedBefore : step.killedAfter;
    wrong << CheckFiles(setup, where, Expected(content, old), true);
    Count(step, where, old, when == Kill::Before ? "killed before" : "killed after", wrong.str());
  }

  void Count(const Step& step, Where where, const std::string& old, const std::string& fault,
             const std::string& wrong) {
    ++cases_;
    if (wrong.empty()) return;
    ++failures_;
    ADD_FAILURE() << Describe(where) << ", old file of " << old.size() << " bytes, " << step.name
                  << ", " << fault << ":" << wrong;
  }

  int cases_ = 0;
  int failures_ = 0;
};

void Report(const char* path, const Matrix& matrix) {
  std::cout << path << ": " << matrix.cases() << " cases, " << matrix.failures() << " failures\n";
  testing::Test::RecordProperty("cases", matrix.cases());
  testing::Test::RecordProperty("failures", matrix.failures());
}

TEST(SaveFaultMatrix, Replace) {
  Matrix matrix;
  for (const char* old : {kLongerOld, kShorterOld}) {
    matrix.Run(kReplaceSteps, std::size(kReplaceSteps), Where::OneName, old);
  }
  Report("replace", matrix);
}

TEST(SaveFaultMatrix, InPlace) {
  Matrix matrix;
  for (const Where where : {Where::HardLinked, Where::ClosedDirectory}) {
    for (const char* old : {kLongerOld, kShorterOld}) {
      matrix.Run(kInPlaceSteps, std::size(kInPlaceSteps), where, old);
    }
  }
  Report("in place", matrix);
}

}  // namespace
}  // namespace dezaridu
