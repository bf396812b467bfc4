// What the launcher shows, written line by line to a file for the tests and the demo that
// drive it from outside: the status line's messages and the server tree once the server
// list is in place. Switched on by the environment variable BREVLIN_STATE_LOG (a path);
// BREVLIN_SCREENSHOT (a PNG path) adds a picture of the main window once start-up ended.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "base/message_type.h"

namespace brevlin {

class TuTreeView;

class StateLog {
 public:
  // Nothing is written when the variable is not set or the file cannot be opened.
  static std::unique_ptr<StateLog> FromEnvironment();
  void Status(TMessageType Type, std::string_view Text);
  // "tree <group> / <server>" per node, then "servers <ok>".
  void ServerList(bool Ok, TuTreeView* Tree);
  // "brought to front": a later start asked for the windows, which are shown and raised.
  void BroughtToFront() { Line("brought to front"); }
  // "startup ended": the start-up chain is over (updates and embedded files done).
  void StartupEnded() { Line("startup ended"); }
  // "screenshot <path>", or "screenshot failed".
  void Screenshot(bool Ok, const std::filesystem::path& File) {
    Line(Ok ? "screenshot " + File.string() : "screenshot failed");
  }
  // Where the picture goes; empty when none is wanted.
  static std::filesystem::path ScreenshotFile();

  explicit StateLog(std::ofstream Out) : FOut(std::move(Out)) {}

 private:
  void Line(std::string_view Text);
  std::ofstream FOut;
};

}  // namespace brevlin
