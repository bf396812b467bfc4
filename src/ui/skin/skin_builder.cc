/*
 * Walks a parsed skin tree and turns it into live controls on a form. BuildSkin applies the root's
 * properties to the form, with EmbeddedFiles going to its own reader, and then BuildChildren
 * recurses depth first. For each child it creates a control by class name, names it, inserts it
 * under its parent, applies its properties, builds its own children and only then calls Loaded. A
 * property that no applier accepts is logged and reading goes on, while an unregistered class
 * stops the build with SkinClassError.
 */
#include "ui/skin/skin_builder.h"

#include <string>

#include "log/logger.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_properties.h"

namespace brevlin {
namespace {

void LogSkipped(const skin::Object& object, const skin::Property& property) {
  // The line reads, for example, "Skin property skipped: Button1.Foo of TuURLButton".
  TLogger::AddLog("Skin property skipped: " + object.name + "." + property.name + " of " + object.class_name);
}

bool ApplyEmbeddedFiles(TuCustomForm& form, const skin::Object& object, const skin::Property& property) {
  // Anything but a collection is refused, so the caller logs the whole property as skipped.
  if (property.value.type != skin::ValueType::Collection) return false;
  // Each collection item yields one record, even when none of its properties are known. Unknown or
  // mistyped sub-properties are logged under an "EmbeddedFiles." prefix.
  for (const auto& item : property.value.items) {
    TEmbeddedFileItem file;
    for (const auto& p : item.properties) {
      const auto text = p.value.TextAsUtf8();
      // Text that has no UTF-8 form falls through to the skip log rather than leaving an empty
      // path.
      if (p.name == "Path" && text) {
        file.Path = *text;
      } else if (p.name == "FileName" && text) {
        file.FileName = *text;
      } else if (p.name == "ZLib" && p.value.IsBool()) {
        file.ZLib = p.value.type == skin::ValueType::True;
      } else if (p.name == "Replace" && p.value.IsBool()) {
        file.Replace = p.value.type == skin::ValueType::True;
      } else {
        LogSkipped(object, skin::Property{"EmbeddedFiles." + p.name, p.value});
      }
    }
    form.EmbeddedFiles().push_back(std::move(file));
  }
  return true;
}

void BuildChildren(TuCustomForm& form, kit::Widget& parent, const skin::Object& object, SkinState& state) {
  for (const auto& child : object.children) {
    auto component = CreateSkinComponent(child.class_name, state);
    if (!component) {
      // A nested form is logged and dropped together with all of its children, while any other
      // unknown class aborts the build.
      if (child.class_name == "TuForm") {
        TLogger::AddLog("Skin object skipped: a form cannot sit inside a form: " + child.name);
        continue;
      }
      throw SkinClassError("Skin class not registered: " + child.class_name + " (" + child.name + ")");
    }
    // Both references are taken before the move below empties the pointer. They stay valid because
    // the widget tree then owns the same object.
    kit::Widget& widget = component->AsWidget();
    SkinComponent& made = *component;
    widget.SetName(child.name);
    form.InsertComponent(parent, std::move(component));
    for (const auto& p : child.properties) {
      // Properties are applied after insertion, so a control already has its parent and window
      // while they are set.
      if (!ApplySkinProperty(made, p)) LogSkipped(child, p);
    }
    BuildChildren(form, widget, child, state);
    // Loaded comes last, after the control's own properties and every descendant, so it sees its
    // finished subtree.
    made.Loaded();
  }
}

}  // namespace

std::unique_ptr<SkinComponent> CreateSkinComponent(std::string_view class_name, SkinState& state) {
  // All nine button classes map to one type that carries its kind. TuForm and unknown names fall
  // through to null.
  if (auto kind = ButtonKindOf(class_name)) return std::make_unique<TuImageButton>(*kind, state);
  if (class_name == "TuWebBrowser") return std::make_unique<TuWebBrowser>();
  if (class_name == "TuCurProgressBar") return std::make_unique<TuCurProgressBar>();
  if (class_name == "TuAllProgressBar") return std::make_unique<TuAllProgressBar>();
  if (class_name == "TuLable") return std::make_unique<TuLable>();
  if (class_name == "TuInfLable") return std::make_unique<TuInfLable>();
  if (class_name == "TuImage") return std::make_unique<TuImage>();
  if (class_name == "TuTreeView") return std::make_unique<TuTreeView>();
  if (class_name == "TuServerCombobox") return std::make_unique<TuServerCombobox>();
  if (class_name == "TuFplCombobox") return std::make_unique<TuFplCombobox>();
  return nullptr;
}

void BuildSkin(TuCustomForm& form, const skin::Object& root, SkinState& state) {
  for (const auto& p : root.properties) {
    // EmbeddedFiles is routed to its own reader before the general form applier, which does not
    // know it.
    const bool applied = p.name == "EmbeddedFiles" ? ApplyEmbeddedFiles(form, root, p) : ApplyFormProperty(form, p);
    if (!applied) LogSkipped(root, p);
  }
  // The form itself is the parent of the top-level controls.
  BuildChildren(form, form, root, state);
}

}  // namespace brevlin
