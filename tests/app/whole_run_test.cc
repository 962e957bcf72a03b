// The whole run without a terminal: a key script in, both settings files out, on the file
// system held in memory.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/form_fields.h"
#include "app/program.h"
#include "console/display.h"
#include "console/key_source.h"
#include "console/pc_keys.h"
#include "console/screen_buffer.h"
#include "fakes/memory_file_system.h"
#include "fakes/scripted_keys.h"
#include "support/program_end.h"
#include "support/termination.h"
#include "vocabulary.h"

namespace dezaridu {
namespace {

class NoDisplay : public Display {
 public:
  void Present() override {}
};

using namespace pc_key;

// Runs the editor on MG.CFG with `keys`; the exit status, or -1 when the run did not end
// through the program's own end.
int RunScript(MemoryFileSystem& files, std::vector<std::string> keys) {
  ScreenBuffer screen;
  ScriptedKeys source(std::move(keys));
  NoDisplay display;
  try {
    RunEditor(FileName{"MG.CFG", "mg.cfg"}, screen, source, display, files);
  } catch (const ProgramEnded& end) {
    return end.status;
  } catch (const InputExhausted&) {
  }
  return -1;
}

const std::vector<std::string> kConfig = {
    "C:\\BBS\\USERS.DAT", "Lantern BBS", "Alma", "Reyes", "5", "100", "BANKRUPT"};
const std::vector<std::string> kComments = {"w1", "w2", "w3", "w4", "w5",
                                            "l1", "l2", "l3", "l4", "l5"};

TEST(WholeRun, EditedSettingsAreSavedToBothFilesAndNothingElse) {
  MemoryFileSystem files;
  files.Put("MG.CFG", Lines(kConfig));
  files.Put("MG.TXT", Lines(kComments));
  // Field 1 gets an X over its first character; Down to field 7, which takes "N"; Down to
  // the first comment, which is cleared and typed anew; Esc ends editing.
  std::vector<std::string> keys = {"X"};
  for (int i = 0; i < 6; ++i) keys.push_back(kDown);
  keys.push_back("N");
  keys.push_back(kDown);
  keys.push_back(kCtrlF3);
  for (const char* key : {"n", "e", "w"}) keys.push_back(key);
  keys.push_back(kEsc);
  EXPECT_EQ(RunScript(files, keys), 0);

  std::vector<std::string> config = kConfig;
  config[0][0] = 'X';
  for (int i = 0; i < 6; ++i) config[i] = Padded(config[i], kFormLayout[i].width);
  config[6] = "NOBANKRUPT";
  std::vector<std::string> comments = kComments;
  comments[0] = "new";
  for (std::string& comment : comments) comment = Padded(comment, 55);
  EXPECT_EQ(files.Get("MG.CFG"), Lines(config));
  EXPECT_EQ(files.Get("MG.TXT"), Lines(comments));
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"MG.CFG", "MG.TXT"}));
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST(WholeRun, MissingFilesAreCreatedThenSaved) {
  MemoryFileSystem files;
  EXPECT_EQ(RunScript(files, {"B", kEsc}), 0);
  std::vector<std::string> config(7);
  for (int i = 0; i < 6; ++i) config[i] = Padded(i == 0 ? "B" : "", kFormLayout[i].width);
  config[6] = "NOBANKRUPT";
  EXPECT_EQ(files.Get("MG.CFG"), Lines(config));
  EXPECT_EQ(files.Get("MG.TXT"), Lines(std::vector<std::string>(10, Padded("", 55))));
  EXPECT_EQ(files.OpenCount(), 0u);
}

TEST(WholeRun, InputThatRunsOutSavesNothing) {
  MemoryFileSystem files;
  files.Put("MG.CFG", Lines(kConfig));
  files.Put("MG.TXT", Lines(kComments));
  EXPECT_EQ(RunScript(files, {"X", "Y"}), -1);
  EXPECT_EQ(files.Get("MG.CFG"), Lines(kConfig));
  EXPECT_EQ(files.Get("MG.TXT"), Lines(kComments));
}

}  // namespace
}  // namespace dezaridu
