// What a read of the object XML passes over or adjusts. Each note names its element by
// its path from the root, items counted from 1 ("ServerList/TServerItem[2]/Port: ...").
#pragma once

#include <functional>
#include <string>

namespace brevlin::object_xml {

struct ReadNotes {
  // A number outside its property's range, taken at the nearer bound.
  std::function<void(const std::string&)> adjusted;
  // An element, attribute, text or value that the reader passes over. Left unset, none
  // are looked for.
  std::function<void(const std::string&)> passed_over;
};

}  // namespace brevlin::object_xml
