/*
 * Gives every skin button kind its fixed click action through one table indexed by kind. A click
 * on a TuImageButton runs the base click, then looks up its kind's entry and passes it the
 * application interface from the shared skin state. The same table serves both directions of the
 * name-kind mapping. Most actions go through Call, which does nothing without an application,
 * catches any exception and logs it with the button's class name.
 */
#include "ui/skin/skin_buttons.h"

#include <array>
#include <exception>
#include <string>

#include "log/logger.h"
#include "ui/kit/window.h"
#include "ui/skin/iu_application.h"
#include "ui/skin/skin_state.h"

namespace brevlin {

struct ButtonActions {
  using Action = void (*)(TuImageButton& button, IuApplication* app);

  using Run = void (*)(TuImageButton& button, IuApplication& app);

  // A failing action is logged and goes no further than the click. The link and start
  // buttons stay disabled while theirs runs, so a second click cannot start a second
  // client or browser; they come back even when it fails.
  static void Call(TuImageButton& button, IuApplication* app, bool disable_while_running, Run run) {
    // Without an application interface the action is dropped entirely, including the disabling.
    if (!app) return;
    if (disable_while_running) button.SetEnabled(false);
    try {
      run(button, *app);
    } catch (const std::exception& e) {
      TLogger::AddLog(std::string(button.ClassName()) + " action failed: " + e.what());
    } catch (...) {
      TLogger::AddLog(std::string(button.ClassName()) + " action failed");
    }
    // Re-enabling after both catch clauses means a throwing action cannot leave the button dead.
    if (disable_while_running) button.SetEnabled(true);
  }

  struct Entry {
    SkinButtonKind kind;
    std::string_view class_name;
    Action action;
  };

  // Entries must sit at the index of their kind, because Of indexes the array directly. The
  // static_assert below checks this at compile time.
  static constexpr std::array<Entry, 9> kTable = {{
      {SkinButtonKind::kImage, "TuImageButton", [](TuImageButton&, IuApplication*) {}},
      {SkinButtonKind::kURL, "TuURLButton",
       [](TuImageButton& b, IuApplication* app) {
         Call(b, app, true, [](TuImageButton& self, IuApplication& a) { a.OpenURL(self.URL()); });
       }},
      {SkinButtonKind::kStart, "TuStartBtton",
       [](TuImageButton& b, IuApplication* app) {
         Call(b, app, true, [](TuImageButton&, IuApplication& a) { a.StartGame(); });
       }},
      {SkinButtonKind::kMinimize, "TuMinimizeButton",
       [](TuImageButton& b, IuApplication*) {
         // Minimizing needs only the window, so it works even when no application is set.
         if (kit::Window* w = b.window()) w->Minimize();
       }},
      {SkinButtonKind::kClose, "TuCloseButton",
       [](TuImageButton& b, IuApplication* app) {
         // With an application, closing goes to the launcher. Without one, the button's own window
         // is closed with a kClose result.
         if (app) {
           Call(b, app, false, [](TuImageButton&, IuApplication& a) { a.CloseLauncher(); });
         } else if (kit::Window* w = b.window()) {
           w->Close(kit::ModalResult::kClose);
         }
       }},
      {SkinButtonKind::kConfig, "TuConfigButton",
       [](TuImageButton& b, IuApplication* app) {
         Call(b, app, false, [](TuImageButton&, IuApplication& a) { a.ShowGameSetting(); });
       }},
      {SkinButtonKind::kRegister, "TuRegisterButton",
       [](TuImageButton& b, IuApplication* app) {
         Call(b, app, false, [](TuImageButton&, IuApplication& a) { a.ShowNewAccount(); });
       }},
      {SkinButtonKind::kChangePass, "TuChangePassButton",
       [](TuImageButton& b, IuApplication* app) {
         Call(b, app, false, [](TuImageButton&, IuApplication& a) { a.ShowChangePassword(); });
       }},
      {SkinButtonKind::kGetBackPass, "TuGetBackPassButton",
       [](TuImageButton& b, IuApplication* app) {
         Call(b, app, false, [](TuImageButton&, IuApplication& a) { a.ShowGetBackPassword(); });
       }},
  }};

  // Direct indexing relies on the nine enumerators matching the nine entries in order.
  static const Entry& Of(SkinButtonKind kind) { return kTable[static_cast<std::size_t>(kind)]; }
};

static_assert([] {
  for (std::size_t i = 0; i < ButtonActions::kTable.size(); ++i) {
    if (static_cast<std::size_t>(ButtonActions::kTable[i].kind) != i) return false;
  }
  return true;
}());

// For example, kStart gives "TuStartBtton", spelt as the skin names it.
std::string_view ButtonClassName(SkinButtonKind kind) { return ButtonActions::Of(kind).class_name; }

// This is a linear scan of the nine entries. Any other name, TuForm included, gives nullopt, and
// CreateSkinComponent then tries it against the other classes.
std::optional<SkinButtonKind> ButtonKindOf(std::string_view class_name) {
  for (const auto& e : ButtonActions::kTable) {
    if (e.class_name == class_name) return e.kind;
  }
  return std::nullopt;
}

TuImageButton::TuImageButton(SkinButtonKind kind, SkinState& state) : kind_(kind), state_(state) {}

void TuImageButton::Click() {
  kit::ImageButton::Click();
  // The kind's action runs after OnClick has fired. AppIntf may be null, in which case each entry
  // behaves as written above.
  ButtonActions::Of(kind_).action(*this, state_.AppIntf);
}

}  // namespace brevlin
