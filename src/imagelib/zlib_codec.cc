/*
 * Wraps zlib for whole buffers in memory. ZlibInflate grows its output by doubling up to a ceiling
 * and turns every zlib failure into EZlibError. ZlibDeflate compresses in one call into a buffer
 * sized by compressBound.
 */
#include "imagelib/zlib_codec.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace brevlin {

std::vector<std::uint8_t> ZlibInflate(std::span<const std::uint8_t> Data, std::size_t MaxSize) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw EZlibError("zlib: inflateInit failed");
  // The first guess is four times the input, at least 256 bytes, never above MaxSize: 100 input
  // bytes start a 400-byte buffer, then 800, 1600 and so on.
  std::vector<std::uint8_t> out(std::min<std::size_t>(std::max<std::size_t>(Data.size() * 4, 256), MaxSize));
  zs.next_in = const_cast<Bytef*>(Data.data());
  zs.avail_in = static_cast<uInt>(Data.size());
  int rc = Z_OK;
  while (true) {
    if (zs.total_out == out.size()) {
      if (out.size() >= MaxSize) {
        inflateEnd(&zs);
        throw EZlibError("zlib: inflated data too large");
      }
      out.resize(std::min(out.size() * 2, MaxSize));
    }
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR with the output full only means more room is needed, so the loop grows the
    // buffer; with room left it means the input ended mid-stream.
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
      const std::string msg = zs.msg ? zs.msg : (rc == Z_BUF_ERROR ? "unexpected end of data" : "invalid data");
      inflateEnd(&zs);
      throw EZlibError("zlib: " + msg);
    }
  }
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

std::vector<std::uint8_t> ZlibDeflate(std::span<const std::uint8_t> Data, int Level) {
  uLongf size = compressBound(static_cast<uLong>(Data.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, Data.data(), static_cast<uLong>(Data.size()), Level) != Z_OK) {
    throw EZlibError("zlib: compress failed");
  }
  out.resize(size);
  return out;
}

}  // namespace brevlin
