// Whether the test runs on Wine rather than on Windows itself, for the few places where
// Wine's system libraries keep a looser rule than Windows does.
#pragma once

namespace brevlin::testing {

bool UnderWine();

}  // namespace brevlin::testing
