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

}  // namespace brevlin
