// TfrmDirChoose: the logic of the game-folder chooser. It offers folders (the suggested
// new folder, the installer's folder, the well-known install folders, what the deep
// search finds, what the player browses to) and applies the chosen one: the three base
// subfolders are created, HomePath is set and the launcher copies itself there.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_type.h"
#include "game/deep_search.h"
#include "game/dir_choose_view.h"
#include "game/game_folder_system.h"
#include "state/launcher_state.h"

namespace brevlin {

namespace dir_choose_text {
inline constexpr std::string_view kCaptionInitial = "以下是从你系统中查找到的Zenth路径:";
inline constexpr std::string_view kCaptionInstall = "以下是从您系统中查找到的Zenth安装路径：";
inline constexpr std::string_view kCaptionSearch = "以下是从您系统中查找到的Zenth路径：";
inline constexpr std::string_view kCaptionCurrent = "以下是从您当前使用的Zenth路径：";
inline constexpr std::string_view kSearchReady = "准备就绪...";
inline constexpr std::string_view kSearching = "正在搜索中...";
inline constexpr std::string_view kSearchDone = "搜索完毕！";
inline constexpr std::string_view kSearchButton = "深度搜索...";
inline constexpr std::string_view kStopButton = "停止搜索";
inline constexpr std::string_view kBrowseTitle = "请选择正确的Zenth路径";
inline constexpr std::string_view kRefusedStatus = "选择目录不是有效的Zenth根目录";
inline constexpr std::string_view kRefusedCaption = "提示";
inline constexpr std::string_view kRefusedText =
    "\u3000\u3000选择目录不是有效的Zenth根目录，请选择列表中\r\n的Zenth目录或者点击“深度搜索...”或“手工选择”\r\n"
    "进行Zenth目录查找";
}  // namespace dir_choose_text

// What the chooser works on besides its form.
struct GameFolderContext {
  LauncherState& State;            // HomePath and NeedRelaunch are set here
  std::filesystem::path Launcher;  // full path of the running launcher
  IGameFolderSystem& System;
  // The status line; empty while there is no application object.
  std::function<void(TMessageType, std::string_view)> Print;
};

class TfrmDirChoose {
 public:
  TfrmDirChoose(IDirChooseView& View, GameFolderContext& Context);
  ~TfrmDirChoose();  // stops a running search and waits for its worker
  TfrmDirChoose(const TfrmDirChoose&) = delete;
  TfrmDirChoose& operator=(const TfrmDirChoose&) = delete;

  // An empty Dir is ignored; a new one (letter case ignored) is appended and selected;
  // one already listed is selected only when Select is set.
  void AddDirToList(const std::string& Dir, bool Select);
  void SetCaption(std::string_view Text) { FView.SetCaption(Text); }
  // The player picked an entry of the list.
  void SelectIndex(int Index);

  void BtnChooseClick();
  void BtnSearchClick();  // starts the deep search, or asks a running one to stop
  // May the chooser close? Never during a search; on OK only when the choice is valid.
  bool FormCloseQuery(bool Cancelling);
  bool ValidateChoice();
  bool ShowModal() { return FView.ShowModal(*this); }

  bool InSearch() const { return FInSearch; }
  const std::vector<std::string>& Dirs() const { return FDirs; }
  int Selected() const { return FSelected; }

 private:
  void Refuse();
  void Show() { FView.ShowDirs(FDirs, FSelected); }
  void SearchEnded();
  // Runs `Task` on the chooser's thread unless the chooser is gone by then.
  void PostHere(std::function<void()> Task);

  IDirChooseView& FView;
  GameFolderContext& FContext;
  std::vector<std::string> FDirs;
  int FSelected = -1;
  bool FInSearch = false;
  DeepSearch FSearch;
  std::shared_ptr<TfrmDirChoose*> FAlive;  // the posted search results hold it weakly
};

}  // namespace brevlin
