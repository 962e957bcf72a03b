// Where the screen buffer becomes visible. Drawing only changes the buffer; the sysop sees
// it once it is presented.
#pragma once

namespace dezaridu {

class Display {
 public:
  virtual ~Display() = default;
  // Brings the terminal up to what the screen buffer holds now, bells included. A
  // terminal that has gone away is not an error.
  virtual void Present() = 0;
};

}  // namespace dezaridu
