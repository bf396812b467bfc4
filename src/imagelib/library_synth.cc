/*
 * Writes a test WZL or DATA library that is fully reproducible from a seed. For each image
 * MakeImage chooses empty (about one in seven) or a size, offsets and pixel kind; PNG is used only
 * in DATA libraries. Blocks go out in order after the room left for the header, and each entry
 * records its block's position. The header, and for WZL the .wzx index, are written last, once the
 * counts and the index offset are known. Every later image depends on the exact number and order
 * of the random draws, so changing either changes the output.
 */
#include "imagelib/library_synth.h"

#include <random>
#include <stdexcept>
#include <vector>

#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "imagelib/library_file.h"
#include "imagelib/stream.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace brevlin {

namespace {

using Bytes = std::vector<std::uint8_t>;

// std::mt19937 gives the same sequence on every platform; distributions do not, so the
// values are cut from its raw output.
class TSynthRandom {
 public:
  explicit TSynthRandom(std::uint32_t seed) : FEngine(seed) {}
  // A plain modulo of the raw output: Below(7) is 0 whenever the output is a multiple of 7.
  std::uint32_t Below(std::uint32_t n) { return FEngine() % n; }
  // Takes the top 8 bits of one raw output.
  std::uint8_t Byte() { return static_cast<std::uint8_t>(FEngine() >> 24); }

 private:
  std::mt19937 FEngine;
};

struct TSynthImage {
  bool Empty = false;
  int Width = 0, Height = 0, BitCount = 0;
  std::int16_t OffsetX = 0, OffsetY = 0;
  bool Png = false;
  Bytes Data;  // PNG stream, or zlib stream of raw rows
};

// Raw rows with a few transparent (zero) pixels and a colour ramp with some noise.
Bytes RawPixels(TSynthRandom& rnd, int w, int h, int bitCount) {
  // 8, 16, 24 and 32 bits give 1, 2, 3 and 4 bytes per pixel.
  const int bpp = bitCount / 8;
  Bytes raw(static_cast<std::size_t>(w) * h * bpp);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* px = raw.data() + (static_cast<std::size_t>(y) * w + x) * bpp;
      // About one pixel in nine is a hole; a hole zeroes up to its first three bytes.
      const bool hole = rnd.Below(9) == 0;
      for (int b = 0; b < bpp; ++b) {
        // Example: x = 2, y = 1, b = 1 gives 14 + 13 + 50 = 77 plus noise from 0 to 15, taken
        // modulo 256.
        px[b] = hole && b < 3 ? 0 : static_cast<std::uint8_t>(x * 7 + y * 13 + b * 50 + (rnd.Byte() & 15));
      }
      // Overwrites the byte the loop set at index 3: alpha is 0 in a hole and 128..255 elsewhere.
      if (bpp == 4) px[3] = hole ? 0 : static_cast<std::uint8_t>(128 + (rnd.Byte() & 127));
    }
  }
  return raw;
}

Bytes PngStream(TSynthRandom& rnd, int w, int h) {
  Bytes rgba = RawPixels(rnd, w, h, 32);
  Bytes out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<Bytes*>(ctx);
        const auto* p = static_cast<const std::uint8_t*>(data);
        o->insert(o->end(), p, p + size);
      },
      &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

TSynthImage MakeImage(TSynthRandom& rnd, TWZLDATAFormat format, int maxSide) {
  TSynthImage img;
  if (rnd.Below(7) == 0) {
    img.Empty = true;
    return img;
  }
  // Sides lie in 1..maxSide, and offsets below in -32..31.
  img.Width = 1 + static_cast<int>(rnd.Below(static_cast<std::uint32_t>(maxSide)));
  img.Height = 1 + static_cast<int>(rnd.Below(static_cast<std::uint32_t>(maxSide)));
  img.OffsetX = static_cast<std::int16_t>(static_cast<int>(rnd.Below(64)) - 32);
  img.OffsetY = static_cast<std::int16_t>(static_cast<int>(rnd.Below(64)) - 32);
  static constexpr int kBits[] = {8, 16, 24, 32};
  // WZL draws kinds 0..3 (raw pixels at 8..32 bits); DATA may also draw 4, a 32-bit PNG.
  const std::uint32_t kinds = format == wDATA ? 5 : 4;
  const std::uint32_t kind = rnd.Below(kinds);
  if (kind == 4) {
    img.Png = true;
    img.BitCount = 32;
    img.Data = PngStream(rnd, img.Width, img.Height);
  } else {
    img.BitCount = kBits[kind];
    img.Data = ZlibCompress(RawPixels(rnd, img.Width, img.Height, img.BitCount));
  }
  return img;
}

Bytes WzlBlock(const TSynthImage& img) {
  TWZLImageInfo info;
  info.Width = static_cast<std::uint16_t>(img.Width);
  info.Height = static_cast<std::uint16_t>(img.Height);
  info.OffsetX = img.OffsetX;
  info.OffsetY = img.OffsetY;
  info.BitCount = static_cast<std::uint8_t>(img.BitCount);
  info.DataLen = static_cast<std::uint32_t>(img.Data.size());
  // The record, with Reserved left zero, followed directly by the compressed data.
  Bytes block(reinterpret_cast<const std::uint8_t*>(&info), reinterpret_cast<const std::uint8_t*>(&info) + sizeof info);
  block.insert(block.end(), img.Data.begin(), img.Data.end());
  return block;
}

Bytes DataBlock(TSynthRandom& rnd, const TSynthImage& img, std::uint16_t xversion, const std::string& key) {
  TDataImageInfo info;
  info.Width = static_cast<std::uint16_t>(img.Width);
  info.Height = static_cast<std::uint16_t>(img.Height);
  info.BitCount = static_cast<std::uint8_t>(img.BitCount);
  info.OffsetX = img.OffsetX;
  info.OffsetY = img.OffsetY;
  info.DataLen = static_cast<std::uint32_t>(img.Data.size());
  // 2 marks a PNG stream; any other value means zlib-compressed raw pixels.
  info.ImageFormat = img.Png ? 2 : 1;
  Bytes block;
  if (xversion == 1) {
    // The initialisation block comes from the seed too, so the library is reproducible.
    Iv iv;
    // The IV is drawn from the seeded generator too, so enciphered libraries also come out
    // identical for a given seed.
    for (auto& b : iv) b = rnd.Byte();
    block = EncryptStream({reinterpret_cast<const std::uint8_t*>(&info), sizeof info}, key, iv);
  } else {
    block = MakeDataRecord(info, xversion, key);
  }
  block.insert(block.end(), img.Data.begin(), img.Data.end());
  return block;
}

}  // namespace

void SynthesizeLibrary(const std::filesystem::path& Out, const TSynthOptions& Options) {
  // Every option is checked before the output file is created, so bad options leave no file
  // behind.
  if (Options.Images < 0 || Options.Images > 1000000) throw std::invalid_argument("--images must be 0..1000000");
  if (Options.Format == wNone) throw std::invalid_argument("unknown library format");
  if (Options.Format == wWZL && (Options.Encrypt || !Options.LibPassword.empty())) {
    throw std::invalid_argument("--encrypt and a library password apply to DATA libraries only");
  }
  // 17 is the room of the header's Password field.
  if (Options.LibPassword.size() > 17) throw std::invalid_argument("library password longer than 17 characters");
  if (Options.MaxSide < 1 || Options.MaxSide > 4096) throw std::invalid_argument("image side must be 1..4096");

  TSynthRandom rnd(Options.Seed);
  const std::uint16_t xversion = Options.Encrypt ? 1 : 0;
  TFileStream lib(Out, TFileMode::Create);
  // Entries start as 0, so images skipped as empty stay empty in the index.
  std::vector<std::int32_t> entries(static_cast<std::size_t>(Options.Images), kIndexEmpty);
  // Blocks start after the room for the header (64 bytes for WZL, 96 for DATA); the header itself
  // is written last.
  std::int64_t pos = Options.Format == wWZL ? kWzlHeaderSize : kDataHeaderDiskSize;
  lib.Seek(pos);
  for (auto& entry : entries) {
    const TSynthImage img = MakeImage(rnd, Options.Format, Options.MaxSide);
    if (img.Empty) continue;
    const Bytes block = Options.Format == wWZL ? WzlBlock(img) : DataBlock(rnd, img, xversion, Options.RecordKey);
    entry = static_cast<std::int32_t>(pos);
    lib.Write(block.data(), block.size());
    pos += static_cast<std::int64_t>(block.size());
  }
  if (Options.Format == wWZL) {
    TWZLImageHeader header;
    header.Title.Assign("BrevlinSynthetic");
    header.IndexCount = Options.Images;
    lib.Seek(0);
    lib.WriteValue(header);
    lib.Flush();
    // The WZL index lives in a separate .wzx file: its 48-byte header, then one 32-bit entry per
    // image.
    TFileStream wzx(WzxPathOf(Out), TFileMode::Create);
    TWZXIndexHeader ih;
    ih.IndexCount = Options.Images;
    wzx.WriteValue(ih);
    wzx.Write(entries.data(), entries.size() * 4);
    wzx.Flush();
  } else {
    // The DATA index follows the last block, so IndexOffSet is the final pos before the header is
    // encoded at 0.
    lib.Write(entries.data(), entries.size() * 4);
    TPackDataHeader header;
    header.Title.Assign("BrevlinSynthetic");
    header.ImageCount = Options.Images;
    header.IndexOffSet = static_cast<std::int32_t>(pos);
    header.XVersion = xversion;
    header.Password.Assign(Options.LibPassword);
    WriteDataHeader(lib, header);
    lib.Flush();
  }
}

}  // namespace brevlin
