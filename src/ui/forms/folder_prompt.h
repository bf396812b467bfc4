// The folder browser where the system has none: a small modal box that takes a folder
// path typed or pasted by the player. Nothing when cancelled or left empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/event_loop.h"
#include "ui/kit/window.h"

namespace brevlin::forms {

std::optional<std::string> PromptForFolder(kit::EventLoop& loop, const kit::Window* owner, std::string_view title);

}  // namespace brevlin::forms
