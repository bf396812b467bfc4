// The block of files embedded in the launcher: between the skin and the configuration
// trailer, a sequence of records, each a 408-byte header and the file's data.
//   0   201  Path      short text (length byte + up to 200 bytes, code page 936): folder
//                      below the game folder; a leading "$" means below the resource folder
//   201 201  FileName  short text: the file's name; only its last component counts
//   402 1    ZLib      the data is a zlib stream
//   403 1    Replace   overwrite an existing file
//   404 4    Size      number of data bytes after the header, unsigned little-endian
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <span>
#include <stdexcept>
#include <string>

namespace brevlin {

inline constexpr std::size_t kEmbeddedHeaderSize = 408;
inline constexpr std::size_t kEmbeddedTextRoom = 200;

class EmbeddedBlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Texts are UTF-8 here.
struct EmbeddedFileRecord {
  std::string Path;
  std::string FileName;
  bool ZLib = false;
  bool Replace = false;
  std::uint32_t Size = 0;

  friend bool operator==(const EmbeddedFileRecord&, const EmbeddedFileRecord&) = default;
};

using EmbeddedHeader = std::array<std::uint8_t, kEmbeddedHeaderSize>;

// The header bytes. Throws EmbeddedBlockError naming the field when a text is longer
// than 200 bytes in code page 936 or has no code page 936 form.
EmbeddedHeader PackEmbeddedHeader(const EmbeddedFileRecord& record);

// Throws EmbeddedBlockError naming the field when a length byte claims more than 200
// bytes (its text would run into the next field).
EmbeddedFileRecord UnpackEmbeddedHeader(std::span<const std::uint8_t, kEmbeddedHeaderSize> header);

// Refusals of a builder that must not write what the launcher would misread: flags
// other than 0 or 1, and what UnpackEmbeddedHeader refuses. Throws EmbeddedBlockError.
void CheckEmbeddedHeaderStrictly(std::span<const std::uint8_t, kEmbeddedHeaderSize> header);

// Walks the records from the stream's position up to `block_end` (an absolute stream
// position), calling `each` with the record and the position of its data; `each` may
// move the stream, the walk goes on at data + Size. Throws EmbeddedBlockError when a
// header or its data would run past `block_end` (the block is damaged and what follows
// is the trailer), and what UnpackEmbeddedHeader throws.
void WalkEmbeddedBlock(std::istream& stream, std::uint64_t block_end,
                       const std::function<void(const EmbeddedFileRecord&, std::uint64_t data)>& each);

}  // namespace brevlin
