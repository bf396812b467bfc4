#include "ui/kit/app_activation.h"

namespace brevlin::kit {

bool ApplicationActivation::FocusGained(std::uint32_t window) {
  focused_.insert(window);
  if (active_) return false;
  active_ = true;
  return true;
}

void ApplicationActivation::QueueDrained() {
  if (focused_.empty()) active_ = false;
}

}  // namespace brevlin::kit
