// The four files the launcher carries for the game client and writes out at each start.
// They are compiled into the program from the folder the build names
// (BREVLIN_LAUNCHER_RESOURCES_DIR); the game client defaults to this build's
// brevlin-client-sim.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brevlin {

enum class TLauncherResource : std::uint8_t {
  lrZenthFile,  // the game client executable
  lrSoundFile,  // the client's sound list
  lrFilterDat,  // the client's word filter
  lrDxDll32,    // the Direct3D extension library the client loads
};

// "ZENTHFILE", "SOUNDFILE", "FILTERDAT", "DXDLL32".
std::string_view LauncherResourceName(TLauncherResource Resource);

// The resource's bytes, valid for the whole process.
std::span<const std::uint8_t> LauncherResource(TLauncherResource Resource);

}  // namespace brevlin
