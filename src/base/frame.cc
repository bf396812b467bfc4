/*
 * Splits one "#...!" message off a receive buffer, and trims a buffer whose complete messages are
 * already taken.
 */
#include "base/frame.h"

namespace brevlin {

TFrameSplit TakeFrame(std::string_view Source) {
  TFrameSplit out;
  std::size_t start = Source.find('#');
  if (start == std::string_view::npos) return out;
  std::string_view rest = Source.substr(start + 1);
  std::size_t end = rest.find('!');
  if (end == std::string_view::npos) {
    out.Rest.reserve(rest.size() + 1);
    out.Rest += '#';
    out.Rest += rest;
    return out;
  }
  out.Body.assign(rest.substr(0, end));
  out.Rest.assign(rest.substr(end + 1));
  return out;
}

void CapPendingInput(std::string& Buffer) {
  if (Buffer.size() <= kMaxPendingInput) return;
  std::size_t last_start = Buffer.rfind('#');
  // Keeps the text from the last "#" on, or drops everything if there is none. A partial message
  // still over the limit is cleared.
  Buffer.erase(0, last_start == std::string::npos ? Buffer.size() : last_start);
  if (Buffer.size() > kMaxPendingInput) Buffer.clear();
}

}  // namespace brevlin
