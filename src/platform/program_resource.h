// Raw data resources compiled into the Windows executable by its resource script.
// Linux builds compile their data in as ordinary arrays and do not use this.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brevlin::platform {

// The bytes of the RCDATA resource `Name` of the running program; empty when it has none.
std::span<const std::uint8_t> ProgramResource(const std::string& Name);

}  // namespace brevlin::platform
