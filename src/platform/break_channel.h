#pragma once

#include <string_view>

#include "platform/error_codes.h"

namespace korvand::platform {

// The one way a long operation learns that it must stop, and the one way deep code reports an
// error upwards: a single pending-code slot read before typed keys, where the first push wins.
// Core code sees only this interface, never the keyboard or the window behind it.
class BreakChannel {
 public:
  virtual ~BreakChannel() = default;

  // Puts a code into the push-back slot; dropped while another code is still waiting.
  virtual void raise(int code) = 0;

  // True when a typed key or a raised code waits. Cheap enough to call between statements:
  // implementations that serve a window pump its events here at a capped rate.
  virtual bool key_waiting() = 0;

  // Shows the picture, waits for the next key or raised code and returns it (a character, or
  // the scan code of an extended key). For the few core steps that stop and ask, such as the
  // diagnostic overlay. A channel with nobody to ask (batch runs, tests) answers Esc.
  virtual int wait_key() { return 27; }

  // Says, before the code is raised, what the system reported about a file ("PATH: reason"),
  // for channels that tell the user more than the code. The others pass it over.
  virtual void explain(std::string_view) {}

  // True while a break waits for the frame in progress to be finished and stored (key_waiting
  // turns true then): work done ahead of that frame is not kept.
  virtual bool finishing() { return false; }
};

// The channel of work with nobody behind it (batch reads, benchmarks): no key is ever typed, and
// the first raised code is kept, so that the operation which raised it stops as it would on
// screen.
class QuietChannel : public BreakChannel {
 public:
  void raise(int code) override {
    if (code_ == 0) code_ = code;
  }
  bool key_waiting() override { return code_ != 0; }
  int code() const { return code_; }

 private:
  int code_ = 0;
};

}  // namespace korvand::platform
