// What every class a skin may create shares, beside the kit widget it adapts: its
// registered class name, the common published properties the kit has no place for,
// and the step that runs once all of its properties are read.
#pragma once

#include <string>
#include <string_view>

#include "ui/kit/widget.h"

namespace brevlin {

struct SkinMargins {
  int left = 3;
  int top = 3;
  int right = 3;
  int bottom = 3;
  friend bool operator==(const SkinMargins&, const SkinMargins&) = default;
};

class SkinComponent {
 public:
  virtual ~SkinComponent() = default;
  // The class name the skin names it by; wiring matches it exactly.
  virtual std::string_view ClassName() const = 0;
  virtual kit::Widget& AsWidget() = 0;
  // Runs after the reader applied the last property.
  virtual void Loaded() {}

  // Published but without effect in the kit; kept so that a skin reads back unchanged.
  bool align_with_margins = false;
  SkinMargins margins;
  std::string cursor;
  std::string help_keyword;
  int help_context = 0;
};

// Helper for the classes below: a kit widget that is also a skin component.
template <class Widget>
class SkinWidget : public Widget, public SkinComponent {
 public:
  kit::Widget& AsWidget() override { return *this; }
};

}  // namespace brevlin
