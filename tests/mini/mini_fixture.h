// Version packages and part files made to measure for the micro-client tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/keys.h"
#include "imagelib/library_file.h"
#include "imagelib/path_names.h"
#include "mini/mini_res_file_info.h"
#include "mini/package_writer.h"
#include "mini/wzl_merge.h"

namespace brevlin::testing {

inline const std::string& TextKey() {
  static const std::string key = KeySet::Builtin().text;
  return key;
}

inline TPackageLibraryEntry WzlLibrary(std::string name, std::int32_t images, std::vector<std::int32_t> ends) {
  return {std::move(name), MakePartInfoBlock(wWZL, "0123456789abcdef0123456789abcdef", images, ends)};
}

inline TPackageLibraryEntry DataLibrary(std::string name, std::int32_t images, std::vector<std::int32_t> ends,
                                        TPackDataHeader header = {}) {
  header.ImageCount = images;
  return {std::move(name),
          MakePartInfoBlock(wDATA, "fedcba9876543210fedcba9876543210", images, ends, EncodeDataHeader(header))};
}

inline std::vector<std::uint8_t> Package(const std::vector<TPackageLibraryEntry>& libs,
                                         const std::vector<TPackageFileEntry>& files, const std::string& password) {
  return EncodePackage(libs, files, password, TextKey());
}

// A recognisable block for image i of n bytes.
inline std::vector<std::uint8_t> Block(std::int32_t i, std::size_t n) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(i * 31 + k);
  return b;
}

// A part file: mark, then for every block its length and bytes.
inline std::vector<std::uint8_t> PartFile(const std::vector<std::vector<std::uint8_t>>& blocks,
                                          std::uint32_t mark = kPartFileMark) {
  std::vector<std::uint8_t> out;
  AppendU32(out, mark);
  for (const auto& b : blocks) {
    AppendU32(out, static_cast<std::uint32_t>(b.size()));
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Blocks for images start..end, image i being i % 5 == 4 ? empty : 20 + i bytes.
inline std::vector<std::vector<std::uint8_t>> PartBlocks(std::int32_t start, std::int32_t end) {
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::int32_t i = start; i <= end; ++i) {
    blocks.push_back(i % 5 == 4 ? std::vector<std::uint8_t>{} : Block(i, static_cast<std::size_t>(20 + i)));
  }
  return blocks;
}

}  // namespace brevlin::testing
