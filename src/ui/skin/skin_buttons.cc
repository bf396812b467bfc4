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

  // The link and start buttons stay disabled while their action runs, so a second click
  // cannot start a second client or browser; they come back even when the action fails.
  static void WhileDisabled(TuImageButton& button, void (*run)(TuImageButton&, IuApplication&), IuApplication* app) {
    if (!app) return;
    button.SetEnabled(false);
    try {
      run(button, *app);
    } catch (const std::exception& e) {
      TLogger::AddLog(std::string(button.ClassName()) + " action failed: " + e.what());
    } catch (...) {
      TLogger::AddLog(std::string(button.ClassName()) + " action failed");
    }
    button.SetEnabled(true);
  }

  static void Guarded(TuImageButton& button, void (*run)(IuApplication&), IuApplication* app) {
    if (!app) return;
    try {
      run(*app);
    } catch (const std::exception& e) {
      TLogger::AddLog(std::string(button.ClassName()) + " action failed: " + e.what());
    } catch (...) {
      TLogger::AddLog(std::string(button.ClassName()) + " action failed");
    }
  }

  struct Entry {
    SkinButtonKind kind;
    std::string_view class_name;
    Action action;
  };

  static constexpr std::array<Entry, 9> kTable = {{
      {SkinButtonKind::kImage, "TuImageButton", [](TuImageButton&, IuApplication*) {}},
      {SkinButtonKind::kURL, "TuURLButton",
       [](TuImageButton& b, IuApplication* app) {
         WhileDisabled(
             b, [](TuImageButton& self, IuApplication& a) { a.OpenURL(self.URL()); }, app);
       }},
      {SkinButtonKind::kStart, "TuStartBtton",
       [](TuImageButton& b, IuApplication* app) {
         WhileDisabled(
             b, [](TuImageButton&, IuApplication& a) { a.StartGame(); }, app);
       }},
      {SkinButtonKind::kMinimize, "TuMinimizeButton",
       [](TuImageButton& b, IuApplication*) {
         if (kit::Window* w = b.window()) w->Minimize();
       }},
      {SkinButtonKind::kClose, "TuCloseButton",
       [](TuImageButton& b, IuApplication* app) {
         if (app) {
           Guarded(
               b, [](IuApplication& a) { a.CloseLauncher(); }, app);
         } else if (kit::Window* w = b.window()) {
           w->Close(kit::ModalResult::kClose);
         }
       }},
      {SkinButtonKind::kConfig, "TuConfigButton",
       [](TuImageButton& b, IuApplication* app) {
         Guarded(
             b, [](IuApplication& a) { a.ShowGameSetting(); }, app);
       }},
      {SkinButtonKind::kRegister, "TuRegisterButton",
       [](TuImageButton& b, IuApplication* app) {
         Guarded(
             b, [](IuApplication& a) { a.ShowNewAccount(); }, app);
       }},
      {SkinButtonKind::kChangePass, "TuChangePassButton",
       [](TuImageButton& b, IuApplication* app) {
         Guarded(
             b, [](IuApplication& a) { a.ShowChangePassword(); }, app);
       }},
      {SkinButtonKind::kGetBackPass, "TuGetBackPassButton",
       [](TuImageButton& b, IuApplication* app) {
         Guarded(
             b, [](IuApplication& a) { a.ShowGetBackPassword(); }, app);
       }},
  }};

  static const Entry& Of(SkinButtonKind kind) { return kTable[static_cast<std::size_t>(kind)]; }
};

static_assert([] {
  for (std::size_t i = 0; i < ButtonActions::kTable.size(); ++i) {
    if (static_cast<std::size_t>(ButtonActions::kTable[i].kind) != i) return false;
  }
  return true;
}());

std::string_view ButtonClassName(SkinButtonKind kind) { return ButtonActions::Of(kind).class_name; }

std::optional<SkinButtonKind> ButtonKindOf(std::string_view class_name) {
  for (const auto& e : ButtonActions::kTable) {
    if (e.class_name == class_name) return e.kind;
  }
  return std::nullopt;
}

TuImageButton::TuImageButton(SkinButtonKind kind, SkinState& state) : kind_(kind), state_(state) {}

void TuImageButton::Click() {
  kit::ImageButton::Click();
  ButtonActions::Of(kind_).action(*this, state_.AppIntf);
}

}  // namespace brevlin
