// The floor: the least a program can do to show the form. Its frame was composed when it
// was built (floor_frame.cc); it sends it in one write and waits for one key. It is linked
// as the editor is, so that what it costs is what any such program pays.
#include <termios.h>
#include <unistd.h>

namespace {

constexpr unsigned char kFrame[] = {
#include "floor_frame.inc"
};

}  // namespace

int main() {
  termios saved{};
  const bool terminal = tcgetattr(0, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
  }
  if (write(1, kFrame, sizeof kFrame) != static_cast<ssize_t>(sizeof kFrame)) return 1;
  char key;
  (void)!read(0, &key, 1);
  if (terminal) tcsetattr(0, TCSANOW, &saved);
  const char kHandBack[] = "\x1b[0m\r\n";
  (void)!write(1, kHandBack, sizeof kHandBack - 1);
  return 0;
}
