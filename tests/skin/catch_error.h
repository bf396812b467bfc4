// The fault a piece of work throws, for tests that check its message or its offset.
#pragma once

#include <optional>

namespace brevlin::skin::cases {

template <class Error, class Work>
std::optional<Error> CatchError(Work&& work) {
  try {
    work();
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace brevlin::skin::cases
