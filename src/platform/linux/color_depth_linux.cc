#include "platform/color_depth.h"

namespace brevlin::platform {

std::optional<long> RepairColorDepth() { return std::nullopt; }

}  // namespace brevlin::platform
