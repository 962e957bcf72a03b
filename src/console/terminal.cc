// The terminal: raw keys, the screen's bytes, the report and the way back.
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/key_decoder.h"
#include "support/termination.h"

namespace dezaridu {
namespace {

bool EnvironmentHas(const char* name) { return std::getenv(name) != nullptr; }

// Writes all of `bytes`, waiting out interruptions and a full non-blocking descriptor.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      return false;
    }
  }
  return true;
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
  // The locale's character set, as main took it from the environment at start.
  setup.render.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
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
    : screen_(screen), setup_(setup), renderer_(setup.render) {
  inputIsTerminal_ = isatty(setup_.inputFd) == 1;
  reader_.emplace(static_cast<KeyInput&>(*this), inputIsTerminal_);
  outputIsTerminal_ = isatty(setup_.reportFd) == 1;
  if (setup_.screenFd >= 0 && setup_.ownsScreenFd) {
    undo_.push_back([fd = setup_.screenFd] { close(fd); });
  }
  termios found{};
  if (inputIsTerminal_ && tcgetattr(setup_.inputFd, &found) == 0) {
    termios raw = found;
    // No echo, no line editing, no signals from keys (Ctrl-C is a key), no flow control,
    // no CR/NL translation, 8-bit bytes; the output adds no CR either, we send our own.
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~(CSIZE | PARENB)) | CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(setup_.inputFd, TCSADRAIN, &raw) == 0) {
      undo_.push_back([fd = setup_.inputFd, found] { tcsetattr(fd, TCSADRAIN, &found); });
    }
  }
  if (setup_.screenFd >= 0) {
    FollowResize();
    WriteScreen(renderer_.SetUp());
    undo_.push_back([this] { HandBackScreen(); });
  }
}

Terminal::~Terminal() {
  try {
    Restore();
  } catch (...) {
    // Nothing may escape a destructor; the modes were handed back before anything threw.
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
  if (setup_.screenFd < 0 || screenGone_ || bytes.empty()) return;
  if (!WriteAll(setup_.screenFd, bytes)) screenGone_ = true;
}

void Terminal::Update() {
  const int bells = screen_.TakeBells();
  if (setup_.screenFd < 0 || screenGone_ || reportOnScreen_ || restored_) return;
  if (TakeResizeRequest()) FollowResize();
  WriteScreen(renderer_.Render(screen_, bells));
}

std::optional<std::string> Terminal::ReadKey(bool anyKey) {
  for (;;) {
    if (TerminationRequested()) throw TerminationRaised{};
    const std::optional<DecodedKey> decoded = reader_->Next();
    if (!decoded) {
      if (anyKey) return std::nullopt;
      throw InputExhausted{};
    }
    if (decoded->answer != TerminalAnswer::None) {
      TakeAnswer(decoded->answer);
      continue;
    }
    if (anyKey || !decoded->key.empty()) return decoded->key;
  }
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
  if (keyboardProtocol_ == KeyboardProtocol::NotAsked && inputIsTerminal_ && setup_.screenFd >= 0 &&
      !screenGone_) {
    WriteScreen(renderer_.AskKeyboardProtocol());
    keyboardProtocol_ = KeyboardProtocol::Asked;
  }
  return *ReadKey(false);
}

void Terminal::TakeAnswer(TerminalAnswer answer) {
  if (keyboardProtocol_ != KeyboardProtocol::Asked) return;
  if (answer == TerminalAnswer::KeyboardFlags) {
    if (!restored_ && !reportOnScreen_) WriteScreen(renderer_.PushKeyboardFlags());
    keyboardProtocol_ = KeyboardProtocol::Pushed;
  } else {
    // tmux and GNU screen answer here without the protocol: Esc stays timed there.
    keyboardProtocol_ = KeyboardProtocol::Lacking;
  }
}

void Terminal::WriteReport(std::string_view text) {
  std::string bytes;
  if (setup_.screenFd >= 0 && setup_.screenFd == setup_.reportFd && !screenGone_) {
    if (!reportOnScreen_) {
      // The report starts where the program's cursor stands, in its current colours.
      Update();
      bytes = renderer_.SetColours(screen_.Colours());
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
  }
  bytes += text;
  WriteAll(setup_.reportFd, bytes);
}

void Terminal::WaitAnyKey() {
  if (inputIsTerminal_) tcflush(setup_.inputFd, TCIFLUSH);
  reader_->Discard();
  ReadKey(true);
}

void Terminal::HandBackScreen() {
  std::string bytes = renderer_.HandBack();
  const std::optional<int> column = reportOnScreen_ ? reportColumn_ : renderer_.CursorColumn();
  // The shell's prompt starts on a line of its own.
  if (column != 1) bytes += "\r\n";
  WriteScreen(bytes);
}

void Terminal::Restore() {
  if (restored_) return;
  Update();
  restored_ = true;
  while (!undo_.empty()) {
    const std::function<void()> step = std::move(undo_.back());
    undo_.pop_back();
    step();
  }
}

}  // namespace dezaridu
