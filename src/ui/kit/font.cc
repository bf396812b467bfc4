/*
 * Loads TrueType fonts through stb_truetype and rasterises glyphs into 8-bit coverage bitmaps,
 * caching each one by pixel size, bold flag and code point. A Typeface keeps the file bytes it was
 * parsed from, because the stb font info points into them. FontLibrary owns the named faces and
 * one default face. Default searches the platform's UI font files once and takes the first that
 * loads; Find falls back to it for empty or unknown names.
 */
#include "ui/kit/font.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/ui_fonts.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace brevlin::kit {

namespace {

// Bounds the cache: a launcher shows a few thousand distinct glyphs at most; a page full
// of rare characters at many sizes must not grow memory without end.
constexpr std::size_t kMaxCachedGlyphs = 20000;

// Reads the whole file in binary mode; only a failed open is reported as an error.
bool ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open font " + file.string();
    return false;
  }
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

struct Typeface::Impl {
  stbtt_fontinfo info{};
};

Typeface::Typeface() : impl_(std::make_unique<Impl>()) {}
Typeface::~Typeface() = default;

std::unique_ptr<Typeface> Typeface::FromBytes(std::vector<std::uint8_t> bytes, int index, std::string* error) {
  // Built with new because the constructor is private.
  std::unique_ptr<Typeface> face(new Typeface());
  // The bytes are moved in before the font is initialised, so the font info points into the buffer
  // the face keeps.
  face->bytes_ = std::move(bytes);
  int offset = stbtt_GetFontOffsetForIndex(face->bytes_.data(), index);
  // A negative offset means the index is not in the file; on failure the face and its bytes are
  // freed.
  if (offset < 0 || !stbtt_InitFont(&face->impl_->info, face->bytes_.data(), offset)) {
    if (error) *error = "not a usable TrueType font";
    return nullptr;
  }
  return face;
}

// Glyph index 0 is the font's missing-glyph.
bool Typeface::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

LineMetrics Typeface::Metrics(int px) const {
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(px));
  LineMetrics m;
  m.ascent = static_cast<int>(std::lround(ascent * scale));
  m.line_height = static_cast<int>(std::lround((ascent - descent + gap) * scale));
  m.underline_thickness = std::max(1, px / 14);
  // Descent is negative, so ascent - descent + gap is the full line. At px 20 the thickness is 1
  // and the underline sits 2 px below the baseline, but never lower than the line's last pixel
  // row.
  m.underline_y = std::min(m.ascent + std::max(1, px / 10), m.line_height - m.underline_thickness);
  return m;
}

const Glyph& Typeface::GetGlyph(char32_t cp, int px, bool bold) {
  auto key = std::make_tuple(px, bold, cp);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // A full cache is emptied at once; any reference returned earlier is then invalid, as it is once
  // the face is destroyed.
  if (cache_.size() >= kMaxCachedGlyphs) cache_.clear();

  Glyph g;
  const stbtt_fontinfo* info = &impl_->info;
  float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(px));
  // A code point the font lacks gets index 0 and is drawn as the missing glyph.
  int glyph = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(info, glyph, &advance, &lsb);
  g.advance = advance * scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  // A glyph with an empty box, such as a space, keeps width 0 and no coverage; only its advance is
  // used.
  if (x1 > x0 && y1 > y0) {
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.x_offset = x0;
    g.y_offset = y0;
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    stbtt_MakeGlyphBitmap(info, g.coverage.data(), g.width, g.height, g.width, scale, scale, glyph);
    if (bold) {
      // Synthetic bold: the glyph smeared one pixel to the right, one pixel wider.
      std::vector<std::uint8_t> wide(static_cast<std::size_t>(g.width + 1) * g.height, 0);
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x <= g.width; ++x) {
          int a = x < g.width ? g.coverage[y * g.width + x] : 0;
          int b = x > 0 ? g.coverage[y * g.width + x - 1] : 0;
          // Each pixel adds its left neighbour, capped at 255: the row [0, 200, 100] becomes [0,
          // 200, 255, 100].
          wide[y * (g.width + 1) + x] = static_cast<std::uint8_t>(std::min(255, a + b));
        }
      }
      g.coverage = std::move(wide);
      g.width += 1;
    }
  }
  // Applied also to glyphs without a bitmap, so bold text widens evenly.
  if (bold) g.advance += 1;
  return cache_.emplace(key, std::move(g)).first->second;
}

FontLibrary& FontLibrary::Instance() {
  // Constructed on first use.
  static FontLibrary library;
  return library;
}

void FontLibrary::Reset() {
  // Every Typeface pointer handed out before is freed here.
  faces_.clear();
  default_.reset();
  default_path_.clear();
  // Lets the next Default() search the system fonts again.
  searched_ = false;
}

bool FontLibrary::AddFace(const std::string& name, const std::filesystem::path& file, int index, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(file, bytes, error)) return false;
  auto face = Typeface::FromBytes(std::move(bytes), index, error);
  if (!face) return false;
  // A face already registered under the same name is replaced and freed.
  faces_[name] = std::move(face);
  return true;
}

bool FontLibrary::SetDefaultFace(const std::filesystem::path& file, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(file, bytes, error)) return false;
  auto face = Typeface::FromBytes(std::move(bytes), 0, error);
  if (!face) return false;
  default_ = std::move(face);
  default_path_ = file;
  // Marks the search done, so Default() does not replace this face with a system font.
  searched_ = true;
  return true;
}

Typeface* FontLibrary::Default() {
  // The system search runs once; if no file loads, Default stays null until Reset or
  // SetDefaultFace.
  if (!default_ && !searched_) {
    searched_ = true;
    for (const auto& file : platform::UiFontFiles()) {
      if (SetDefaultFace(file, nullptr)) break;
    }
  }
  return default_.get();
}

Typeface* FontLibrary::Find(std::string_view name) {
  if (!name.empty()) {
    if (auto it = faces_.find(std::string(name)); it != faces_.end()) return it->second.get();
  }
  return Default();
}

}  // namespace brevlin::kit
