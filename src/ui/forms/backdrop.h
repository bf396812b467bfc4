// TSplashForm_Login_Kaplo: the backdrop under the skinned main window. It carries the
// skin's soft-edged images (the image controls tagged 9999, which the main window hides
// on a true-colour display), keeps the main window on itself, shows and hides the
// launcher with the number of running game clients (its one-second timer), and brings
// the launcher's windows to the front in a fixed order when the application activates.
//
// Without a compositor there are no per-pixel-alpha windows: the backdrop's picture is
// composed into the main window's frame under every control, drawn at the backdrop's
// place (which is the main window's), with the same show/hide and follow rules as a
// window of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/game_launch_host.h"
#include "state/launcher_state.h"
#include "ui/kit/event_loop.h"
#include "ui/kit/window.h"
#include "ui/skin/main_form.h"
#include "ui/skin/main_form_links.h"
#include "ui/skin/skin_state.h"

namespace brevlin::forms {

class BackdropLayer;

class TSplashForm_Login_Kaplo : public IBackdropWindow {
 public:
  static constexpr std::uint32_t kWatchIntervalMs = 1000;

  // `max_client` reads the application's MaxClient at each tick; `launch_host` is the
  // application, whose ShowMainWindow shows this backdrop again.
  TSplashForm_Login_Kaplo(kit::EventLoop& loop, const SkinState& skin, LauncherState& state,
                          std::function<int()> max_client, IGameLaunchHost& launch_host);
  // The composed picture stays with the main window, which may outlive the backdrop.
  ~TSplashForm_Login_Kaplo() override;
  TSplashForm_Login_Kaplo(const TSplashForm_Login_Kaplo&) = delete;
  TSplashForm_Login_Kaplo& operator=(const TSplashForm_Login_Kaplo&) = delete;

  // The caption is the application's title; from here on every activation of the
  // application brings its windows to the front.
  void FormCreate(std::string title);
  const std::string& caption() const { return caption_; }
  void SetMainForm(TMainForm* main) { main_ = main; }
  // The dialogs brought to the front after the main window on activation, in this
  // order: change password, new account, settings. Any may be null.
  void SetDialogs(kit::Window* change_password, kit::Window* new_account, kit::Window* settings);

  // Position and size (screen coordinates). A move places the main window on the
  // backdrop again.
  void SetLeft(int v) override { MoveTo(v, bounds_.y); }
  void SetTop(int v) override { MoveTo(bounds_.x, v); }
  void SetWidth(int v) override { bounds_.width = v; }
  void SetHeight(int v) override { bounds_.height = v; }
  kit::Rect bounds() const { return bounds_; }

  void AlginMainForm() override;
  // Composes the handed-over images again (after a skin load and after a drag of the
  // main window).
  void UpdateForm() override;

  void Show();
  void Hide();
  bool visible() const { return visible_; }

  // The game-client watch, run by the timer every second.
  void TimerTimer();
  // The application's activation handler: the main window, then the change-password,
  // new-account and settings dialogs, each only if it is showing, so the last of them
  // that shows ends on top; a modal window that runs (message box, chooser) stays above.
  void BringWindowsToFront();
  // A later start of the same launcher asks for it: shown again (also when the running
  // clients had hidden it) and brought to the front, as an activation does.
  void ActivateFromOutside();

 private:
  void MoveTo(int x, int y);
  void FormShow();
  BackdropLayer* Layer();

  kit::EventLoop& loop_;
  bool activation_installed_ = false;
  const SkinState& skin_;
  LauncherState& state_;
  std::function<int()> max_client_;
  IGameLaunchHost& launch_host_;
  TMainForm* main_ = nullptr;
  kit::Window* dialogs_[3] = {};
  std::string caption_ = "SplashForm_Login";
  kit::Rect bounds_{0, 0, 756, 586};
  bool visible_ = false;
  BackdropLayer* layer_ = nullptr;  // owned by the main window
  kit::Timer timer_;
};

}  // namespace brevlin::forms
