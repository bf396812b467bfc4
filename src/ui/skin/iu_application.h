// The operations the skin buttons call on the application object. The application
// object implements it; the skin only holds the pointer in SkinState::AppIntf.
#pragma once

#include <string>

namespace brevlin {

class IuApplication {
 public:
  virtual ~IuApplication() = default;
  virtual void StartGame() = 0;
  virtual void CloseLauncher() = 0;
  virtual void ShowNewAccount() = 0;
  virtual void ShowChangePassword() = 0;
  virtual void ShowGetBackPassword() = 0;
  virtual void OpenURL(const std::string& url) = 0;
  virtual void ShowGameSetting() = 0;
};

}  // namespace brevlin
