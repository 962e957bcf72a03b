// Keys from a script instead of a keyboard: each wait for a key takes the next one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/key_source.h"
#include "support/termination.h"

namespace dezaridu {

class ScriptedKeys : public KeySource {
 public:
  // `beforeKey` is called with a key's index just before the key is given. Running out of
  // keys ends them as redirected input does (InputExhausted).
  explicit ScriptedKeys(std::vector<std::string> keys,
                        std::function<void(std::size_t index)> beforeKey = {})
      : keys_(std::move(keys)), beforeKey_(std::move(beforeKey)) {}

  std::string PollKey() override {
    if (next_ == keys_.size()) throw InputExhausted{};
    if (beforeKey_) beforeKey_(next_);
    return keys_[next_++];
  }

  // How many keys were given.
  std::size_t KeysRead() const { return next_; }

 private:
  std::vector<std::string> keys_;
  std::function<void(std::size_t)> beforeKey_;
  std::size_t next_ = 0;
};

}  // namespace dezaridu
