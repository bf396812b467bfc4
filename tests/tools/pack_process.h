// brevlin-pack run as an operator runs it, and the shape every failure of it must have.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/run_process.h"

namespace brevlin::testing {

inline ProcessResult Pack(const std::vector<std::string>& args, const std::string& input = {}) {
  return RunProcess(BuildBinDir() / "brevlin-pack", args, input);
}

// A failing command prints exactly one line on stderr, "brevlin-pack: ...", naming what
// it is about (`mentions`, when given), and exits 1.
inline void ExpectOneLineError(const ProcessResult& r, std::string_view mentions = {}) {
  EXPECT_EQ(r.exit_code, 1) << r.err;
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.err.rfind("brevlin-pack: ", 0), 0u) << r.err;
  if (!mentions.empty()) {
    EXPECT_NE(r.err.find(mentions), std::string::npos) << r.err;
  }
}

}  // namespace brevlin::testing
