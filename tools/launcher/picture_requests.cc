/*
 * Takes a picture of the launcher's showing windows each time the process receives SIGUSR1. The
 * constructor registers the signal and arms one asynchronous wait on the io_context; each delivery
 * takes a numbered picture and arms the wait again, so pictures are taken one at a time on the
 * thread that runs that io_context.
 */
#include "picture_requests.h"

#include <csignal>
#include <string>
#include <system_error>
#include <utility>

#include "screen_picture.h"
#include "ui/kit/image.h"

namespace brevlin {

PictureRequests::PictureRequests(asio::io_context& Io, const kit::EventLoop& Loop, const kit::Window& Main,
                                 StateLog& Log, std::filesystem::path File)
    : FSignals(Io), FLoop(Loop), FMain(Main), FLog(Log), FFile(std::move(File)) {
#ifdef SIGUSR1
  FSignals.add(SIGUSR1);
  Await();
#endif
}

void PictureRequests::Await() {
  // An error, such as the wait being cancelled when the signal set goes away, ends the chain
  // without arming another wait.
  FSignals.async_wait([this](const std::error_code& ec, int) {
    if (ec) return;
    Take();
    Await();
  });
}

void PictureRequests::Take() {
  std::filesystem::path file = FFile;
  // The counter rises before it is used, so shot.png gives shot-1.png, then shot-2.png.
  file.replace_filename(FFile.stem().string() + "-" + std::to_string(++FTaken) + FFile.extension().string());
  const kit::Image picture = PictureOfWindows(WindowsOnScreen(FLoop, &FMain));
  FLog.Screenshot(!picture.empty() && kit::WritePng(picture, file), file);
}

}  // namespace brevlin
