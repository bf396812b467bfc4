// The images a fetch asks for, as the operator writes them (LIB:0-99,120) and as the
// version package allows them: a range is kept as its two ends until it has been cut to
// the library's image count, so "0-99999999" costs nothing, and what lies beyond the
// library is reported instead of being asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mini/mini_res_file_info.h"
#include "sim_runner.h"

namespace brevlin::sim {

struct TWantRange {
  std::string Library;
  std::int32_t First = 0;
  std::int32_t Last = 0;  // inclusive
};

// "LIB:IMAGES", IMAGES a comma list of INDEX or FIRST-LAST, split at the last colon.
// Throws std::invalid_argument naming the option and the text.
std::vector<TWantRange> ParseWantRanges(const std::string& Text);

struct TWantPlan {
  std::vector<TWant> Wants;            // the images the libraries have, in the order given
  std::int64_t Absent = 0;             // images asked for that the libraries do not have
  std::vector<nlohmann::json> Report;  // one "absent" event per range that reaches beyond its library
};

// Cuts every range to its library's image count in the package.
TWantPlan PlanWants(const std::vector<TWantRange>& Ranges, const TMiniResFilePackage& Package);

}  // namespace brevlin::sim
