// The launcher's update of itself: when the server information publishes a launcher
// whose MD5 differs from the running one, download it (plain or in an archive), check it
// against that MD5, and leave a script that replaces the launcher's file once the
// launcher has ended and starts the new one.
//
// Nothing unchecked is ever started: without a published MD5 there is no self-update,
// and a download that does not match it is dropped. Digests compare ignoring letter case,
// so a lower-case MD5 does not make the launcher update itself on every start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/script_text.h"
#include "model/server_info.h"
#include "update/self_update_script.h"
#include "update/update_handler.h"
#include "update/update_hosts.h"

namespace brevlin {

struct SelfUpdateContext {
  const TServerInfo& ServerInfo;
  std::filesystem::path HomePath;    // the game folder
  std::filesystem::path RunningExe;  // the running executable's full path
  std::uint32_t Pid = 0;             // the launcher's process id (Linux waits for it; 0 on Windows)
  IUpdateHandler& Handler;
  UpdateHosts Hosts;
  // Starts the finished script (the program: platform::RunScriptDetached); tests record it.
  std::function<void(const SelfUpdatePlan&, const ScriptText&)> RunScript;
};

// Does the running launcher differ from the published one? False without a published
// MD5 (logged: an update that cannot be checked is not installed).
bool SelfUpdateNeeded(std::string_view LoginVerMD5, const std::filesystem::path& RunningExe);

// True when the script has been started and the launcher must end (the caller then
// clears NeedRelaunch and ends the application). Failures are logged and give false.
bool UpdateMySelf(const SelfUpdateContext& Context);

}  // namespace brevlin
