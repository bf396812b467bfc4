// Framing of the login-gate link: every message travels as "#" ... "!". Requests put a
// one-digit sequence number after the "#"; the 6-bit encoded text never holds either mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevlin {

// Unconsumed input of one connection beyond this, with no complete message in it, is cut
// back to its last "#" (or dropped whole): a peer that never sends "!" can neither make
// the buffer grow without bound nor make every search of it longer.
inline constexpr std::size_t kMaxPendingInput = 64 * 1024;

struct TFrameSplit {
  std::string Rest;  // what stays in the receive buffer
  std::string Body;  // the characters between the marks; empty when no message is complete
};

// Splits one message off the front of a receive buffer. Everything before the first "#"
// is dropped; a buffer without "#" is dropped whole. When no "!" follows yet, Rest is "#"
// plus the partial message, so it waits for more data.
TFrameSplit TakeFrame(std::string_view Source);

// Applies the kMaxPendingInput rule to a receive buffer whose complete messages have been
// taken. A message still arriving after the last "#" is kept when it fits.
void CapPendingInput(std::string& Buffer);

}  // namespace brevlin
