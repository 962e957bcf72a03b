// The key reader with a scripted input: the Esc decision rests on silence seen after the
// ESC, never on when the bytes were read.
#include "console/key_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace dezaridu {
namespace {

// Plays back what each wait sees, and records the timeout each wait was given.
class ScriptedInput final : public KeyInput {
 public:
  explicit ScriptedInput(std::deque<std::pair<InputEvent, std::string>> script)
      : script_(std::move(script)) {}
  InputEvent Wait(int timeoutMilliseconds, std::string& bytes) override {
    timeouts.push_back(timeoutMilliseconds);
    if (script_.empty()) return InputEvent::Ended;
    auto [event, arrived] = script_.front();
    script_.pop_front();
    bytes += arrived;
    return event;
  }
  std::vector<int> timeouts;

 private:
  std::deque<std::pair<InputEvent, std::string>> script_;
};

std::vector<std::string> AllKeys(KeyReader& reader) {
  std::vector<std::string> keys;
  while (const auto decoded = reader.Next()) keys.push_back(decoded->key);
  return keys;
}

const std::string kDown{'\0', 80};
constexpr auto kBytes = InputEvent::Bytes;
constexpr auto kSilence = InputEvent::Silence;
constexpr auto kWoken = InputEvent::Woken;

TEST(KeyReaderTest, EscIsDecidedBySilenceAfterItNotByAge) {
  const struct {
    const char* name;
    std::deque<std::pair<InputEvent, std::string>> script;
    std::vector<std::string> keys;
  } kCases[] = {
      // However long ago the first piece was read, the rest of the arrow was waiting.
      {"arrow in two reads", {{kBytes, "ab\x1b"}, {kBytes, "[B"}}, {"a", "b", kDown}},
      {"lone ESC, then silence", {{kBytes, "\x1b"}, {kSilence, ""}}, {"\x1b"}},
      {"a signal is no silence", {{kBytes, "\x1b"}, {kWoken, ""}, {kBytes, "[B"}}, {kDown}},
      {"Esc, silence, then an arrow",
       {{kBytes, "\x1b"}, {kSilence, ""}, {kBytes, "\x1b[B"}},
       {"\x1b", kDown}},
      // At the end nothing can complete it: the last ESC is still a key.
      {"ESC at the end of input", {{kBytes, "x\x1b"}}, {"x", "\x1b"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScriptedInput input(c.script);
    KeyReader reader(input, true);
    EXPECT_EQ(AllKeys(reader), c.keys);
  }
}

TEST(KeyReaderTest, WaitsWithATimeoutOnlyWhileASequenceIsUnfinished) {
  ScriptedInput input({{kBytes, std::string(255, 'x') + "\x1b"}, {kBytes, "[B"}, {kBytes, "y"}});
  KeyReader reader(input, true);
  const std::vector<std::string> keys = AllKeys(reader);
  ASSERT_EQ(keys.size(), 257u);
  EXPECT_EQ(keys[255], kDown);
  EXPECT_EQ(input.timeouts, (std::vector<int>{-1, kEscapeWaitMilliseconds, -1, -1}));
}

TEST(KeyReaderTest, RedirectedInputNeverWaitsForSilence) {
  ScriptedInput input({{kBytes, "\x1b"}, {kBytes, std::string("\0", 1)}, {kBytes, "\x67"}});
  KeyReader reader(input, false);
  EXPECT_EQ(AllKeys(reader), (std::vector<std::string>{"\x1b", std::string("\0\x67", 2)}));
  EXPECT_EQ(input.timeouts, (std::vector<int>{-1, -1, -1, -1}));
}

}  // namespace
}  // namespace dezaridu
