// Finding values in share and album pages by their surrounding markers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brevlin {

// The text between `before` and the next `after`, searched from `from`; `next` (when
// given) receives the position after the value. Nothing when either marker is missing.
std::optional<std::string_view> TextBetween(std::string_view page, std::string_view before, std::string_view after,
                                            std::size_t from = 0, std::size_t* next = nullptr);

// The text without any occurrence of `what`.
std::string RemoveAll(std::string_view text, std::string_view what);

}  // namespace brevlin
