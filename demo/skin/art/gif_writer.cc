/*
 * Builds a whole GIF89a stream in memory. EncodeGif writes the header, the screen size, a
 * 256-entry global palette and a looping extension. For each frame it then writes a control block
 * with the frame's delay and transparent index, a full-canvas descriptor, and the frame's indices
 * compressed by Lzw and cut into sub-blocks. Lzw packs codes into bytes least significant bit
 * first; Put16 writes little-endian fields.
 */
#include "gif_writer.h"

#include <unordered_map>

namespace brevlin::demo_art {
namespace {

void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// LZW with 8-bit symbols, codes growing from 9 to 12 bits, packed LSB first.
std::vector<std::uint8_t> Lzw(const std::vector<std::uint8_t>& symbols) {
  constexpr int kClear = 256, kEnd = 257;
  std::vector<std::uint8_t> bytes;
  std::uint32_t acc = 0;
  int bits = 0;
  int width = 9;
  // Each code goes above the bits still pending and whole bytes are flushed at once, so fewer than
  // 8 bits are ever left over.
  auto emit = [&](int code) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(static_cast<std::uint8_t>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  };
  // A key is the prefix code shifted left by 8 and ORed with the next symbol; codes 256 and 257
  // are reserved, so entries start at 258.
  std::unordered_map<std::uint32_t, int> table;
  int next = 258;
  emit(kClear);
  int prefix = -1;
  for (std::uint8_t s : symbols) {
    if (prefix < 0) {
      prefix = s;
      continue;
    }
    const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | s;
    if (auto it = table.find(key); it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    // With all 4096 twelve-bit codes in use, a clear code resets the table and the width instead
    // of adding an entry.
    if (next == 4096) {
      emit(kClear);
      table.clear();
      next = 258;
      width = 9;
    } else {
      // For example, storing code 512 makes next 513, which exceeds 1 << 9, so later codes take 10
      // bits.
      table[key] = next++;
      // The decoder adds its entry one code later, so the width grows past the limit.
      if (next > (1 << width) && width < 12) ++width;
    }
    prefix = s;
  }
  // On empty input only the clear and end codes are written.
  if (prefix >= 0) emit(prefix);
  emit(kEnd);
  if (bits > 0) bytes.push_back(static_cast<std::uint8_t>(acc & 0xFF));
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(int width, int height, const std::array<std::uint32_t, 256>& palette_rgb,
                                    int transparent_index, const std::vector<GifFrame>& frames) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, width);
  Put16(out, height);
  // The flag, colour resolution 7 and size field 7 give 2 to the power 8 entries.
  out.push_back(0xF7);  // global table of 256 colours
  out.push_back(0);
  out.push_back(0);
  for (std::uint32_t c : palette_rgb) {
    out.push_back(static_cast<std::uint8_t>(c >> 16));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
    out.push_back(static_cast<std::uint8_t>(c));
  }
  // Loop forever.
  const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  out.insert(out.end(), std::begin(loop), std::end(loop));
  for (const GifFrame& f : frames) {
    // Disposal method 2 sits in bits 2 to 4, and bit 0 turns the transparent index on.
    out.insert(out.end(), {0x21, 0xF9, 0x04, static_cast<std::uint8_t>((2 << 2) | 1)});  // restore to background
    Put16(out, f.delay_cs);
    out.push_back(static_cast<std::uint8_t>(transparent_index));
    out.push_back(0);
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(0);
    out.push_back(8);  // minimum code size
    const std::vector<std::uint8_t> data = Lzw(f.indices);
    // Each sub-block has a length byte in front, so 600 bytes become blocks of 255, 255 and 90.
    for (std::size_t i = 0; i < data.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - i);
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                 data.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace brevlin::demo_art
