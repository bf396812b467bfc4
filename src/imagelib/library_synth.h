// Deterministic synthetic image libraries for tests, benchmarks and demos: images of
// varied sizes, offsets and pixel formats, some of them empty. The same options always
// give the same bytes (enciphered records take their initialisation blocks from the seed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "imagelib/formats.h"

namespace brevlin {

struct TSynthOptions {
  TWZLDATAFormat Format = wWZL;
  std::int32_t Images = 100;
  std::uint32_t Seed = 1;
  bool Encrypt = false;     // DATA only: enciphered image records
  std::string LibPassword;  // DATA only: the header's library password
  std::string RecordKey;    // key of enciphered records
  int MaxSide = 48;         // images are 1..MaxSide pixels wide and high
};

// Writes the library to Out (".wzl" plus its ".wzx", or ".data"). Throws
// std::invalid_argument on bad options and EStreamError on file errors.
void SynthesizeLibrary(const std::filesystem::path& Out, const TSynthOptions& Options);

}  // namespace brevlin
