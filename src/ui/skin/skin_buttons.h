// The picture buttons of a skin. The eight kinds differ only in the fixed action that
// follows the click, so one class carries the kind and looks its action up in a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/image_button.h"
#include "ui/skin/skin_component.h"

namespace brevlin {

struct SkinState;

enum class SkinButtonKind : std::uint8_t {
  kImage,  // TuImageButton: no action of its own
  kURL,
  kStart,
  kMinimize,
  kClose,
  kConfig,
  kRegister,
  kChangePass,
  kGetBackPass,
};

// Which server-information page a link button opens (ukCustom keeps the skin's own).
enum class SkinURLKind : std::uint8_t { ukCustom = 0, ukHomePage = 1, ukPayPage = 2, ukContactPage = 3 };

// The class name of a kind, and the kind of a class name.
std::string_view ButtonClassName(SkinButtonKind kind);
std::optional<SkinButtonKind> ButtonKindOf(std::string_view class_name);

class TuImageButton : public SkinWidget<kit::ImageButton> {
 public:
  TuImageButton(SkinButtonKind kind, SkinState& state);

  SkinButtonKind kind() const { return kind_; }
  std::string_view ClassName() const override { return ButtonClassName(kind_); }

  // Link buttons only.
  const std::string& URL() const { return url_; }
  void SetURL(std::string url) { url_ = std::move(url); }
  SkinURLKind URLKind() const { return url_kind_; }
  void SetURLKind(SkinURLKind kind) { url_kind_ = kind; }

  // The base click (fires OnClick), then the kind's action.
  void Click() override;

 private:
  friend struct ButtonActions;
  SkinButtonKind kind_;
  SkinState& state_;
  std::string url_;
  SkinURLKind url_kind_ = SkinURLKind::ukCustom;
};

}  // namespace brevlin
