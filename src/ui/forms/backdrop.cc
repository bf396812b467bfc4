#include "ui/forms/backdrop.h"

#include <memory>
#include <utility>

#include "game/client_watch.h"
#include "ui/forms/backdrop_layer.h"

namespace brevlin::forms {

TSplashForm_Login_Kaplo::TSplashForm_Login_Kaplo(kit::EventLoop& loop, const SkinState& skin, LauncherState& state,
                                                 std::function<int()> max_client, IGameLaunchHost& launch_host)
    : loop_(loop),
      skin_(skin),
      state_(state),
      max_client_(std::move(max_client)),
      launch_host_(launch_host),
      timer_(loop) {
  // The watch runs for the whole life of the backdrop, also while no client runs.
  timer_.OnTimer = [this] { TimerTimer(); };
  timer_.Start(kWatchIntervalMs);
}

TSplashForm_Login_Kaplo::~TSplashForm_Login_Kaplo() {
  if (activation_installed_) loop_.SetActivationHandler({});
}

void TSplashForm_Login_Kaplo::FormCreate(std::string title) {
  caption_ = std::move(title);
  loop_.SetActivationHandler([this] { BringWindowsToFront(); });
  activation_installed_ = true;
}

void TSplashForm_Login_Kaplo::SetDialogs(kit::Window* change_password, kit::Window* new_account,
                                         kit::Window* settings) {
  dialogs_[0] = change_password;
  dialogs_[1] = new_account;
  dialogs_[2] = settings;
}

BackdropLayer* TSplashForm_Login_Kaplo::Layer() {
  // The main window may have dropped its children (a skin loaded again).
  if (!main_ || !layer_) return nullptr;
  for (const auto& child : main_->children())
    if (child.get() == layer_) return layer_;
  layer_ = nullptr;
  return nullptr;
}

void TSplashForm_Login_Kaplo::MoveTo(int x, int y) {
  if (x == bounds_.x && y == bounds_.y) return;  // no move, no realignment
  bounds_.x = x;
  bounds_.y = y;
  AlginMainForm();
}

void TSplashForm_Login_Kaplo::AlginMainForm() {
  if (!main_ || !main_->SkinLoaded) return;
  kit::Window& form = *main_;
  form.SetBounds({bounds_.x, bounds_.y, form.width(), form.height()});
  form.BringToFront();
}

void TSplashForm_Login_Kaplo::UpdateForm() {
  // Only a true-colour display carries soft edges; otherwise the main window alone shows.
  if (!skin_.TrueColorDisplay || !main_) return;
  TMainForm& form = *main_;
  BackdropLayer* layer = Layer();
  if (!layer) {
    layer_ = &static_cast<BackdropLayer&>(form.InsertChild(0, std::make_unique<BackdropLayer>()));
    layer = layer_;
  }
  layer->SetBounds({0, 0, bounds_.width, bounds_.height});
  layer->SetVisible(visible_);
  layer->SetPicture(ComposeBackdrop(form, {bounds_.width, bounds_.height}));
}

void TSplashForm_Login_Kaplo::Show() {
  if (BackdropLayer* layer = Layer()) layer->Show();
  const bool was_visible = visible_;
  visible_ = true;
  if (!was_visible) FormShow();
  AlginMainForm();
}

void TSplashForm_Login_Kaplo::FormShow() {
  if (main_) main_->Show();
}

void TSplashForm_Login_Kaplo::Hide() {
  visible_ = false;
  if (BackdropLayer* layer = Layer()) layer->Hide();
  // The picture lives in the main window: hiding the backdrop takes the launcher away.
  if (main_) main_->Hide();
  AlginMainForm();
}

void TSplashForm_Login_Kaplo::TimerTimer() {
  WatchClientProcesses(state_.ClientProcessList, max_client_ ? max_client_() : 0, launch_host_);
}

void TSplashForm_Login_Kaplo::BringWindowsToFront() {
  AlginMainForm();
  if (main_ && main_->showing()) main_->BringToFront();
  for (kit::Window* w : dialogs_)
    if (w && w->showing()) w->BringToFront();
  // The system keeps a dialog above the window that owns it; our windows have no owner,
  // so a running message box or chooser would end under the windows raised above, which
  // take no input while it runs: the launcher would look frozen.
  for (kit::Window* w : loop_.modal_windows())
    if (w->showing()) w->BringToFront();
}

void TSplashForm_Login_Kaplo::ActivateFromOutside() {
  Show();
  BringWindowsToFront();
}

}  // namespace brevlin::forms
