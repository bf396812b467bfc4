/*
 * Gives each launcher resource its stored name, which the Windows build passes to ProgramResource;
 * a value outside the four enumerators gets an empty name.
 */
#include "game/launcher_resources.h"

namespace brevlin {

std::string_view LauncherResourceName(TLauncherResource Resource) {
  switch (Resource) {
    case TLauncherResource::lrZenthFile:
      return "ZENTHFILE";
    case TLauncherResource::lrSoundFile:
      return "SOUNDFILE";
    case TLauncherResource::lrFilterDat:
      return "FILTERDAT";
    case TLauncherResource::lrDxDll32:
      return "DXDLL32";
  }
  return {};
}

}  // namespace brevlin
