/*
 * Computes a file's MD5 with libgcrypt. The library is initialised, the file is streamed in 64 KiB
 * blocks into one digest handle, and the 16-byte result becomes upper-case hex. SameMd5 passes the
 * comparison to SameText.
 */
#include "update/file_md5.h"

#include <gcrypt.h>

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "crypto/gcrypt_init.h"

namespace brevlin {

std::string FileMd5Hex(const std::filesystem::path& file) {
  InitGcrypt();
  std::ifstream in(file, std::ios::binary);
  // errno may be zero when the open fails without setting it, and ENOENT then gives the error a
  // code.
  if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot read " + file.string());
  gcry_md_hd_t md = nullptr;
  if (gcry_md_open(&md, GCRY_MD_MD5, 0) != 0) throw std::runtime_error("MD5 unavailable");
  // The guard closes the handle on every exit, including the read-error throw below.
  struct Close {
    gcry_md_hd_t md;
    ~Close() { gcry_md_close(md); }
  } close{md};
  std::vector<char> block(1 << 16);
  // The last read usually comes up short and sets failbit, but its gcount bytes are still hashed
  // before the loop stops.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    if (in.gcount() > 0) gcry_md_write(md, block.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Only badbit means an I/O error here, since eof and failbit are the normal end of the loop.
  if (in.bad()) throw std::system_error(EIO, std::generic_category(), "cannot read " + file.string());
  const unsigned char* digest = gcry_md_read(md, GCRY_MD_MD5);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Each byte gives two digits, high nibble first, so 0x3A becomes "3A".
  for (int i = 0; i < 16; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

bool SameMd5(std::string_view expected, std::string_view actual) { return SameText(expected, actual); }

}  // namespace brevlin
