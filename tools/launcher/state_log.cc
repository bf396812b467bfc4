/*
 * Writes the launcher's visible state as text lines to a file named by the environment, and works
 * out where widgets and tree rows lie on the screen so outside scripts can point at them. Every
 * writer builds one line and hands it to Line, which flushes at once. Texts pass through OneLine
 * so an entry never spans lines, and rectangles print as x y w h.
 */
#include "state_log.h"

#include <cstdlib>
#include <functional>
#include <string>

#include "ui/kit/window.h"
#include "ui/skin/skin_controls.h"
#include "ui/skin/skin_form.h"

namespace brevlin {

namespace {

std::string RectText(kit::Rect R) {
  return std::to_string(R.x) + " " + std::to_string(R.y) + " " + std::to_string(R.width) + " " +
         std::to_string(R.height);
}

// One line per entry: the gate's texts break lines with "\r", the dialogs' with "\n".
std::string OneLine(std::string_view Text) {
  std::string out;
  for (char c : Text) {
    // Carriage returns are dropped and line feeds become spaces, so "a\r\nb" yields "a b".
    if (c == '\r') continue;
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

bool IsClickedControl(std::string_view ClassName) {
  return ClassName.ends_with("Button") || ClassName.ends_with("Btton") || ClassName == "TuTreeView" ||
         ClassName == "TuServerCombobox" || ClassName == "TuFplCombobox";
}

}  // namespace

kit::Rect ScreenRect(const kit::Widget& W) {
  const kit::Window* window = W.window();
  // A widget outside any window has no screen offset to add, so its window rectangle is returned
  // as it is.
  if (window == nullptr) return W.WindowRect();
  // A window's own bounds are already on the screen.
  if (window == &W) return window->bounds();
  return W.WindowRect().Offset(window->left(), window->top());
}

kit::Rect NodeRowRect(kit::TreeView& Tree, const kit::TreeNode& Node) {
  // The rows the tree shows, in order: every node whose parents are all expanded.
  int row = 0, found = -1;
  // The walk stops counting once the node is found. Children of collapsed nodes are never counted,
  // so a node under a collapsed parent stays unfound.
  std::function<void(const std::vector<std::unique_ptr<kit::TreeNode>>&)> walk = [&](const auto& nodes) {
    for (const auto& n : nodes) {
      if (found >= 0) return;
      if (n.get() == &Node) found = row;
      ++row;
      if (n->expanded()) walk(n->children());
    }
  };
  walk(Tree.roots());
  if (found < 0) return {};
  const int height = Tree.item_height();
  // The rows start inside the one-pixel border.
  const kit::Rect r{1, 1 + (found - Tree.top_row()) * height, Tree.width() - 2, height};
  const kit::Point middle{r.x + r.width / 2, r.y + r.height / 2};
  // Rows past the bottom or behind the scroll bar are not clickable: the tree itself says
  // which node a point hits.
  return Tree.NodeAt(middle) == &Node ? r : kit::Rect{};
}

std::unique_ptr<StateLog> StateLog::FromEnvironment() {
  const char* path = std::getenv("BREVLIN_STATE_LOG");
  // An unset or empty variable, or a file that will not open, yields no log; the file is opened
  // for appending, so lines from earlier runs stay.
  if (path == nullptr || *path == '\0') return nullptr;
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (!out) return nullptr;
  return std::make_unique<StateLog>(std::move(out));
}

std::filesystem::path StateLog::ScreenshotFile() {
  const char* path = std::getenv("BREVLIN_SCREENSHOT");
  return path != nullptr ? std::filesystem::path(path) : std::filesystem::path();
}

void StateLog::Line(std::string_view Text) {
  FOut << Text << '\n';
  FOut.flush();  // the reader polls the file while the launcher runs
}

void StateLog::Status(TMessageType Type, std::string_view Text) {
  Line("status " + std::to_string(static_cast<int>(Type)) + " " + OneLine(Text));
}

void StateLog::ServerList(bool Ok, TuTreeView* Tree) {
  if (Tree != nullptr) {
    const kit::Point origin = ScreenRect(*Tree).Origin();
    for (const auto& group : Tree->roots()) {
      // Only two levels are listed: each root is a group and its direct children are its servers.
      for (const auto& server : group->children()) {
        const std::string name = group->text + " / " + server->text;
        Line("tree " + name);
        const kit::Rect row = NodeRowRect(*Tree, *server);
        // The row comes in tree coordinates and is shifted by the tree's screen origin. A server
        // that is scrolled away still gets its tree line but no node line.
        if (!row.Empty()) Line("node " + name + " " + RectText(row.Offset(origin.x, origin.y)));
      }
    }
  }
  Line(Ok ? "servers 1" : "servers 0");
}

void StateLog::WindowShown(std::string_view Role, const kit::Window& W) {
  Line("window " + std::string(Role) + " shown " + RectText(W.bounds()));
}

void StateLog::WindowHidden(std::string_view Role) { Line("window " + std::string(Role) + " hidden"); }

void StateLog::Controls(const TuCustomForm& Form) {
  for (SkinComponent* c : Form.components()) {
    if (IsClickedControl(c->ClassName()) && c->AsWidget().IsVisibleInTree()) {
      Line("control " + std::string(c->ClassName()) + " " + RectText(ScreenRect(c->AsWidget())));
    }
  }
}

void StateLog::Fields(std::string_view Role, const kit::Window& W) {
  int n = 0;
  std::function<void(const kit::Widget&)> walk = [&](const kit::Widget& parent) {
    for (const auto& child : parent.children()) {
      if (!child->IsVisibleInTree()) continue;
      if (child->AcceptsFocus()) {
        // n counts every visible widget that accepts the focus, named or not, so an edit box, a
        // button named ok and another edit box print as 0, ok, 2.
        const std::string name = child->name().empty() ? std::to_string(n) : child->name();
        Line("field " + std::string(Role) + " " + name + " " + RectText(ScreenRect(*child)));
        ++n;
      }
      // Children are walked even below a widget that accepts the focus; a hidden widget skips its
      // whole subtree.
      walk(*child);
    }
  };
  walk(W);
}

void StateLog::Answer(std::string_view Role, std::string_view Result) {
  Line("answer " + std::string(Role) + " " + std::string(Result));
}

void StateLog::Said(std::string_view What, std::string_view Caption, std::string_view Text) {
  Line(std::string(What) + " " + OneLine(Caption) + " | " + OneLine(Text));
}

}  // namespace brevlin
