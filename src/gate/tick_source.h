// Where the account dialogs read the 32-bit millisecond tick count. The program uses the
// platform's counter; tests hand in a counter they advance themselves.
#pragma once

#include <cstdint>
#include <functional>

namespace brevlin {

using TTickSource = std::function<std::uint32_t()>;

}  // namespace brevlin
