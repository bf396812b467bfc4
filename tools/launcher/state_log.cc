#include "state_log.h"

#include <cstdlib>
#include <string>

#include "ui/skin/skin_controls.h"

namespace brevlin {

std::unique_ptr<StateLog> StateLog::FromEnvironment() {
  const char* path = std::getenv("BREVLIN_STATE_LOG");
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
  Line("status " + std::to_string(static_cast<int>(Type)) + " " + std::string(Text));
}

void StateLog::ServerList(bool Ok, TuTreeView* Tree) {
  if (Tree != nullptr) {
    for (const auto& group : Tree->roots()) {
      for (const auto& server : group->children()) Line("tree " + group->text + " / " + server->text);
    }
  }
  Line(Ok ? "servers 1" : "servers 0");
}

}  // namespace brevlin
