// What the game launch needs from the application object, its windows and the
// micro-client resource service. The application implements these; tests fake them.
// Texts are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/message_type.h"

namespace brevlin {

class IGameLaunchHost {
 public:
  virtual ~IGameLaunchHost() = default;
  // The status line.
  virtual void Print(TMessageType MessageType, std::string_view Message) = 0;
  // The system's modal message box with the error icon and an OK button.
  virtual void ShowErrorBox(std::string_view Caption, std::string_view Text) = 0;
  virtual void MinimizeLauncher() = 0;
  // The application's main window (the backdrop, which brings the skinned window along).
  virtual void HideMainWindow() = 0;
  virtual void ShowMainWindow() = 0;
};

// The local resource server the clients ask, and the version package behind it.
class IClientResourceService {
 public:
  virtual ~IClientResourceService() = default;
  virtual bool Listening() const = 0;
  virtual void StartListening() = 0;
  virtual std::uint16_t Port() const = 0;
  virtual bool IsResVerFileRead() const = 0;
  // May throw on a file that is not a version package.
  virtual void LoadResVerPackFromFile(const std::filesystem::path& FileName) = 0;
};

}  // namespace brevlin
