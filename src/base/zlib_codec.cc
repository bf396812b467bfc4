#include "base/zlib_codec.h"

#include <zlib.h>

#include <string>

namespace brevlin {

Bytes ZlibCompress(std::span<const std::uint8_t> data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  int rc = compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw ZlibError("zlib compression failed (" + std::to_string(rc) + ")");
  out.resize(size);
  return out;
}

Bytes ZlibInflate(std::span<const std::uint8_t> data, std::size_t limit) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ZlibError("zlib cannot start inflating");
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};

  Bytes out;
  std::uint8_t chunk[16384];
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
      throw ZlibError(std::string("the data is not a valid zlib stream (") + (zs.msg ? zs.msg : "error") + ")");
    }
    std::size_t produced = sizeof chunk - zs.avail_out;
    if (out.size() + produced > limit) throw ZlibError("the zlib stream inflates to more than the allowed size");
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_BUF_ERROR || (zs.avail_in == 0 && produced == 0 && rc != Z_STREAM_END)) {
      throw ZlibError("the zlib stream is cut short");
    }
  }
  return out;
}

}  // namespace brevlin
