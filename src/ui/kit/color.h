// Colours as straight (not premultiplied) 8-bit RGBA, and the premultiplied 32-bit pixel
// the canvas stores: 0xAARRGGBB in a uint32_t. That layout is what SDL calls ARGB8888 and
// what a Windows layered window takes as premultiplied BGRA, so frames go out unconverted.
#pragma once

#include <algorithm>
#include <cstdint>

namespace brevlin::kit {

using Pixel = std::uint32_t;

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
  static constexpr Color Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }
  static constexpr Color Transparent() { return {0, 0, 0, 0}; }
  // A colour in the Windows 0x00BBGGRR notation that skins carry.
  static constexpr Color FromBgr(std::uint32_t bgr) {
    return {static_cast<std::uint8_t>(bgr & 0xFF), static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
            static_cast<std::uint8_t>((bgr >> 16) & 0xFF), 255};
  }
  constexpr Color WithAlpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }

  // Mixes toward `o` by t/255.
  constexpr Color Mix(Color o, int t) const {
    auto m = [t](int x, int y) { return static_cast<std::uint8_t>(x + (y - x) * t / 255); };
    return {m(r, o.r), m(g, o.g), m(b, o.b), m(a, o.a)};
  }
};

constexpr Pixel Premultiply(Color c) {
  auto p = [&](std::uint8_t v) -> Pixel { return (static_cast<Pixel>(v) * c.a + 127) / 255; };
  return (static_cast<Pixel>(c.a) << 24) | (p(c.r) << 16) | (p(c.g) << 8) | p(c.b);
}

constexpr Color Unpremultiply(Pixel px) {
  std::uint32_t a = px >> 24;
  if (a == 0) return Color::Transparent();
  auto u = [a](std::uint32_t v) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
  };
  return {u((px >> 16) & 0xFF), u((px >> 8) & 0xFF), u(px & 0xFF), static_cast<std::uint8_t>(a)};
}

// Source-over of a premultiplied pixel onto another, with an extra coverage 0..255.
inline Pixel BlendOver(Pixel dst, Pixel src, std::uint32_t coverage = 255) {
  if (coverage == 0) return dst;
  std::uint32_t sa = src >> 24;
  if (coverage != 255) {
    auto sc = [coverage](std::uint32_t v) { return (v * coverage + 127) / 255; };
    src = (sc(sa) << 24) | (sc((src >> 16) & 0xFF) << 16) | (sc((src >> 8) & 0xFF) << 8) | sc(src & 0xFF);
    sa = src >> 24;
  }
  if (sa == 255) return src;
  if (sa == 0) return dst;
  std::uint32_t inv = 255 - sa;
  // Two channels at a time: (x * inv) / 255 with rounding, as in the usual SIMD-free blend.
  std::uint32_t rb = (dst & 0x00FF00FF) * inv + 0x00800080;
  rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  std::uint32_t ag = ((dst >> 8) & 0x00FF00FF) * inv + 0x00800080;
  ag = ((ag + ((ag >> 8) & 0x00FF00FF))) & 0xFF00FF00;
  return src + (rb | ag);
}

}  // namespace brevlin::kit
