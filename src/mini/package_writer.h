// Producing a version package ("MiniVer.dat"), the operator's side of the format that
// TMiniResFilePackage reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "imagelib/formats.h"

namespace brevlin {

// A part-information block. DataHeader is used for DATA libraries only.
std::vector<std::uint8_t> MakePartInfoBlock(TWZLDATAFormat Format, std::string_view Md5, std::int32_t ImageCount,
                                            std::span<const std::int32_t> PartEnds,
                                            const std::array<std::uint8_t, 96>& DataHeader = {});

struct TPackageLibraryEntry {
  std::string Name;                    // as clients request it, e.g. "Data/Vorgue.wzl"
  std::vector<std::uint8_t> PartInfo;  // MakePartInfoBlock
};

struct TPackageFileEntry {
  std::string Name;
  std::string Md5;
};

// The inflated package body. PasswordCipherText is the password digest enciphered as a
// text (Base64) for DecryptText.
std::vector<std::uint8_t> EncodePackageBody(std::span<const TPackageLibraryEntry> Libraries,
                                            std::span<const TPackageFileEntry> Files,
                                            std::string_view PasswordCipherText);

// The complete "MiniVer.dat": the body deflated, the digest of Password enciphered under
// TextKey.
std::vector<std::uint8_t> EncodePackage(std::span<const TPackageLibraryEntry> Libraries,
                                        std::span<const TPackageFileEntry> Files, std::string_view Password,
                                        std::string_view TextKey);

}  // namespace brevlin
