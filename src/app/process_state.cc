/*
 * Hands out the single process-wide ProcessState, built on first call.
 */
#include "app/process_state.h"

namespace brevlin {

ProcessState& Process() {
  static ProcessState state;
  return state;
}

}  // namespace brevlin
