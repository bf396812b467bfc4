// The one step a test takes to start from, and leave behind, a fresh process: every
// process-wide value back to its start (ProcessState::Reset). A fixture holds one as its
// last member, so the reset runs after the other members are made (before SetUp) and
// again before they go (after TearDown): nothing the state still points at (a folder the
// logger writes to, a sink that fills a member) is gone when the reset runs. Tests that
// use it link brevlin_process_state.
#pragma once

#include "app/process_state.h"

namespace brevlin::testing {

class FreshProcess {
 public:
  FreshProcess() { Process().Reset(); }
  ~FreshProcess() { Process().Reset(); }
  FreshProcess(const FreshProcess&) = delete;
  FreshProcess& operator=(const FreshProcess&) = delete;
};

}  // namespace brevlin::testing
