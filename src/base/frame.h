// Framing of the login-gate link: every message travels as "#" ... "!". Requests put a
// one-digit sequence number after the "#"; the 6-bit encoded text never holds either mark.
#pragma once

#include <string>
#include <string_view>

namespace brevlin {

struct TFrameSplit {
  std::string Rest;  // what stays in the receive buffer
  std::string Body;  // the characters between the marks; empty when no message is complete
};

// Splits one message off the front of a receive buffer. Everything before the first "#"
// is dropped; a buffer without "#" is dropped whole. When no "!" follows yet, Rest is "#"
// plus the partial message, so it waits for more data.
TFrameSplit TakeFrame(std::string_view Source);

}  // namespace brevlin
