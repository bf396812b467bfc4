// A window that keys out its own colour with one solid block on it: holes all round the
// block. The hosts' tests check what the window system makes of it.
#pragma once

#include <memory>

#include "ui/kit/window.h"

namespace brevlin::testing {

inline constexpr kit::Color kKeyedBlockColor = kit::Color::Rgb(200, 20, 20);

// Not shown yet.
inline std::unique_ptr<kit::Window> KeyedWindowWithBlock(kit::EventLoop& loop, const kit::WindowSpec& spec,
                                                         kit::Rect block) {
  auto window = std::make_unique<kit::Window>(loop, spec);
  window->SetColor(kit::kFaceColor);
  auto solid = std::make_unique<kit::Widget>();
  solid->SetColor(kKeyedBlockColor);
  solid->SetBounds(block);
  window->AddChild(std::move(solid));
  window->SetKeyColor(kit::kFaceColor);
  return window;
}

}  // namespace brevlin::testing
