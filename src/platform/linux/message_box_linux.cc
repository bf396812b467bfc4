/*
 * Writes the text and a newline to standard error; the text needs no terminating null.
 */
#include <cstdio>

#include "platform/message_box.h"

namespace brevlin::platform {

void ShowPlainMessage(std::string_view utf8_text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(utf8_text.size()), utf8_text.data());
}

}  // namespace brevlin::platform
