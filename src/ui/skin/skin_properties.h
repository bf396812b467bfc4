// Published properties applied by name, nested ones ("Font.Color", "Picture.Data",
// "Margins.Left") included. Each returns false when the class does not publish the
// property or the value does not fit it; the reader then skips it.
#pragma once

#include "ui/skin/component_tree.h"

namespace brevlin {

class SkinComponent;
class TuCustomForm;

bool ApplySkinProperty(SkinComponent& component, const skin::Property& property);
// The properties of the root object, which are the form's own.
bool ApplyFormProperty(TuCustomForm& form, const skin::Property& property);

}  // namespace brevlin
