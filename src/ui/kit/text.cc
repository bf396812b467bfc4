/*
 * Measures and draws UTF-8 text with glyphs looked up by font name in the FontLibrary. Widths are
 * glyph advances summed as floats and rounded once at the end. Control characters add nothing, and
 * an unknown font gives zero widths and size-based metrics. WrapText yields byte ranges with
 * widths, which DrawTextBox clips, aligns and draws one by one through DrawTextRun.
 */
#include "ui/kit/text.h"

#include <cmath>

#include "ui/kit/canvas.h"
#include "ui/kit/utf8.h"

namespace brevlin::kit {

namespace {

Typeface* FaceOf(const Font& font) { return FontLibrary::Instance().Find(font.name); }

// A zero or negative size is measured as 1, and anything above 512 as 512, before any glyph
// lookup.
int SizeOf(const Font& font) { return std::clamp(font.size, 1, 512); }

// Characters below space, and DEL, are never drawn and have no advance, so tabs and carriage
// returns measure as zero width.
bool IsDrawn(char32_t cp) { return cp >= 0x20 && cp != 0x7F; }

float Advance(Typeface* face, const Font& font, char32_t cp) {
  if (!IsDrawn(cp)) return 0;
  return face->GetGlyph(cp, SizeOf(font), font.bold).advance;
}

}  // namespace

LineMetrics MetricsOf(const Font& font) {
  Typeface* face = FaceOf(font);
  // Without a typeface the metrics are built from the clamped size alone, so layout still advances
  // by a nonzero line height.
  if (!face) return {SizeOf(font), SizeOf(font) + 2, SizeOf(font) + 1, 1};
  return face->Metrics(SizeOf(font));
}

int LineHeight(const Font& font) { return MetricsOf(font).line_height; }

int TextWidth(const Font& font, std::u32string_view text) {
  Typeface* face = FaceOf(font);
  if (!face) return 0;
  float w = 0;
  for (char32_t cp : text) w += Advance(face, font, cp);
  // Rounding once after summing stops the fractional part of each advance from piling up per
  // character.
  return static_cast<int>(std::lround(w));
}

int TextWidth(const Font& font, std::string_view utf8) { return TextWidth(font, Utf8ToU32(utf8)); }

std::vector<int> CaretEdges(const Font& font, std::u32string_view text) {
  std::vector<int> edges;
  // The result always has text.size() + 1 entries; with no typeface every edge is 0.
  edges.reserve(text.size() + 1);
  Typeface* face = FaceOf(font);
  float w = 0;
  for (char32_t cp : text) {
    edges.push_back(static_cast<int>(std::lround(w)));
    if (face) w += Advance(face, font, cp);
  }
  edges.push_back(static_cast<int>(std::lround(w)));
  return edges;
}

// Walks the code points once, keeping the current line's width and its last break opportunity.
// When a non-space character would overflow, the line is cut at that opportunity, or else before
// the character itself. Trailing spaces never force a break.
std::vector<TextLine> WrapText(const Font& font, std::string_view s, int max_width) {
  std::vector<TextLine> lines;
  Typeface* face = FaceOf(font);
  std::size_t line_begin = 0;
  float width = 0;
  // The last place the line may break: the byte offset where the next line would start,
  // the end of the text kept on this line, and this line's width up to there.
  std::size_t brk_next = std::string_view::npos, brk_end = 0;
  float brk_width = 0;

  auto emit = [&](std::size_t end, float w, std::size_t next) {
    lines.push_back({line_begin, end, static_cast<int>(std::lround(w))});
    line_begin = next;
  };

  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t cp = NextCodepoint(s, i);
    if (cp == '\n') {
      // A CR directly before the LF is left out of the line's range.
      std::size_t end = (start > line_begin && s[start - 1] == '\r') ? start - 1 : start;
      emit(end, width, i);
      width = 0;
      brk_next = std::string_view::npos;
      continue;
    }
    float adv = face ? Advance(face, font, cp) : 0;
    // Requiring start > line_begin keeps at least one character on every line, so a glyph wider
    // than max_width still gets a line of its own.
    if (max_width > 0 && cp != ' ' && width + adv > max_width && start > line_begin) {
      // The opportunity must lie after the line start; otherwise breaking there would emit an
      // empty line.
      if (brk_next != std::string_view::npos && brk_next > line_begin) {
        // Break at the last opportunity and re-measure what moved to the new line.
        float carried = width - brk_width;
        // A space at the break point is dropped (it ends the old line).
        std::size_t k = brk_end;
        // The bytes from brk_end to brk_next are the space ending the old line. Its advance was
        // counted in width but belongs to neither line. Example with a, b, c, d at 5 and space at
        // 3: "ab cd" gives width 23 and brk_width 10, so carried is 13; minus the space, the new
        // line "cd" has width 10.
        float space = 0;
        while (k < brk_next) {
          char32_t sp = NextCodepoint(s, k);
          space += face ? Advance(face, font, sp) : 0;
        }
        emit(brk_end, brk_width, brk_next);
        width = carried - space;
      } else {
        // With no opportunity, the word is split right before the overflowing character.
        emit(start, width, start);
        width = 0;
      }
      // The old opportunity lies on the emitted line, so it is no longer usable.
      brk_next = std::string_view::npos;
    }
    width += adv;
    if (cp == ' ') {
      // The line may end before the space, while the next one starts after it; brk_width excludes
      // the space's advance.
      brk_end = start;
      brk_next = i;
      brk_width = width - adv;
    } else if (IsWideBreakable(cp)) {
      // After a wide character the break falls right after it, and nothing is dropped.
      brk_end = i;
      brk_next = i;
      brk_width = width;
    }
  }
  // The last line is always emitted, so empty text gives one empty line and a trailing newline
  // gives an empty final line.
  emit(s.size(), width, s.size());
  return lines;
}

int DrawTextRun(Canvas& canvas, const Font& font, std::string_view s, int x, int y, Color color) {
  Typeface* face = FaceOf(font);
  if (!face) return 0;
  const int px = SizeOf(font);
  const LineMetrics m = face->Metrics(px);
  // Glyph y offsets are relative to the baseline, which sits ascent pixels below the top y.
  const int baseline = y + m.ascent;
  float pen = static_cast<float>(x);
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = NextCodepoint(s, i);
    // Undrawn characters are skipped without moving the pen.
    if (!IsDrawn(cp)) continue;
    const Glyph& g = face->GetGlyph(cp, px, font.bold);
    // A glyph with no coverage, such as a space, still advances the pen.
    if (!g.coverage.empty()) {
      int gx = static_cast<int>(std::lround(pen)) + g.x_offset;
      canvas.BlendMask(g.coverage.data(), g.width, g.height, g.width, {gx, baseline + g.y_offset}, color);
    }
    pen += g.advance;
  }
  int advance = static_cast<int>(std::lround(pen)) - x;
  // The underline spans exactly the run's advance, measured from the starting x.
  if (font.underline && advance > 0) canvas.FillRect({x, y + m.underline_y, advance, m.underline_thickness}, color);
  return advance;
}

int Canvas::DrawString(const Font& font, std::string_view utf8, Point at, Color c) {
  return DrawTextRun(*this, font, utf8, at.x, at.y, c);
}

void Canvas::DrawString(const Font& font, std::string_view utf8, Point at) { DrawString(font, utf8, at, font.color); }

void Canvas::DrawTextBox(const Font& font, std::string_view utf8, Rect box, const TextBoxOptions& opt) {
  CanvasSave save(*this);
  ClipTo(box);
  // With wrapping off, max_width is 0, so lines split only at line feeds.
  const std::vector<TextLine> lines = WrapText(font, utf8, opt.wrap ? box.width : 0);
  const int lh = LineHeight(font);
  const int total = lh * static_cast<int>(lines.size());
  int y = box.y;
  // Centring uses integer halves. Text taller than the box gets a negative offset and starts above
  // it, and the clip hides the overflow.
  if (opt.valign == VAlign::kCenter) y += (box.height - total) / 2;
  if (opt.valign == VAlign::kBottom) y += box.height - total;
  for (const TextLine& line : lines) {
    // Lines below the box end the loop, while lines wholly above it are skipped but still move y
    // down.
    if (y >= box.Bottom()) break;
    if (y + lh > box.y) {
      int x = box.x;
      if (opt.align == HAlign::kCenter) x += (box.width - line.width) / 2;
      if (opt.align == HAlign::kRight) x += box.width - line.width;
      // Each line is drawn from its byte range of the original text, in the font's own colour.
      DrawTextRun(*this, font, utf8.substr(line.begin, line.end - line.begin), x, y, font.color);
    }
    y += lh;
  }
}

}  // namespace brevlin::kit
