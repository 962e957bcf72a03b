// The editor inside tmux and inside GNU screen, as many sysops run it on a BBS host: keys in
// the forms each multiplexer hands to its window, the screen read back from the multiplexer
// itself (tmux's capture-pane, screen's hardcopy), and the saved files checked byte for byte.
// Both multiplexers must be installed (scripts/test installs them): a missing one fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/pty_session.h"
#include "e2e/scratch_dir.h"
#include "e2e/virtual_terminal.h"
#include "settings/settings_fields.h"

namespace dezaridu::e2e {
namespace {

using std::chrono::milliseconds;

constexpr char kSearchPath[] = "/usr/local/bin:/usr/bin:/bin";
constexpr int kScreenBlue = 1;
constexpr int kBrightWhite = 15;
constexpr int kYellow = 14;
constexpr int kBlack = 0;
// Between two looks at a multiplexer's screen: each look runs one of its programs.
constexpr milliseconds kLookInterval{10};

const std::string kTitleRow =
    "    Marrowgate Configuration File Editor v1.1 - for Marrowgate version 5.4+";

const std::string kConfigFile =
    "C:\\BBS\\DOORS\\MG.DAT\r\nRiverside BBS\r\nJohn\r\nDoe\r\n5\r\n100\r\nBANKRUPT\r\n";
const std::vector<std::string> kComments = {
    "You beat the house!", "A fine hand.", "The deck loves you.", "Winner!",
    "Drinks are on you.",  "Busted.",      "The joker bites.",    "Try again tomorrow.",
    "Out of luck.",        "Too bad.",
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The full path of `name` on the search path the programs get, or empty.
std::string FindProgram(const std::string& name) {
  std::istringstream dirs(kSearchPath);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string path = dir + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A fixed, clean environment: the test runner's TERM, locale and HOME must not leak in,
// and CI has no terminal at all.
std::vector<std::string> CleanEnvironment(const std::string& home,
                                          std::vector<std::string> extra = {}) {
  std::vector<std::string> environment = {std::string("PATH=") + kSearchPath, "TERM=xterm-256color",
                                          "LANG=C.UTF-8", "HOME=" + home};
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

struct CommandResult {
  bool finished = false;  // false: killed at the deadline
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// Runs a multiplexer's command-line client to its end, in a session of its own with no
// terminal and nothing on standard input.
CommandResult RunCommand(std::vector<std::string> argv, std::vector<std::string> environment,
                         milliseconds timeout = kDefaultTimeout) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || dup2(null, 0) < 0 || dup2(ends[1], 1) < 0 || dup2(ends[1], 2) < 0) _exit(126);
    close(null);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(ends[1]);
  fcntl(ends[0], F_SETFL, O_NONBLOCK);

  CommandResult result;
  const auto deadline = Clock::now() + timeout;
  bool reaped = false;
  int status = 0;
  for (;;) {
    // A server it started may hold the pipe open: once the client itself is gone, what
    // the pipe holds then is all there is.
    if (!reaped) reaped = waitpid(pid, &status, WNOHANG) == pid;
    char buffer[4096];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
    if (reaped || n == 0) break;
    if (Clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(ends[0]);
      return result;
    }
    pollfd readable{ends[0], POLLIN, 0};
    poll(&readable, 1, static_cast<int>(kLookInterval.count()));
  }
  if (!reaped) waitpid(pid, &status, 0);
  close(ends[0]);
  result.finished = true;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// One key press in the form each multiplexer hands to its window: tmux's name for the key
// (tmux sends its own xterm form of it), and the bytes GNU screen's window gets.
struct Key {
  std::string tmuxName;
  std::string screenBytes;
  bool text = false;  // typed characters, sent as they are
};

Key Typed(const std::string& text) { return {text, text, true}; }

// screen's own forms: SS3 arrows, `CSI 1~` / `CSI 4~` for Home and End. It has no Ctrl
// forms of its own and passes on the outer terminal's, here xterm's.
const Key kUp{"Up", "\x1bOA"}, kDown{"Down", "\x1bOB"}, kRight{"Right", "\x1bOC"},
    kLeft{"Left", "\x1bOD"}, kHome{"Home", "\x1b[1~"}, kEnd{"End", "\x1b[4~"},
    kIns{"IC", "\x1b[2~"}, kDel{"DC", "\x1b[3~"}, kPgUp{"PPage", "\x1b[5~"},
    kPgDn{"NPage", "\x1b[6~"}, kBackspace{"BSpace", "\x7f"}, kCtrlHome{"C-Home", "\x1b[1;5H"},
    kCtrlEnd{"C-End", "\x1b[1;5F"}, kCtrlF3{"C-F3", "\x1b[1;5R"}, kCtrlF4{"C-F4", "\x1b[1;5S"},
    kCtrlF5{"C-F5", "\x1b[15;5~"}, kCtrlF10{"C-F10", "\x1b[21;5~"}, kEsc{"Escape", "\x1b"},
    kAltO{"M-o", "\x1bo"}, kAltR{"M-r", "\x1br"};

// What a multiplexer shows of its window at one moment.
struct Snapshot {
  std::vector<std::string> rows;  // 25 rows of UTF-8, trailing blanks removed
  int cursorRow = 0;
  int cursorColumn = 0;
  bool bell = false;  // a bell has rung in the window

  // `width` cells from `column` of an ASCII row, blanks kept.
  std::string Cells(int row, int column, int width) const {
    if (row < 1 || row > static_cast<int>(rows.size())) return {};
    std::string text = rows[row - 1];
    text.resize(80, ' ');
    return text.substr(column - 1, width);
  }

  std::string Describe() const {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      out += (i < 9 ? " " : "") + std::to_string(i + 1) + "|" + rows[i] + "\n";
    }
    return out + "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorColumn) +
           (bell ? ", bell rung" : "") + "\n";
  }
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// A multiplexer running the editor in a window of 80x25 through a shell line that keeps the
// window open after the editor ends, so that its last screen can still be read.
class Multiplexer {
 public:
  virtual ~Multiplexer() = default;
  virtual void Press(const Key& key) = 0;
  virtual Snapshot Look() = 0;
  // The window as the multiplexer shows it, glyphs and colours.
  virtual const VirtualTerminal& Display() = 0;
  virtual std::string Name() const = 0;

  // The editor's exit status, once it has ended.
  std::optional<std::string> ExitStatus() const {
    std::optional<std::string> status = own_.Read("exit-status");
    if (!status || status->empty() || status->back() != '\n') return std::nullopt;
    return status->substr(0, status->size() - 1);
  }

  // Looks again and again until `holds` is true or the deadline passes; the last look.
  std::pair<bool, Snapshot> WaitFor(const std::function<bool(const Snapshot&)>& holds,
                                    milliseconds timeout = kDefaultTimeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      Snapshot now = Look();
      if (holds(now)) return {true, now};
      if (Clock::now() >= deadline) return {false, now};
      Pause();
    }
  }

 protected:
  // Runs the editor on MG.CFG in `gameDir`; its status goes to a file of ours.
  std::string EditorCommand(const std::string& gameDir) const {
    return "cd " + ShellQuoted(gameDir) + " && " + ShellQuoted(DEZARIDU_BINARY) +
           " MG.CFG; echo $? > " + ShellQuoted(own_.PathOf("exit-status")) + "; read x";
  }
  virtual void Pause() { poll(nullptr, 0, static_cast<int>(kLookInterval.count())); }

  ScratchDir own_;  // sockets, configuration, the status file
};

class TmuxWindow : public Multiplexer {
 public:
  explicit TmuxWindow(const std::string& gameDir)
      : tmux_(FindProgram("tmux")), socket_(own_.PathOf("tmux.sock")) {
    if (tmux_.empty()) throw std::runtime_error("tmux is not installed");
    // A private socket and no configuration: nothing of a user's tmux server is touched.
    CommandResult started = Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "dz", "-x", "80",
                                  "-y", "25", EditorCommand(gameDir)});
    if (!started.finished || started.exitCode != 0) {
      throw std::runtime_error("tmux new-session failed: " + started.output);
    }
  }
  ~TmuxWindow() override { Tmux({"kill-server"}); }

  void Press(const Key& key) override {
    std::vector<std::string> args = {"send-keys", "-t", "dz"};
    if (key.text) args.push_back("-l");
    args.push_back("--");  // typed text may start with a minus sign
    args.push_back(key.tmuxName);
    CommandResult sent = Tmux(args);
    if (!sent.finished || sent.exitCode != 0) ADD_FAILURE() << "send-keys: " << sent.output;
  }

  Snapshot Look() override {
    CommandResult shown =
        Tmux({"display-message", "-p", "-t", "dz", "#{cursor_y} #{cursor_x} #{window_bell_flag}",
              ";", "capture-pane", "-p", "-t", "dz"});
    Snapshot snapshot;
    std::vector<std::string> lines = SplitLines(shown.output);
    if (!shown.finished || shown.exitCode != 0 || lines.empty()) return snapshot;
    std::istringstream cursor(lines[0]);
    int bell = 0;
    cursor >> snapshot.cursorRow >> snapshot.cursorColumn >> bell;
    ++snapshot.cursorRow;  // tmux counts from 0
    ++snapshot.cursorColumn;
    snapshot.bell = bell != 0;
    snapshot.rows.assign(lines.begin() + 1, lines.end());
    return snapshot;
  }

  // capture-pane -e gives the cells' colours as SGR sequences, row after row.
  const VirtualTerminal& Display() override {
    CommandResult shown = Tmux({"capture-pane", "-p", "-e", "-t", "dz"});
    colours_ = std::make_unique<VirtualTerminal>(25, 80);
    std::vector<std::string> lines;
    std::istringstream in(shown.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      colours_->Feed(lines[i]);
      if (i + 1 < lines.size()) colours_->Feed("\r\n");
    }
    return *colours_;
  }

  std::string Name() const override { return "tmux"; }

  CommandResult Tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {tmux_, "-S", socket_});
    return RunCommand(args, CleanEnvironment(own_.Path()));
  }

 private:
  std::string tmux_;
  std::string socket_;
  std::unique_ptr<VirtualTerminal> colours_;
};

// GNU screen needs a terminal to take its size from, so it runs attached in the harness's
// pty of 80x25; the outer emulator shows its display with colours and bells.
class ScreenWindow : public Multiplexer {
 public:
  explicit ScreenWindow(const std::string& gameDir)
      : screen_(FindProgram("screen")),
        name_("dezaridu-" + std::to_string(getpid()) + "-" + std::to_string(++sessions_)),
        sockets_(own_.PathOf("sockets")) {
    if (screen_.empty()) throw std::runtime_error("GNU screen is not installed");
    // screen insists on a socket directory of mode 700 owned by the user.
    if (mkdir(sockets_.c_str(), 0700) != 0) throw std::runtime_error("mkdir " + sockets_);
    environment_ = CleanEnvironment(own_.Path(), {"SCREENDIR=" + sockets_});
    // No status line (the window keeps all 25 rows) and bells passed on as bells.
    // No login record (which root's CI container may not have) either.
    own_.Write("screenrc",
               "startup_message off\nhardstatus off\nvbell off\ndefutf8 on\ndeflogin off\n");
    SessionOptions options;
    options.argv = {screen_,
                    "-S",
                    name_,
                    "-c",
                    own_.PathOf("screenrc"),
                    "/bin/sh",
                    "-c",
                    EditorCommand(gameDir)};
    options.workingDirectory = own_.Path();
    // The machine's own screenrc is left out where screen allows it.
    options.extraEnvironment = {"HOME=" + own_.Path(), "SCREENDIR=" + sockets_,
                                "SYSSCREENRC=/dev/null"};
    session_ = std::make_unique<PtySession>(options);
  }
  ~ScreenWindow() override {
    Screen({"-X", "quit"});
    session_.reset();
    // A server that missed the quit would live on, detached, with the editor: its socket
    // is named after its process.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(sockets_, ignored)) {
      const pid_t server = std::atoi(entry.path().filename().c_str());
      if (server > 0) kill(server, SIGHUP);
    }
  }

  void Press(const Key& key) override {
    CommandResult sent = Screen({"-p", "0", "-X", "stuff", key.screenBytes});
    if (!sent.finished || sent.exitCode != 0) ADD_FAILURE() << "stuff: " << sent.output;
  }

  Snapshot Look() override {
    session_->Pump();
    Snapshot snapshot;
    // The hardcopy is written by screen's server after the client has gone: a file that
    // is missing or cut short only fails this look.
    const std::string copy = own_.PathOf("hardcopy");
    unlink(copy.c_str());
    CommandResult taken = Screen({"-p", "0", "-X", "hardcopy", copy});
    std::optional<std::string> text = own_.Read("hardcopy");
    if (!taken.finished || taken.exitCode != 0 || !text) return snapshot;
    snapshot.rows = SplitLines(*text);
    CursorInfo cursor = session_->Screen().Cursor();
    snapshot.cursorRow = cursor.row;
    snapshot.cursorColumn = cursor.column;
    snapshot.bell = session_->Screen().Bells() > 0;
    return snapshot;
  }

  const VirtualTerminal& Display() override {
    session_->Pump();
    return session_->Screen();
  }

  std::string Name() const override { return "GNU screen"; }

  // Types on the outer terminal's keyboard, for screen to pass on to its window.
  void TypeOnTerminal(std::string_view bytes) { session_->SendKeys(bytes); }

 protected:
  // Waits on screen's display output rather than blind.
  void Pause() override {
    session_->WaitFor([](const VirtualTerminal&) { return false; }, kLookInterval);
  }

 private:
  CommandResult Screen(std::vector<std::string> args) const {
    args.insert(args.begin(), {screen_, "-S", name_});
    return RunCommand(args, environment_);
  }

  static inline std::atomic<int> sessions_{0};
  std::string screen_;
  std::string name_;
  std::string sockets_;
  std::vector<std::string> environment_;
  std::unique_ptr<PtySession> session_;
};

// Fields 1-17 of the form.
constexpr const auto& kFields = kSettingFields;

std::string Padded(std::string text, int width) {
  text.resize(width, ' ');
  return text;
}

// A few keys of each kind, and where the cursor stands and what a field shows after them.
struct Step {
  const char* what;
  std::vector<Key> keys;
  int cursorRow, cursorColumn;
  int field = 0;  // a field whose cells must show `text` (0: none)
  std::string text = {};
  bool bell = false;  // the editor must have beeped
};

const std::vector<Step>& EditingSteps() {
  static const std::vector<Step> steps = {
      {"Down moves to the next field", {kDown}, 4, 35, 2, "Riverside BBS"},
      {"End goes just past the text", {kEnd}, 4, 48},
      {"Backspace removes the character left", {kBackspace}, 4, 47, 2, "Riverside BB"},
      {"typing overwrites and moves on", {Typed("S!")}, 4, 49, 2, "Riverside BBS!"},
      {"Home goes to the first character", {kHome}, 4, 35},
      {"Right and Left move in the field", {kRight, kRight, kRight, kLeft}, 4, 37},
      {"Del pulls the rest left", {kDel}, 4, 37, 2, "Rierside BBS!"},
      {"Ins makes typing insert, Ins again overwrite",
       {kIns, Typed("v"), kIns, Typed("E")},
       4,
       39,
       2,
       "RivErside BBS!"},
      {"Left, then typing over", {kLeft, Typed("e")}, 4, 39, 2, "Riverside BBS!"},
      {"Ctrl-End goes to the field's last column", {kCtrlEnd}, 4, 74},
      {"Ctrl-Home goes to its first column", {kCtrlHome}, 4, 35},
      {"Ctrl-F4 copies, Ctrl-F5 pastes in the field above",
       {kCtrlF4, kUp, kCtrlF5},
       3,
       35,
       1,
       "Riverside BBS!"},
      {"Alt-O moves on a field", {kAltO, kAltO}, 5, 35, 3, "John"},
      {"Ctrl-F3 clears the field", {kCtrlF3}, 5, 35, 3, ""},
      {"typing fills the cleared field", {Typed("Ann")}, 5, 38, 3, "Ann"},
      {"Esc in the last name only beeps", {kDown, kEsc}, 6, 35, 4, "Doe", true},
      {"editing goes on after Esc", {kEnd, Typed("-Smith")}, 6, 44, 4, "Doe-Smith"},
      {"Alt-R moves left", {kAltR}, 6, 43},
      {"PgDn goes to the last field",
       {kPgDn, Typed("Better luck next time.")},
       21,
       44,
       17,
       "Better luck next time."},
      {"PgUp goes to the first field", {kPgUp}, 3, 35},
  };
  return steps;
}

bool FieldShows(const Snapshot& s, int field, const std::string& text) {
  const SettingField& place = kFields[field - 1];
  return s.Cells(place.row, place.column, place.width) == Padded(text, place.width);
}

// Screen colours around the labels, field colours in the fields, as the multiplexer shows
// them. Only cells that hold a character: a capture leaves out the blanks that end a row.
void ExpectFormColours(const VirtualTerminal& t) {
  struct {
    int row, column, foreground, background;
  } kCells[] = {
      {1, 5, kBrightWhite, kScreenBlue},
      {2, 80, kBrightWhite, kScreenBlue},
      {3, 2, kBrightWhite, kScreenBlue},
      {3, 35, kYellow, kBlack},
      {4, 35, kYellow, kBlack},
      {12, 22, kYellow, kBlack},
      {23, 25, kBrightWhite, kScreenBlue},
      {8, 40, kBrightWhite, kScreenBlue},
  };
  for (const auto& c : kCells) {
    ScreenCell cell = t.CellAt(c.row, c.column);
    EXPECT_EQ(cell.foreground, c.foreground) << c.row << "," << c.column << "\n" << t.Dump();
    EXPECT_EQ(cell.background, c.background) << c.row << "," << c.column;
  }
  // The blank between a label and its field is blue too.
  EXPECT_EQ(t.CellAt(3, 30).background, kScreenBlue);
}

// Runs the steps, ends by Ctrl-F10 and checks the screen and both files.
void EditAndSave(Multiplexer& mux, const ScratchDir& game) {
  auto [begun, first] = mux.WaitFor([](const Snapshot& s) {
    return s.rows.size() == 25 && s.rows[0] == kTitleRow && s.cursorRow == 3 &&
           s.cursorColumn == 35 && FieldShows(s, 8, kComments[0]);
  });
  ASSERT_TRUE(begun) << mux.Name() << " shows no form\n" << first.Describe();
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "\u2550";  // the double line, character 205
  EXPECT_EQ(first.rows[2], " Path/filename of BBS file:       C:\\BBS\\DOORS\\MG.DAT");
  EXPECT_EQ(first.rows[22], "                        Press ARROW KEYS to move cursor");
  EXPECT_FALSE(first.bell);
  const VirtualTerminal& display = mux.Display();
  // screen's hardcopy keeps only the low byte of each character: glyphs are read here.
  EXPECT_EQ(display.RowText(2), rule);
  EXPECT_EQ(display.RowText(22), rule);
  ExpectFormColours(display);

  for (const Step& step : EditingSteps()) {
    SCOPED_TRACE(step.what);
    for (const Key& key : step.keys) mux.Press(key);
    auto [held, seen] = mux.WaitFor([&step](const Snapshot& s) {
      return s.cursorRow == step.cursorRow && s.cursorColumn == step.cursorColumn &&
             (step.field == 0 || FieldShows(s, step.field, step.text)) && (!step.bell || s.bell);
    });
    ASSERT_TRUE(held) << "expected the cursor at " << step.cursorRow << "," << step.cursorColumn
                      << "\n"
                      << seen.Describe();
  }

  mux.Press(kCtrlF10);
  auto [ended, last] = mux.WaitFor([&mux](const Snapshot& s) {
    return mux.ExitStatus().has_value() && s.rows.size() >= 24 &&
           s.rows[23].find("Updating MG.CFG") != std::string::npos;
  });
  ASSERT_TRUE(ended) << "no end after Ctrl-F10\n" << last.Describe();
  EXPECT_EQ(mux.ExitStatus(), "0");
  // The message covers the help text from column 30 on, no further.
  EXPECT_EQ(last.rows[23], std::string(27, ' ') + "PrUpdating MG.CFGediting");
  EXPECT_EQ(last.rows[0], kTitleRow);
  EXPECT_TRUE(FieldShows(last, 1, "Riverside BBS!")) << last.Describe();

  EXPECT_EQ(game.Read("MG.CFG"),
            "Riverside BBS!\r\nRiverside BBS!\r\nAnn\r\nDoe-Smith\r\n5\r\n100\r\nBANKRUPT\r\n");
  std::vector<std::string> comments = kComments;
  comments[9] = "Better luck next time.";
  EXPECT_EQ(game.Read("MG.TXT"), Joined(comments));
}

ScratchDir& GameDir(ScratchDir& dir) {
  dir.Write("MG.CFG", kConfigFile);
  dir.Write("MG.TXT", Joined(kComments));
  return dir;
}

TEST(MultiplexerTest, EditsAndSavesInsideTmux) {
  ScratchDir game;
  TmuxWindow tmux(GameDir(game).Path());
  EditAndSave(tmux, game);
}

TEST(MultiplexerTest, EditsAndSavesInsideGnuScreen) {
  ScratchDir game;
  ScreenWindow screen(GameDir(game).Path());
  EditAndSave(screen, game);
}

// A sysop's xterm around screen: screen knows no Ctrl forms of the editing and function
// keys and must pass the outer terminal's on unchanged.
TEST(MultiplexerTest, GnuScreenPassesOnTheOuterTerminalsCtrlKeys) {
  const struct {
    const char* what;
    std::string bytes;  // as xterm sends them once screen has set application cursor keys
    int cursorRow, cursorColumn;
    int field;
    std::string text;
  } kCases[] = {
      {"Down", "\x1bOB", 4, 35, 2, "Riverside BBS"},
      {"Ctrl-F3", "\x1b[1;5R", 4, 35, 2, ""},
      {"typing", "Lantern", 4, 42, 2, "Lantern"},
      {"Ctrl-End", "\x1b[1;5F", 4, 74, 2, "Lantern"},
      {"Ctrl-Home", "\x1b[1;5H", 4, 35, 2, "Lantern"},
      {"Ctrl-F4, Up, Ctrl-F5", "\x1b[1;5S\x1bOA\x1b[15;5~", 3, 35, 1, "Lantern"},
  };
  ScratchDir game;
  ScreenWindow screen(GameDir(game).Path());
  auto [begun, first] = screen.WaitFor(
      [](const Snapshot& s) { return s.cursorRow == 3 && FieldShows(s, 2, "Riverside BBS"); });
  ASSERT_TRUE(begun) << first.Describe();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    screen.TypeOnTerminal(c.bytes);
    auto [held, seen] = screen.WaitFor([&c](const Snapshot& s) {
      return s.cursorRow == c.cursorRow && s.cursorColumn == c.cursorColumn &&
             FieldShows(s, c.field, c.text);
    });
    ASSERT_TRUE(held) << seen.Describe();
  }
  screen.TypeOnTerminal(kCtrlF10.screenBytes);
  auto [ended, last] =
      screen.WaitFor([&screen](const Snapshot&) { return screen.ExitStatus().has_value(); });
  ASSERT_TRUE(ended) << "no end after Ctrl-F10\n" << last.Describe();
  EXPECT_EQ(screen.ExitStatus(), "0");
  EXPECT_EQ(game.Read("MG.CFG"), "Lantern\r\nLantern\r\nJohn\r\nDoe\r\n5\r\n100\r\nBANKRUPT\r\n");
}

}  // namespace
}  // namespace dezaridu::e2e
