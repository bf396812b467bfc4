/*
 * Maps skin properties by name onto the controls and the form. ApplySkinProperty first tries the
 * properties that every class shares, then dispatches on the component's dynamic type to one
 * class-specific applier, and ApplyFormProperty serves the root form. Each returns true only when
 * the name is known and the value has a usable type, so the builder logs everything else as
 * skipped. The With helpers convert a value and call the setter only when the conversion succeeds,
 * so a mistyped value changes nothing.
 */
#include "ui/skin/skin_properties.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_form.h"
#include "ui/skin/skin_picture.h"
#include "ui/skin/skin_values.h"

namespace brevlin {
namespace {

using skin::Property;
using skin::Value;

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// "Font.Color" -> "Color" when name starts with "Font.".
bool Nested(std::string_view name, std::string_view head, std::string_view& part) {
  // At least one character must follow the dot. With head "Font", both "Font." and "Fonts.Color"
  // fail.
  if (name.size() <= head.size() + 1 || name.substr(0, head.size()) != head || name[head.size()] != '.') return false;
  part = name.substr(head.size() + 1);
  return true;
}

// The result tells the caller whether the property counts as applied, and the setter never sees a
// failed conversion.
template <class Setter>
bool WithInt(const Value& v, Setter set) {
  auto i = SkinInt(v);
  if (i) set(*i);
  return i.has_value();
}

template <class Setter>
bool WithBool(const Value& v, Setter set) {
  auto b = SkinBool(v);
  if (b) set(*b);
  return b.has_value();
}

template <class Setter>
bool WithText(const Value& v, Setter set) {
  auto t = SkinText(v);
  if (t) set(std::move(*t));
  return t.has_value();
}

template <class Setter>
bool WithColor(const Value& v, Setter set) {
  auto c = SkinColor(v);
  if (c) set(*c);
  return c.has_value();
}

bool ApplyFont(kit::Widget& w, std::string_view part, const Value& v) {
  kit::Font font = w.font();
  // The font is copied, changed, and set back only on success, so an unknown part such as Font.Foo
  // leaves the widget's font untouched.
  if (!ApplyFontPart(font, part, v)) return false;
  w.SetFont(font);
  return true;
}

template <class Setter>
bool WithPicture(const Value& v, Setter set) {
  // Picture properties must be binary. Data that does not decode returns false without touching
  // the control.
  if (v.type != skin::ValueType::Binary) return false;
  auto picture = DecodeSkinPicture(v.binary);
  if (!picture) return false;
  set(std::make_shared<const kit::Picture>(std::move(*picture)));
  return true;
}

// The properties every skin class publishes.
bool ApplyCommon(SkinComponent& c, const Property& p) {
  kit::Widget& w = c.AsWidget();
  const std::string_view n = p.name;
  const Value& v = p.value;
  std::string_view part;
  // This renames the widget even though the builder already named it from the object's name.
  if (n == "Name") return WithText(v, [&](std::string s) { w.SetName(std::move(s)); });
  if (n == "Tag") {
    // Tag is read with the value's own AsInteger rather than SkinInt.
    auto i = v.AsInteger();
    if (i) w.SetTag(*i);
    return i.has_value();
  }
  if (n == "Left") return WithInt(v, [&](int i) { w.SetLeft(i); });
  if (n == "Top") return WithInt(v, [&](int i) { w.SetTop(i); });
  // Negative sizes are clamped, so Width = -5 sets 0.
  if (n == "Width") return WithInt(v, [&](int i) { w.SetWidth(std::max(0, i)); });
  if (n == "Height") return WithInt(v, [&](int i) { w.SetHeight(std::max(0, i)); });
  if (n == "Hint") return WithText(v, [&](std::string s) { w.SetHint(std::move(s)); });
  if (n == "AlignWithMargins") return WithBool(v, [&](bool b) { c.align_with_margins = b; });
  if (n == "HelpKeyword") return WithText(v, [&](std::string s) { c.help_keyword = std::move(s); });
  if (n == "HelpContext") return WithInt(v, [&](int i) { c.help_context = i; });
  if (n == "Cursor") {
    if (auto id = SkinIdent(v)) c.cursor = *id;
    // The property counts as applied for an identifier or an integer, but only what SkinIdent
    // yields is stored.
    return v.type == skin::ValueType::Identifier || v.IsInteger();
  }
  // These three are accepted without effect, but only with the value type they are published with.
  if (n == "HelpType") return v.type == skin::ValueType::Identifier;
  if (n == "ParentCustomHint") return v.IsBool();
  if (n == "CustomHint") return v.type == skin::ValueType::Identifier || v.type == skin::ValueType::Nil;
  if (Nested(n, "Margins", part)) {
    // Each of the four parts picks one field. Any other part, such as Margins.Width, has no field
    // and fails.
    int* field = part == "Left"     ? &c.margins.left
                 : part == "Top"    ? &c.margins.top
                 : part == "Right"  ? &c.margins.right
                 : part == "Bottom" ? &c.margins.bottom
                                    : nullptr;
    return field && WithInt(v, [&](int i) { *field = i; });
  }
  return false;
}

bool ApplyButton(TuImageButton& b, const Property& p) {
  const std::string_view n = p.name;
  const Value& v = p.value;
  // The four picture properties apply to every button kind.
  if (n == "Picture.Data") return WithPicture(v, [&](kit::PicturePtr pic) { b.SetPicture(std::move(pic)); });
  if (n == "PictureHot.Data") return WithPicture(v, [&](kit::PicturePtr pic) { b.SetPictureHot(std::move(pic)); });
  if (n == "PictureDown.Data") return WithPicture(v, [&](kit::PicturePtr pic) { b.SetPictureDown(std::move(pic)); });
  if (n == "PictureDisabled.Data") {
    return WithPicture(v, [&](kit::PicturePtr pic) { b.SetPictureDisabled(std::move(pic)); });
  }
  // URL and URLKind apply only to link buttons, so on any other kind they are reported as skipped.
  if (b.kind() != SkinButtonKind::kURL) return false;
  if (n == "URL") return WithText(v, [&](std::string s) { b.SetURL(std::move(s)); });
  if (n == "URLKind") {
    static constexpr std::array<std::string_view, 4> kKinds = {"ukCustom", "ukHomePage", "ukPayPage", "ukContactPage"};
    auto id = SkinIdent(v);
    if (!id) return false;
    auto it = std::find(kKinds.begin(), kKinds.end(), *id);
    if (it == kKinds.end()) return false;
    // The position in kKinds is the enum value: "ukPayPage" sits at index 2, and
    // SkinURLKind::ukPayPage is 2.
    b.SetURLKind(static_cast<SkinURLKind>(it - kKinds.begin()));
    return true;
  }
  return false;
}

bool ApplyLabel(TuLable& l, const Property& p) {
  std::string_view part;
  if (p.name == "Caption") return WithText(p.value, [&](std::string s) { l.SetCaption(std::move(s)); });
  // TuInfLable reaches here as well, since it derives from TuLable.
  if (Nested(p.name, "Font", part)) return ApplyFont(l, part, p.value);
  return false;
}

// What an image, a browser, a tree or a combo box publishes beyond the common set and
// what the kit has no use for.
bool AcceptedWithoutEffect(std::string_view n, const Value& v) {
  // Each group returns true only for the type it is published with, so a mistyped value is still
  // logged.
  if (OneOf(n, {"Align", "BevelInner", "BevelOuter", "BevelKind", "DragCursor", "DragKind", "DragMode"})) {
    return v.type == skin::ValueType::Identifier;
  }
  if (OneOf(n, {"TabOrder", "ImageIndex"})) return v.IsInteger();
  if (OneOf(n, {"ParentShowHint", "ParentFont", "ParentColor", "IncrementalDisplay", "TabStop", "AutoSize"})) {
    return v.IsBool();
  }
  return false;
}

bool ApplyImage(TuImage& img, const Property& p) {
  const std::string_view n = p.name;
  const Value& v = p.value;
  // Visible, Enabled and ShowHint are handled per class rather than in ApplyCommon, so a label, a
  // button or a combo box rejects them.
  if (n == "Picture.Data") return WithPicture(v, [&](kit::PicturePtr pic) { img.SetPicture(std::move(pic)); });
  if (n == "Stretch") return WithBool(v, [&](bool b) { img.SetStretch(b); });
  if (n == "Proportional") return WithBool(v, [&](bool b) { img.SetProportional(b); });
  if (n == "Center") return WithBool(v, [&](bool b) { img.SetCenter(b); });
  if (n == "Visible") return WithBool(v, [&](bool b) { img.SetVisible(b); });
  if (n == "Enabled") return WithBool(v, [&](bool b) { img.SetEnabled(b); });
  if (n == "ShowHint") return WithBool(v, [&](bool b) { img.SetShowHint(b); });
  // Transparent only concerns bitmaps on the platform; the kit always blends by alpha.
  if (n == "Transparent") return v.IsBool();
  // Anything else falls back to the shared set of names that have no effect.
  return AcceptedWithoutEffect(n, v);
}

bool ApplyBrowser(TuWebBrowser& web, const Property& p) {
  const std::string_view n = p.name;
  const Value& v = p.value;
  // The browser takes only visibility and enablement, plus the no-effect names.
  if (n == "Visible") return WithBool(v, [&](bool b) { web.SetVisible(b); });
  if (n == "Enabled") return WithBool(v, [&](bool b) { web.SetEnabled(b); });
  // The browser control's saved state and its shell switches mean nothing to the page view.
  if (n == "ControlData") return v.type == skin::ValueType::Binary;
  if (OneOf(n, {"Silent", "RegisterAsBrowser", "RegisterAsDropTarget", "Offline", "TheaterMode", "FullScreen"})) {
    return v.IsBool();
  }
  return AcceptedWithoutEffect(n, v);
}

bool ApplyProgress(kit::ProgressBar& bar, const Property& p) {
  const std::string_view n = p.name;
  const Value& v = p.value;
  std::string_view part;
  // The colour must convert through SkinColor, or the bar keeps its current background.
  if (n == "BackgroundColor") return WithColor(v, [&](kit::Color c) { bar.SetBackgroundColor(c); });
  if (n == "Transparent") return WithBool(v, [&](bool b) { bar.SetTransparent(b); });
  if (n == "Style") {
    auto id = SkinIdent(v);
    if (!id) return false;
    // Matching is by suffix, so an identifier such as psGreen selects kGreen. A style with none of
    // the four endings fails and leaves the style unchanged.
    auto ends = [&](std::string_view s) { return id->size() >= s.size() && id->ends_with(s); };
    if (ends("Blue"))
      bar.SetStyle(kit::ProgressStyle::kBlue);
    else if (ends("Red"))
      bar.SetStyle(kit::ProgressStyle::kRed);
    else if (ends("Green"))
      bar.SetStyle(kit::ProgressStyle::kGreen);
    else if (ends("Custom"))
      bar.SetStyle(kit::ProgressStyle::kCustom);
    else
      return false;
    return true;
  }
  if (Nested(n, "Colors", part)) {
    // Starting from the current pair means that setting Colors.Top keeps the bottom colour, and
    // the other way round.
    kit::ProgressColors colors = bar.colors();
    kit::Color* slot = part == "Top" ? &colors.top : part == "Bottom" ? &colors.bottom : nullptr;
    if (!slot) return false;
    auto c = SkinColor(v);
    if (!c) return false;
    *slot = *c;
    bar.SetColors(colors);
    return true;
  }
  return false;
}

// The tree and the combo boxes: Color, Font and what has no effect here.
bool ApplyListControl(kit::Widget& w, const Property& p) {
  std::string_view part;
  // Color is the only appearance property the list controls take beyond Font.
  if (p.name == "Color") return WithColor(p.value, [&](kit::Color c) { w.SetColor(c); });
  if (Nested(p.name, "Font", part)) return ApplyFont(w, part, p.value);
  return AcceptedWithoutEffect(p.name, p.value);
}

}  // namespace

bool ApplySkinProperty(SkinComponent& c, const Property& p) {
  // Common properties are tried first, so a class-specific applier never sees Left, Tag or Name.
  if (ApplyCommon(c, p)) return true;
  if (auto* b = dynamic_cast<TuImageButton*>(&c)) return ApplyButton(*b, p);
  // Order matters only where classes nest: TuInfLable derives from TuLable and is caught here.
  if (auto* l = dynamic_cast<TuLable*>(&c)) return ApplyLabel(*l, p);
  if (auto* i = dynamic_cast<TuImage*>(&c)) return ApplyImage(*i, p);
  if (auto* w = dynamic_cast<TuWebBrowser*>(&c)) return ApplyBrowser(*w, p);
  if (auto* cur = dynamic_cast<TuCurProgressBar*>(&c)) return ApplyProgress(*cur, p);
  if (auto* all = dynamic_cast<TuAllProgressBar*>(&c)) return ApplyProgress(*all, p);
  // Of the registered classes, only the tree and the two combo boxes reach this line.
  return ApplyListControl(c.AsWidget(), p);
}

bool ApplyFormProperty(TuCustomForm& f, const Property& p) {
  const std::string_view n = p.name;
  const Value& v = p.value;
  std::string_view part;
  // Form positions are not clamped, unlike its sizes below.
  if (n == "Left") return WithInt(v, [&](int i) { f.SetLeft(i); });
  if (n == "Top") return WithInt(v, [&](int i) { f.SetTop(i); });
  // The window has no frame of its own, so client size and size are the same.
  if (n == "Width" || n == "ClientWidth") return WithInt(v, [&](int i) { f.SetWidth(std::max(1, i)); });
  // Width and ClientWidth, and likewise the two heights, set the same size, clamped to at least 1.
  // For example, ClientHeight = 0 gives 1.
  if (n == "Height" || n == "ClientHeight") return WithInt(v, [&](int i) { f.SetHeight(std::max(1, i)); });
  if (n == "Caption") return WithText(v, [&](std::string s) { f.SetTitle(s); });
  if (n == "Color") return WithColor(v, [&](kit::Color c) { f.SetColor(c); });
  // Turning the flag on or off re-applies the key colour at once, and so does changing the value
  // on the next line.
  if (n == "TransparentColor") return WithBool(v, [&](bool b) { f.SetTransparentColor(b); });
  if (n == "TransparentColorValue") return WithColor(v, [&](kit::Color c) { f.SetTransparentColorValue(c); });
  if (n == "BorderStyle" || n == "Position") {
    auto id = SkinIdent(v);
    // The identifier is stored as text in border_style or position, and the window itself is not
    // changed.
    if (id) (n == "BorderStyle" ? f.border_style : f.position) = *id;
    return id.has_value();
  }
  if (n == "Tag") {
    auto i = v.AsInteger();
    if (i) f.SetTag(*i);
    return i.has_value();
  }
  if (n == "Hint") return WithText(v, [&](std::string s) { f.SetHint(std::move(s)); });
  if (Nested(n, "Font", part)) return ApplyFont(f, part, v);
  // These are accepted without effect, again only with the expected value type.
  if (OneOf(n, {"PixelsPerInch", "TextHeight"})) return v.IsInteger();
  if (OneOf(n, {"OldCreateOrder", "Scaled", "DoubleBuffered", "Visible", "ShowHint"})) return v.IsBool();
  return false;
}

}  // namespace brevlin
