// The scripted runs: the files a run starts from, its keys, and the bytes it must leave.
#include "e2e/key_scripts.h"

#include "e2e/expected_form.h"

namespace dezaridu::e2e {
namespace {

// The starting values of the scripts: seven configuration lines and ten comment lines, turned into
// file bytes by Lines.
const std::vector<std::string> kConfig = {
    "C:\\BBS\\GAME.DAT", "Caf\x82 BBS", "Bob", "Smith", "5", "100", "BANKRUPT"};
const std::vector<std::string> kComments = {
    "Well done \x01!", "W2", "W3", "W4", "W5", "L1", "L2", "L3", "L4", "L5"};

// Takes `values` by value, so each call returns a changed copy and the constants stay untouched.
// Nested calls change two entries. `index` must be in range, as `operator[]` does no check.
std::vector<std::string> With(std::vector<std::string> values, std::size_t index,
                              const std::string& value) {
  values[index] = value;
  return values;
}

}  // namespace

// In the first script the comments after differ from those before only at index 8, which takes the
// value of index 9 ("L5"). A script with std::nullopt before starts with neither file present.
const std::vector<KeyScript> kKeyScripts = {
    {"Ctrl-F10 from a middle field: text added at the end, a field cleared and typed, a "
     "comment copied into another",
     Lines(kConfig), Lines(kComments),
     "{Down}{End} Deluxe{Down}{Ctrl-F3}Ann{PgDn}{Ctrl-F4}{Up}{Ctrl-F5}{Ctrl-F10}",
     Lines(With(With(kConfig, 1, "Caf\x82 BBS Deluxe"), 2, "Ann")),
     Lines(With(kComments, 8, "L5"))},
    {"Esc: every value at its field's width; Esc on the sysop's last name and a letter in a "
     "number only beep",
     std::nullopt, std::nullopt,
     "{Down}{Down}Ann{Down}{Esc}{Down}12a3{Down}{Down}b{Down}Good game{Esc}",
     Lines({Padded("", 40), Padded("", 40), Padded("Ann", 20), Padded("", 20), "123", "   ",
            "NOBANKRUPT"}),
     Lines({Padded("Good game", 55), Padded("", 55), Padded("", 55), Padded("", 55), Padded("", 55),
            Padded("", 55), Padded("", 55), Padded("", 55), Padded("", 55), Padded("", 55)})},
    {"Enter on the last field: insert, Del and Backspace; an empty first comment leaves the "
     "comments file as it was",
     Lines(With(kConfig, 6, "NOBANKRUPT")), Lines(With(kComments, 0, "")),
     "{Ins}X{Right}{Right}{Del}{Backspace}{Down}{Down}{Ctrl-End}y{PgDn}{Enter}",
     Lines({"XCBBS\\GAME.DAT", "Caf\x82 BBS", "Bob                y", "Smith", "5", "100",
            "NOBANKRUPT"}),
     Lines(With(kComments, 0, ""))},
};

// Walks the script character by character. A '{' with a later '}' yields the name between them,
// and any other character yields itself, including a '{' with no '}' after it. For example,
// "{Down}ab" gives "Down", "a", "b", and "{}" gives an empty name.
std::vector<std::string> KeysOf(const std::string& script) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const std::size_t close = script[i] == '{' ? script.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      keys.emplace_back(1, script[i]);
    } else {
      keys.push_back(script.substr(i + 1, close - i - 1));
      // Jumping to the '}' lets the loop's increment step just past it.
      i = close;
    }
  }
  return keys;
}

}  // namespace dezaridu::e2e
