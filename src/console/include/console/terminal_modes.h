// The modes of the xterm family that the editor switches on while the form is up, and
// their undoing: the cursor keys and keypad in application mode (so that every key comes in
// its usual form), Alt as an ESC prefix (the terminal's own setting saved first), and the
// kitty keyboard protocol where the terminal has it. Pure: it returns bytes.
#pragma once

#include <string>

namespace dezaridu {

class TerminalModes {
 public:
  // `plainAnsi`: an ANSI-BBS or SCO terminal, which knows none of these; nothing is
  // switched or asked there.
  explicit TerminalModes(bool plainAnsi) : plainAnsi_(plainAnsi) {}

  // The bytes that switch the modes on, once at start.
  std::string SetUp();

  // The question whether the terminal speaks the kitty keyboard protocol (`CSI ? u`),
  // followed by one every terminal answers (`CSI c`): an answer to the second alone is a
  // no. A terminal that overlooks the `?` takes `CSI u` for "restore the saved cursor", so
  // the caller places the cursor again after it.
  std::string AskKeyboardProtocol() const;

  // The bytes that push the protocol's first flag (Esc, the keypad and keys with Ctrl or Alt
  // as unambiguous sequences). Only after a yes.
  std::string PushKeyboardFlags();

  // The bytes that undo every mode switched on so far (the pushed flag popped first).
  std::string HandBackBytes() const;
  // The same, after which nothing is switched on any more.
  std::string HandBack();

 private:
  bool plainAnsi_;
  bool setUp_ = false;
  bool keyboardFlagsPushed_ = false;
};

}  // namespace dezaridu
