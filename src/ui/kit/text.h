// Measuring and laying out UTF-8 text in a Font: widths, line metrics, word wrap at
// spaces and between CJK characters, and the caret positions an edit box needs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/font.h"

namespace brevlin::kit {

LineMetrics MetricsOf(const Font& font);
int LineHeight(const Font& font);
int TextWidth(const Font& font, std::string_view utf8);
int TextWidth(const Font& font, std::u32string_view text);

// Left edge of every character and the end: edges[i] is where character i starts,
// edges[text.size()] the width of the whole text.
std::vector<int> CaretEdges(const Font& font, std::u32string_view text);

struct TextLine {
  std::size_t begin = 0;  // byte offsets into the laid-out text
  std::size_t end = 0;
  int width = 0;
};

// Splits at line feeds; with max_width > 0 also wraps: after a space (which is then not
// drawn at the end of the line), between wide characters, and inside a word only when
// the word alone is wider than the line.
std::vector<TextLine> WrapText(const Font& font, std::string_view utf8, int max_width);

// Draws one line with its top-left corner at `at`; returns the advance.
class Canvas;
struct Point;
int DrawTextRun(Canvas& canvas, const Font& font, std::string_view utf8, int x, int y, Color color);

}  // namespace brevlin::kit
