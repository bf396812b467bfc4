// The SDL2 window host (Linux now, the Windows build later): native windows that show the
// kit's frames through the window surface (no GPU needed), SDL's event queue as the kit's
// input, text input with the IME, the clipboard and the display modes. Only this folder
// includes SDL headers.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/kit/host.h"

namespace brevlin::platform {

class SdlHost : public kit::Host {
 public:
  // Starts SDL's video subsystem; null with *error when there is no display.
  static std::unique_ptr<SdlHost> Create(std::string* error);
  ~SdlHost() override;

  std::unique_ptr<kit::HostWindow> NewWindow(const kit::WindowSpec& spec) override;
  kit::WaitResult WaitEvent(kit::Event& out, std::optional<std::uint32_t> timeout_ms) override;
  void Wake() override;
  // On X11 the display connection, once a window exists (before that nothing can bring
  // input); elsewhere a recheck interval. SDL turns SIGINT and SIGTERM into a quit event
  // only when it is next asked for events, so a loop that sleeps in an io_context learns
  // of them through an asio::signal_set on that io_context instead.
  kit::InputWatch Input() override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  std::vector<kit::DisplayMode> DisplayModes() override;
  kit::DisplayMode DesktopMode() override;

  // What a window shows now, read back from its surface (screenshots).
  std::optional<kit::Image> Capture(std::uint32_t window_id);

 private:
  SdlHost();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brevlin::platform
