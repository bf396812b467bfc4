// What the launcher shows, written line by line to a file for the tests and the demo that
// drive it from outside: the status line's messages, the server tree once the server
// list is in place, where the player would click, and the windows and questions as they
// come and go. Switched on by the environment variable BREVLIN_STATE_LOG (a path);
// BREVLIN_SCREENSHOT (a PNG path) adds a picture of the main window once start-up ended,
// and SIGUSR1 then asks for a picture of all showing windows (NAME-1.png, NAME-2.png, ...).
//
// A rectangle RECT is "x y w h" in screen pixels, what a pointer is moved to. Lines:
//   status <type> <text>                 a message of the status line
//   tree <group> / <server>              one server node, then
//   node <group> / <server> RECT         its row, when it is on screen
//   servers <0|1>                        the server list is (not) in place
//   window <role> shown RECT             roles: main, newaccount, changepassword,
//   window <role> hidden                   getbackpassword, setting, message
//   control <class> RECT                 a button, tree or combobox of the main window,
//                                          written each time the main window shows
//   field <role> <name|n> RECT           a control of a dialog that takes the focus
//                                          (edits by their order n, buttons by name),
//                                          written right after "window <role> shown"
//   buttons <0|1>                        the gate enabled or disabled the account buttons
//   ask <caption> | <text>               a yes/no question is about to open
//   message <caption> | <text>           a message box is about to open
//   answer <role> <result>               a question or message box closed (yes, no, ok, ...)
//   startup ended
//   screenshot <path>, screenshot failed  the picture after start-up, and each picture
//                                          SIGUSR1 asks for (with BREVLIN_SCREENSHOT set)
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
  void ServerList(bool Ok, TuTreeView* Tree);
  void StartupEnded() { Line("startup ended"); }
  void Screenshot(bool Ok, const std::filesystem::path& File) {
    Line(Ok ? "screenshot " + File.string() : "screenshot failed");
  }
  void WindowShown(std::string_view Role, const kit::Window& W);
  void WindowHidden(std::string_view Role);
  void Controls(const TuCustomForm& Form);
  void Fields(std::string_view Role, const kit::Window& W);
  void Buttons(bool Enabled) { Line(Enabled ? "buttons 1" : "buttons 0"); }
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
