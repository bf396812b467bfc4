/*
 * Carries out one press of the start button: StartGame checks the resource server, writes the
 * helper library, the data files and the client, refuses when the client is missing or the limit
 * is reached, builds the encrypted launch record and spawns the client, through Wine where needed.
 * Each refusal returns before anything starts. Started clients are kept by process id in
 * LauncherState, which WatchClients hands to the client watch.
 */
#include "game/game_launcher.h"

#include <string>

#include "crypto/keys.h"
#include "game/client_files.h"
#include "game/client_launch_info.h"
#include "game/client_program.h"
#include "game/client_watch.h"
#include "game/game_path.h"
#include "platform/process.h"
#include "platform/shared_library.h"
#include "stored/game_texts.h"

namespace brevlin {

namespace texts = stored::game;

namespace {

// Only the first "%s" is replaced; a format without one comes back unchanged.
std::string WithName(std::string_view Format, const std::string& Name) {
  std::string text(Format);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, Name);
  return text;
}

#ifdef _WIN32
constexpr bool kNativeWindows = true;
#else
constexpr bool kNativeWindows = false;
#endif

}  // namespace

TGameLauncher::TGameLauncher(LauncherState& State, const TServerInfo& ServerInfo, IGameLaunchHost& Host,
                             IClientResourceService& Service, TGameLaunchOptions Options)
    : FState(State), FServerInfo(ServerInfo), FHost(Host), FService(Service), FOptions(std::move(Options)) {}

std::span<const std::uint8_t> TGameLauncher::Resource(TLauncherResource Which) const {
  return FOptions.Resources ? FOptions.Resources(Which) : LauncherResource(Which);
}

void TGameLauncher::EnsureDirectXLibrary() const {
  // A library found by the probe is released again at once; the client loads its own.
  if (platform::SharedLibrary::Load(platform::SharedLibraryFileName("d3dx9_33"))) return;
  ReplaceFileContents(FOptions.LauncherFolder / "d3dx9_33.dll", Resource(TLauncherResource::lrDxDll32));
}

bool TGameLauncher::ExtractClientResources() const {
  const std::filesystem::path& home = FState.HomePath;
  std::error_code ec;
  // The data files: a failure keeps the old file and the start goes on.
  std::filesystem::create_directories(home / "Wav", ec);
  ReplaceFileContents(home / "Wav" / "sound2.lst", Resource(TLauncherResource::lrSoundFile));
  // Without a client name only the sound list is written and the start goes on; StartGame then
  // stops at its missing-client check.
  if (FState.ClientFileName.empty()) return true;
  const std::filesystem::path client = GamePath(home, FState.ClientFileName);
  const bool clientReady =
      ReplaceFileContents(client, Resource(TLauncherResource::lrZenthFile), true) != TReplaceResult::rrFailed;
  std::filesystem::create_directories(home / "Data", ec);
  ReplaceFileContents(home / "Data" / "Filter.dat", Resource(TLauncherResource::lrFilterDat));
  return clientReady;
}

bool TGameLauncher::MicroClientReady() const {
  // The package is loaded once and then reused; a failed load is tried again on the next start.
  if (!FService.IsResVerFileRead()) {
    try {
      FService.LoadResVerPackFromFile(GamePath(FState.HomePath, FServerInfo.ResFolder()) / "MiniVer.dat");
    } catch (const std::exception&) {
      // A damaged package is as good as none: the client runs without the micro-client.
    }
  }
  return FService.IsResVerFileRead();
}

void TGameLauncher::StartGame() {
  if (!FService.Listening()) FService.StartListening();
  // Checked again after StartListening: the start goes on without the channel, only reported.
  if (!FService.Listening()) FHost.Print(mtError, DecryptText(texts::kNoClientChannel));

  EnsureDirectXLibrary();
  // A client name from the server information overrides the stored one; an empty one keeps what
  // LauncherState holds.
  if (!FServerInfo.ClientFileName().empty()) FState.ClientFileName = FServerInfo.ClientFileName();
  const std::filesystem::path client = GamePath(FState.HomePath, FState.ClientFileName);

  if (!ExtractClientResources()) {
    FHost.Print(mtError, WithName(DecryptText(texts::kClientNotReplaced), FState.ClientFileName));
    return;
  }
  std::error_code ec;
  if (FState.ClientFileName.empty() || !std::filesystem::is_regular_file(client, ec)) {
    FHost.Print(mtError, WithName(DecryptText(texts::kClientMissing), FState.ClientFileName));
    return;
  }
  const int maxClient = FServerInfo.MaxClient();
  // With MaxClient 2 and two ids listed, the third start is refused here, before Wine is looked
  // for or anything is spawned.
  if (static_cast<int>(FState.ClientProcessList.size()) >= maxClient) {
    FHost.ShowErrorBox(DecryptText(texts::kTooManyCaption), DecryptText(texts::kTooManyText));
    return;
  }
  std::filesystem::path wine;
  // Wine is needed only off Windows and only for a Windows executable; an empty FindWine result
  // means none was found.
  if (!kNativeWindows && IsWindowsExecutable(client)) {
    wine = FindWine(FOptions.WineProgram);
    if (wine.empty()) {
      FHost.Print(mtError, WithName(DecryptText(texts::kWineMissing), FState.ClientFileName));
      return;
    }
  }

  TLaunchRecordInputs inputs;
  inputs.ResFolder = FServerInfo.ResFolder();
  const bool packageRead = MicroClientReady();
  // The micro-client is on only when the server allows it and the version package was read.
  inputs.EnableMini = FServerInfo.EnabledMini() && packageRead;
  inputs.LocalPort = FService.Port();
  inputs.SecurityFile = FState.SecurityFilePath;
  const TClientLaunchInfo record = MakeClientLaunchInfo(FState.Selected, FState.Game, inputs);
  const std::string recordText = EncryptLaunchRecord(&record, sizeof record);

  const platform::TSpawnResult started =
      platform::SpawnClient(ClientSpawnRequest(FState.HomePath, FState.ClientFileName, client, recordText, wine));
  if (!started.Started) {
    FHost.Print(mtError, DecryptText(texts::kCreateFailed) + "Error:" + std::to_string(started.SystemError));
    return;
  }
  // The id is kept as text; when this client reaches the limit, the main window is also hidden.
  FState.ClientProcessList.push_back(std::to_string(started.Id));
  FHost.MinimizeLauncher();
  if (static_cast<int>(FState.ClientProcessList.size()) >= maxClient) FHost.HideMainWindow();
}

void TGameLauncher::WatchClients() { WatchClientProcesses(FState.ClientProcessList, FServerInfo.MaxClient(), FHost); }

}  // namespace brevlin
