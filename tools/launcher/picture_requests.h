// Pictures on request for the demo's steps: SIGUSR1 asks for a picture of every showing
// window; the n-th goes beside the start-up picture FILE as NAME-n.png and is reported in
// the state log. Where the system has no SIGUSR1 (Windows) nothing is asked.
#pragma once

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <filesystem>

#include "state_log.h"
#include "ui/kit/event_loop.h"
#include "ui/kit/window.h"

namespace brevlin {

class PictureRequests {
 public:
  PictureRequests(asio::io_context& Io, const kit::EventLoop& Loop, const kit::Window& Main, StateLog& Log,
                  std::filesystem::path File);
  PictureRequests(const PictureRequests&) = delete;
  PictureRequests& operator=(const PictureRequests&) = delete;

 private:
  void Await();
  void Take();

  asio::signal_set FSignals;
  const kit::EventLoop& FLoop;
  const kit::Window& FMain;
  StateLog& FLog;
  std::filesystem::path FFile;
  int FTaken = 0;
};

}  // namespace brevlin
