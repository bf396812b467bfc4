/*
 * Copies one byte range of a file into memory, checking the range against the file's length before
 * reading.
 */
#include "ui/skin/skin_file.h"

#include <algorithm>
#include <fstream>

namespace brevlin {

Bytes ReadSkinStream(const std::filesystem::path& file, std::int32_t offset, std::int32_t size) {
  if (offset < 0 || size < 0) throw SkinDataError("skin position is negative");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SkinDataError("cannot open " + file.string());
  in.seekg(0, std::ios::end);
  const auto end = static_cast<std::uint64_t>(in.tellg());
  // The sum is taken in 64 bits, so an offset and a size near the int32 limit cannot overflow. A
  // range ending exactly at the end of the file is accepted.
  if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(size) > end) {
    throw SkinDataError("skin lies beyond the end of " + file.string());
  }
  in.seekg(offset);
  Bytes out(static_cast<std::size_t>(size));
  // Copied in pieces of 1 MiB, as the launcher file may be large.
  constexpr std::size_t kPiece = 1u << 20;
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t n = std::min(kPiece, out.size() - done);
    // Any short read throws. A size of zero skips the loop and returns an empty buffer.
    if (!in.read(reinterpret_cast<char*>(out.data() + done), static_cast<std::streamsize>(n))) {
      throw SkinDataError("cannot read the skin from " + file.string());
    }
    done += n;
  }
  return out;
}

}  // namespace brevlin
