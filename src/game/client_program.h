// How a game client file is started: directly, or through Wine when a Linux launcher
// meets an operator's Windows client (a file with a PE header).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/process.h"

namespace brevlin {

// True when the file starts with an MZ header whose e_lfanew points at "PE\0\0".
bool IsWindowsExecutable(const std::filesystem::path& File);

// The Wine program to use: the setting when it is given, else `wine` on PATH; empty when
// neither is there.
std::filesystem::path FindWine(const std::filesystem::path& Setting);

// The start of `Client` (in `Home`) with the record text as its one argument. Wine is
// the program when it is given; the Windows command line is "<Home><ClientFileName>
// <record>", unquoted, as the clients expect it.
platform::TSpawnRequest ClientSpawnRequest(const std::filesystem::path& Home, const std::string& ClientFileName,
                                           const std::filesystem::path& Client, const std::string& Record,
                                           const std::filesystem::path& Wine);

}  // namespace brevlin
