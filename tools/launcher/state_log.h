// What the launcher shows, written line by line to a file for the tests and the demo that
// drive it from outside: the status line's messages and the server tree once the server
// list is in place. Switched on by the environment variable BREVLIN_STATE_LOG (a path);
// BREVLIN_SCREENSHOT (a PNG path) adds a picture of the main window once start-up ended.
//
// For the scripts that click (tests/e2e/lib/drive.sh) it also tells where things are and
// what opens: a RECT is "x y w h" in screen pixels, where a pointer is moved to. Windows
// go by role: main, newaccount, changepassword, getbackpassword, setting, message. Each
// "tree" line is followed by "node <group> / <server> RECT" when that row is on screen.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "base/message_type.h"
#include "ui/kit/geometry.h"

namespace brevlin {

namespace kit {
class Widget;
class Window;
class TreeView;
class TreeNode;
}  // namespace kit
class TuCustomForm;
class TuTreeView;

// Where a widget lies on the screen.
kit::Rect ScreenRect(const kit::Widget& W);
// Where a node's row lies in its tree (widget coordinates); empty when it is scrolled away
// or under a collapsed parent.
kit::Rect NodeRowRect(kit::TreeView& Tree, const kit::TreeNode& Node);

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
  // "screenshot <path>", or "screenshot failed"; also for each picture SIGUSR1 asks for
  // (NAME-1.png, NAME-2.png, ... beside BREVLIN_SCREENSHOT).
  void Screenshot(bool Ok, const std::filesystem::path& File) {
    Line(Ok ? "screenshot " + File.string() : "screenshot failed");
  }
  // "window <role> shown RECT" and "window <role> hidden".
  void WindowShown(std::string_view Role, const kit::Window& W);
  void WindowHidden(std::string_view Role);
  // "control <class> RECT" per button, tree and combobox of the main window (each time
  // it shows).
  void Controls(const TuCustomForm& Form);
  // "field <role> <name> RECT" per control of a dialog that takes the focus, right after
  // its "shown" line: edit boxes named by their order (0, 1, ...), buttons by name.
  void Fields(std::string_view Role, const kit::Window& W);
  // "buttons <0|1>": the gate switched the account buttons off or on.
  void Buttons(bool Enabled) { Line(Enabled ? "buttons 1" : "buttons 0"); }
  // "ask <caption> | <text>" before a yes/no question opens, "message <caption> | <text>"
  // before a message box, "answer <role> <result>" (yes, no, ok, cancel, close) after.
  void Question(std::string_view Caption, std::string_view Text) { Said("ask", Caption, Text); }
  void Message(std::string_view Caption, std::string_view Text) { Said("message", Caption, Text); }
  void Answer(std::string_view Role, std::string_view Result);
  // Where the picture goes; empty when none is wanted.
  static std::filesystem::path ScreenshotFile();

  explicit StateLog(std::ofstream Out) : FOut(std::move(Out)) {}

 private:
  void Said(std::string_view What, std::string_view Caption, std::string_view Text);
  void Line(std::string_view Text);
  std::ofstream FOut;
};

}  // namespace brevlin
