/*
 * Seals a skin stream by deflating and then enciphering it. Opening reverses both steps, with a
 * cap on the inflated size.
 */
#include "ui/skin/skin_layers.h"

#include <charconv>

#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "crypto/md5.h"

namespace brevlin::skin {

Bytes SealSkin(std::span<const std::uint8_t> stream, std::string_view skin_key) {
  const Bytes deflated = ZlibCompress(stream);
  const std::string digest = Md5Hex(deflated);
  Iv iv{};
  for (std::size_t i = 0; i < iv.size(); ++i)
    std::from_chars(digest.data() + 2 * i, digest.data() + 2 * i + 2, iv[i], 16);
  return EncryptStream(deflated, skin_key, iv);
}

Bytes OpenSkin(std::span<const std::uint8_t> sealed, std::string_view skin_key, std::size_t limit) {
  return ZlibInflate(DecryptStream(sealed, skin_key), limit);
}

}  // namespace brevlin::skin
