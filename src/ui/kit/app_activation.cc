/*
 * Keeps the ids of focused windows and a pending-switch flag; only FocusGained turns activation
 * on, and only QueueDrained turns it off.
 */
#include "ui/kit/app_activation.h"

namespace brevlin::kit {

bool ApplicationActivation::FocusGained(std::uint32_t window) {
  focused_.insert(window);
  // Any gain settles a pending switch.
  switching_ = false;
  if (active_) return false;
  active_ = true;
  return true;
}

void ApplicationActivation::FocusLost(std::uint32_t window, bool stays_in_app) {
  focused_.erase(window);
  if (stays_in_app) switching_ = true;
}

void ApplicationActivation::QueueDrained() {
  if (focused_.empty() && !switching_) active_ = false;
}

}  // namespace brevlin::kit
