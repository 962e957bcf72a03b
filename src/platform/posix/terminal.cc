// The terminal: raw keys, the screen's bytes, the report and the way back.
#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "console/key_decoder.h"
#include "platform/posix/describe_fd.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_database.h"
#include "platform/posix/write_all.h"
#include "support/termination.h"

namespace dezaridu {
namespace {

bool EnvironmentHas(const char* name) { return std::getenv(name) != nullptr; }

// Waits for a terminal that takes output slowly until the run is to end.
bool RunGoesOn() { return !TerminationRequested(); }

// The names compared here are ASCII: the C library's locale tables are not needed (reading
// them alone would page in 64 KiB of it).
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The character set the locale names, read off the environment as setlocale(3) would take
// it (LC_ALL, then LC_CTYPE, then LANG): the part of the name after its dot, as in
// "en_GB.UTF-8" or "C.utf8". Loading the locale itself would cost the start its data files
// and a quarter of the program's memory, only to learn this.
Charset LocaleCharset() {
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return Charset::Ascii;  // C, POSIX, or no set named
  std::string codeset;
  for (char c : name.substr(dot + 1, name.find('@', dot) - dot - 1)) {
    if (c != '-' && c != '_') codeset += AsciiLower(c);
  }
  if (codeset == "utf8") return Charset::Utf8;
  if (codeset == "ibm437" || codeset == "cp437") return Charset::Cp437;
  return Charset::Ascii;
}

// The sysop's choice first; then the terminals that draw code page 437 themselves; then
// the locale's character set.
Charset ChooseCharset(std::string_view term) {
  if (const char* chosen = std::getenv("DEZARIDU_CHARSET")) {
    if (SameName(chosen, "utf8") || SameName(chosen, "utf-8")) return Charset::Utf8;
    if (SameName(chosen, "cp437")) return Charset::Cp437;
    if (SameName(chosen, "ascii")) return Charset::Ascii;
  }
  if (TermDrawsCp437(term)) return Charset::Cp437;
  return LocaleCharset();
}

// The terminal's erase character, -1 where keys do not come from a terminal.
int EraseCharacter(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0 || modes.c_cc[VERASE] == _POSIX_VDISABLE) return -1;
  return modes.c_cc[VERASE];
}

}  // namespace

TerminalSetup StandardTerminalSetup() {
  TerminalSetup setup;
  setup.inputFd = STDIN_FILENO;
  setup.reportFd = STDOUT_FILENO;
  if (isatty(STDOUT_FILENO)) {
    setup.screenFd = STDOUT_FILENO;
  } else if (const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC); fd >= 0) {
    setup.screenFd = fd;
    setup.ownsScreenFd = true;
  }
  const char* termValue = std::getenv("TERM");
  const std::string_view term = termValue ? termValue : "";
  const Charset charset = ChooseCharset(term);
  setup.render.charset = charset;
  setup.render.plainAnsi = TermIsPlainAnsi(term);
  setup.keys.charset = charset;  // until the terminal's own keys are known
  setup.keysWhenRead = [term = std::string(term), inputFd = setup.inputFd, charset] {
    // Redirected input is read byte by byte: it needs no entry.
    const bool keysFromTerminal = isatty(inputFd) == 1;
    return BuildKeyProfile(term, keysFromTerminal ? ReadTerminalEntry(term.c_str()) : nullptr,
                           EraseCharacter(inputFd), charset);
  };
  setup.render.linuxCursor = term.starts_with("linux");
  setup.dumb = setup.screenFd >= 0 && term == "dumb";
  // GNU screen does not paint erased cells in the current background; tmux (even inside
  // screen) does.
  setup.render.backgroundColourErase =
      EnvironmentHas("TMUX") || !(EnvironmentHas("STY") || term.starts_with("screen"));
  return setup;
}

Terminal::Terminal(ScreenBuffer& screen) : Terminal(screen, StandardTerminalSetup()) {}

Terminal::Terminal(ScreenBuffer& screen, const TerminalSetup& setup)
    : screen_(screen), setup_(setup), renderer_(setup.render), modes_(setup.render.plainAnsi) {
  inputIsTerminal_ = isatty(setup_.inputFd) == 1;
  // The terminal's own keys may come later (keysWhenRead); the room for what reads bring is
  // taken now.
  reader_.emplace(static_cast<KeyInput&>(*this), inputIsTerminal_, setup_.keys);
  outputIsTerminal_ = isatty(setup_.reportFd) == 1;
  termios found{};
  const bool takeModes = inputIsTerminal_ && tcgetattr(setup_.inputFd, &found) == 0;
  // The way back is ready before anything changes.
  OpenScreenWriter();
  plan_.SetScreen(writeFd_, ownWriteFd_);
  static_assert(kScreenRows == 25);
  plan_.SetBelowForm("\x1b[25H\r\n");
  if (takeModes) plan_.SetModes(setup_.inputFd, found);
  ArmHandBack(&plan_);
  try {
    PrepareHandBack();
    if (takeModes) {
      termios raw = found;
      // No echo, no line editing, no signals from keys (Ctrl-C is a key), no flow
      // control, no CR/NL translation, 8-bit bytes; the output adds no CR either, we send
      // our own.
      raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      raw.c_oflag &= ~OPOST;
      raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(setup_.inputFd, TCSADRAIN, &raw);
    }
    if (setup_.screenFd >= 0) {
      FollowResize();
      WriteScreen(modes_.SetUp() + renderer_.SetUp());
      PrepareHandBack();
    }
  } catch (...) {
    Restore();
    throw;
  }
}

Terminal::~Terminal() {
  try {
    Restore();
  } catch (...) {
    // Nothing may escape a destructor; the modes were handed back before anything threw.
  }
}

void Terminal::OpenScreenWriter() {
  writeFd_ = setup_.screenFd;
  if (writeFd_ < 0) return;
  if (setup_.ownsScreenFd) {
    fcntl(writeFd_, F_SETFL, fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
    ownWriteFd_ = true;
    return;
  }
  // The shell shares the screen's file description: a non-blocking one of our own, opened
  // from the terminal's name, leaves its flags alone. Without it, each write switches the
  // shared one for its duration. Linux opens the terminal through the descriptor's entry in
  // /proc, without the C library's search for the terminal's name; elsewhere the name is
  // looked up.
  char name[256] = "/proc/self/fd/";
  const std::size_t prefix = std::strlen(name);
  *std::to_chars(name + prefix, name + sizeof name - 1, setup_.screenFd).ptr = '\0';
  int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (ttyname_r(setup_.screenFd, name, sizeof name) != 0) return;
    fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
  }
  struct stat opened {};
  struct stat screen {};
  if (DescribeFd(fd, &opened) == 0 && DescribeFd(setup_.screenFd, &screen) == 0 &&
      S_ISCHR(opened.st_mode) && opened.st_rdev == screen.st_rdev) {
    writeFd_ = fd;
    ownWriteFd_ = true;
  } else {
    close(fd);
  }
}

void Terminal::FollowResize() {
  winsize size{};
  if (ioctl(setup_.screenFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    renderer_.Resize(size.ws_row, size.ws_col);
  } else {
    renderer_.Resize(kScreenRows, kScreenColumns);
  }
}

void Terminal::WriteScreen(std::string_view bytes) {
  if (writeFd_ < 0 || screenGone_ || bytes.empty()) return;
  // Failed: the terminal is gone. Given up: it stopped reading and the run is to end.
  if (WriteToTerminal(writeFd_, ownWriteFd_, bytes, RunGoesOn) != WriteResult::Written) {
    screenGone_ = true;
  }
}

void Terminal::PrepareHandBack() {
  if (setup_.screenFd < 0) return;
  // The renderer goes on drawing: only the bytes are taken now.
  plan_.SetBytes(renderer_.HandBackBytes() + modes_.HandBackBytes());
  // The shell's prompt starts on a line of its own.
  plan_.SetLineEndNeeded(renderer_.CursorColumn() != 1);
}

void Terminal::Update() {
  const int bells = screen_.TakeBells();
  if (setup_.screenFd < 0 || screenGone_ || reportOnScreen_ || restored_) return;
  if (TakeResizeRequest()) FollowResize();
  WriteScreen(renderer_.Render(screen_, bells));
  PrepareHandBack();
}

KeyReader& Terminal::Reader(bool reportWait) {
  if (setup_.keysWhenRead) {
    const std::function<KeyProfile()> keysWhenRead = std::exchange(setup_.keysWhenRead, nullptr);
    try {
      reader_->UseProfile(keysWhenRead());
    } catch (const std::bad_alloc&) {
      // Memory gone while the fatal report waits for a key: the keys every terminal shares
      // still end the wait. Anywhere else it is the run's own failure.
      if (!reportWait) throw;
    }
  }
  return *reader_;
}

std::optional<std::string> Terminal::ReadKey(bool anyKey) {
  return TakeKey(
      Reader(anyKey), anyKey, [this](TerminalAnswer answer) { TakeAnswer(answer); },
      [this] {
        // A typed character that the files cannot hold: refused with a beep, as a field
        // refuses a character of the wrong kind.
        screen_.Beep();
        Update();
      });
}

InputEvent Terminal::Wait(int timeoutMilliseconds, std::string& bytes) {
  pollfd watched[2] = {{setup_.inputFd, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
  const nfds_t count = SignalWakeFd() >= 0 ? 2 : 1;
  const int ready = poll(watched, count, timeoutMilliseconds);
  if (ready < 0) {
    return errno == EINTR || errno == EAGAIN ? InputEvent::Woken : InputEvent::Ended;
  }
  if (ready == 0) return InputEvent::Silence;
  if (count == 2 && watched[1].revents != 0) DrainSignalWakeFd();
  if (TerminationRequested()) throw TerminationRaised{};
  if (TakeResizeRequest()) {
    FollowResize();
    Update();
  }
  if (watched[0].revents & POLLNVAL) return InputEvent::Ended;
  if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR))) return InputEvent::Woken;
  char buffer[256];
  const ssize_t n = read(setup_.inputFd, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    return InputEvent::Bytes;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputEvent::Woken;
  return InputEvent::Ended;  // a hung-up terminal reads as an error: no more keys either
}

std::string Terminal::PollKey() {
  Present();
  // Asked once the form is up, so that the question never holds up the first frame; keys
  // are read as usual while the answer is on its way.
  // Plain ANSI terminals are not asked: they may print what they do not know.
  if (keyboardProtocol_ == KeyboardProtocol::NotAsked && inputIsTerminal_ && setup_.screenFd >= 0 &&
      !screenGone_ && !setup_.render.plainAnsi) {
    WriteScreen(modes_.AskKeyboardProtocol() + renderer_.PlaceCursorAgain());
    PrepareHandBack();
    keyboardProtocol_ = KeyboardProtocol::Asked;
  }
  return *ReadKey(false);
}

void Terminal::TakeAnswer(TerminalAnswer answer) {
  if (keyboardProtocol_ != KeyboardProtocol::Asked) return;
  if (answer == TerminalAnswer::KeyboardFlags) {
    if (!restored_ && !reportOnScreen_) WriteScreen(modes_.PushKeyboardFlags());
    keyboardProtocol_ = KeyboardProtocol::Pushed;
    // The pop must be part of every way back from now on.
    PrepareHandBack();
  } else {
    // tmux and GNU screen answer here without the protocol: Esc stays timed there.
    keyboardProtocol_ = KeyboardProtocol::Lacking;
  }
}

void Terminal::WriteReport(std::string_view text) {
  if (setup_.screenFd < 0 || setup_.screenFd != setup_.reportFd) {
    WriteAllToFd(setup_.reportFd, text);
    return;
  }
  // The screen's terminal went away, or stopped reading when the run was to end.
  if (screenGone_) return;
  if (!reportOnScreen_) {
    // The report starts where the program's cursor stands, in its current colours.
    try {
      Update();
      WriteScreen(renderer_.SetColours(screen_.Colours()));
    } catch (const std::bad_alloc&) {
      // Out of memory: the report goes where the cursor stands, in the colours in force.
    }
    reportColumn_ = renderer_.CursorColumn();
    renderer_.ForgetScreen();
    reportOnScreen_ = true;
  }
  for (char c : text) {
    if (c == '\r') {
      reportColumn_ = 1;
    } else if (c != '\n' && reportColumn_) {
      ++*reportColumn_;
    }
  }
  WriteScreen(text);
  plan_.SetLineEndNeeded(reportColumn_ != 1);
}

void Terminal::WaitAnyKey() {
  if (inputIsTerminal_) tcflush(setup_.inputFd, TCIFLUSH);
  Reader(true).Discard();
  ReadKey(true);
}

void Terminal::Restore(HandBackPlace place) {
  if (restored_) return;
  try {
    Update();
  } catch (...) {
    // Out of memory: the last frame is lost, the hand-back needs none.
  }
  plan_.Run(place);
  DisarmHandBack(&plan_);
  if (ownWriteFd_) {
    close(writeFd_);
  } else if (setup_.ownsScreenFd) {
    close(setup_.screenFd);
  }
  restored_ = true;
}

}  // namespace dezaridu
