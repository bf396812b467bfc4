// Turns the plain tree of a skin into controls: the root object's properties go to the
// form itself, every child object becomes a control of a registered class with its
// published properties applied by name. What cannot be applied is skipped and logged.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "ui/skin/component_tree.h"

namespace brevlin {

class SkinComponent;
class TuCustomForm;
struct SkinState;

// The classes a skin may create, in the order they are registered.
inline constexpr std::array<std::string_view, 19> kSkinClassNames = {
    "TuImageButton",    "TuURLButton",        "TuStartBtton",
    "TuMinimizeButton", "TuCloseButton",      "TuConfigButton",
    "TuRegisterButton", "TuChangePassButton", "TuGetBackPassButton",
    "TuWebBrowser",     "TuCurProgressBar",   "TuAllProgressBar",
    "TuLable",          "TuInfLable",         "TuImage",
    "TuTreeView",       "TuServerCombobox",   "TuFplCombobox",
    "TuForm",
};

// A control of a registered class; null for names that are not registered and for
// TuForm, which only a skin's root can be.
std::unique_ptr<SkinComponent> CreateSkinComponent(std::string_view class_name, SkinState& state);

// The skin names a class that is not registered: reading stops there.
class SkinClassError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Applies `root` to `form` and creates its children, depth first in stream order. Throws
// SkinClassError at the first object of an unknown class; the controls made before it
// stay on the form.
void BuildSkin(TuCustomForm& form, const skin::Object& root, SkinState& state);

}  // namespace brevlin
