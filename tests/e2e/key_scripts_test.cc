// The scripted runs in a terminal: each leaves exactly the files of its script. The
// Windows console build is held to the same bytes.
#include "e2e/key_scripts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/form_screen.h"
#include "e2e/pty_session.h"
#include "scratch_dir.h"

namespace dezaridu::e2e {
namespace {

// The named keys of the scripts as an xterm sends them.
const std::map<std::string, std::string> kXtermKeys = {
    {"Up", keys::kUp},
    {"Down", keys::kDown},
    {"Left", keys::kLeft},
    {"Right", keys::kRight},
    {"Home", keys::kHome},
    {"End", keys::kEnd},
    {"Ctrl-Home", "\x1b[1;5H"},
    {"Ctrl-End", "\x1b[1;5F"},
    {"PgUp", keys::kPgUp},
    {"PgDn", keys::kPgDn},
    {"Ins", keys::kIns},
    {"Del", keys::kDel},
    {"Backspace", keys::kBackspace},
    {"Enter", keys::kEnter},
    {"Esc", keys::kEsc},
    {"Ctrl-F3", keys::kCtrlF3},
    {"Ctrl-F4", keys::kCtrlF4},
    {"Ctrl-F5", keys::kCtrlF5},
    {"Ctrl-F10", keys::kCtrlF10},
};

TEST(KeyScriptsTest, LeaveTheScriptsFiles) {
  for (const KeyScript& script : kKeyScripts) {
    SCOPED_TRACE(script.what);
    ScratchDir dir;
    if (script.configBefore) dir.Write("MG.CFG", *script.configBefore);
    if (script.commentsBefore) dir.Write("MG.TXT", *script.commentsBefore);
    PtySession session(EditorOptions(dir));
    ASSERT_TRUE(session.WaitFor(EditingBegun)) << session.Dump();
    ASSERT_TRUE(session.WaitUntilBlocked()) << session.Dump();

    // An Esc is told from the start of a sequence by the silence after it: after an Esc
    // that does not end editing, nothing more is typed until its beep has sounded.
    std::string pending;
    for (const std::string& key : KeysOf(script.keys)) {
      const auto named = kXtermKeys.find(key);
      ASSERT_TRUE(key.size() == 1 || named != kXtermKeys.end()) << key;
      pending += key.size() == 1 ? key : named->second;
      if (key != "Esc") continue;
      const int bells = session.Screen().Bells();
      session.SendKeys(pending);
      pending.clear();
      if (!session.Running()) break;
      session.WaitFor([bells](const VirtualTerminal& t) { return t.Bells() > bells; });
    }
    session.SendKeys(pending);
    const auto status = session.WaitForExit();
    ASSERT_TRUE(status) << session.Dump();
    EXPECT_EQ(status->Describe(), "exit 0");
    EXPECT_EQ(dir.Read("MG.CFG"), script.configAfter);
    EXPECT_EQ(dir.Read("MG.TXT"), script.commentsAfter) << session.Dump();
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"MG.CFG", "MG.TXT"}));
  }
}

}  // namespace
}  // namespace dezaridu::e2e
