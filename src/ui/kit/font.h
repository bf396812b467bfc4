// Fonts: a Font says how a text looks (face, pixel size, colour, style); a Typeface is a
// loaded font file with its glyph cache; FontLibrary maps face names to typefaces.
// The default face is a CJK-capable system font, so simplified Chinese always renders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/kit/color.h"

namespace brevlin::kit {

struct Font {
  std::string name;  // face name; empty or unknown names use the default face
  int size = 12;     // pixel height of the em square (a Windows font height of -12)
  Color color = Color::Rgb(0, 0, 0);
  bool bold = false;
  bool underline = false;

  friend bool operator==(const Font&, const Font&) = default;
};

struct Glyph {
  int width = 0;
  int height = 0;
  int x_offset = 0;  // from the pen position to the bitmap's left edge
  int y_offset = 0;  // from the baseline to the bitmap's top edge (negative is up)
  float advance = 0;
  std::vector<std::uint8_t> coverage;  // width * height bytes
};

struct LineMetrics {
  int ascent = 0;       // baseline below the line's top
  int line_height = 0;  // distance between two baselines
  int underline_y = 0;  // from the line's top
  int underline_thickness = 1;
};

class Typeface {
 public:
  // Takes the whole file (a .ttf or a collection .ttc; `index` picks the face).
  static std::unique_ptr<Typeface> FromBytes(std::vector<std::uint8_t> bytes, int index, std::string* error);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  const Glyph& GetGlyph(char32_t cp, int px, bool bold);
  LineMetrics Metrics(int px) const;
  bool HasGlyph(char32_t cp) const;
  std::size_t cached_glyphs() const { return cache_.size(); }

 private:
  Typeface();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::uint8_t> bytes_;
  // Key: size, bold, code point.
  std::map<std::tuple<int, bool, char32_t>, Glyph> cache_;
};

// The fonts of the process: reached through Instance() (text is measured and drawn by
// free functions with nothing to hand them); the process state (app/process_state.h)
// resets it.
class FontLibrary {
 public:
  static FontLibrary& Instance();

  // Registers a face under a name (case-sensitive). False with *error on failure.
  bool AddFace(const std::string& name, const std::filesystem::path& file, int index, std::string* error);
  // Uses this file as the default face instead of the one the system offers.
  bool SetDefaultFace(const std::filesystem::path& file, std::string* error);

  // The face for a name; the default face for unknown names. Never null once a default
  // face exists; null when no usable font was found at all.
  Typeface* Find(std::string_view name);
  Typeface* Default();
  const std::filesystem::path& default_path() const { return default_path_; }

  // Forgets every face, so the next use looks for the system's default face again.
  void Reset();

 private:
  std::unordered_map<std::string, std::unique_ptr<Typeface>> faces_;
  std::unique_ptr<Typeface> default_;
  std::filesystem::path default_path_;
  bool searched_ = false;
};

}  // namespace brevlin::kit
