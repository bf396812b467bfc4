// A web page reduced to what the page view shows: blocks (paragraphs, headings, list
// items, images, rules) made of styled text runs, some of them links. Parsing uses
// gumbo (HTML5 rules, so any tag soup gives a tree); scripts, styles and forms are
// dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/canvas.h"
#include "ui/kit/color.h"

namespace brevlin::kit {

struct HtmlRun {
  std::string text;  // "\n" alone is a line break
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<Color> color;
  int size_delta = 0;  // pixels relative to the block's size
  std::string href;    // non-empty inside a link
};

enum class HtmlBlockKind { kParagraph, kHeading, kListItem, kImage, kRule, kPreformatted };

struct HtmlBlock {
  HtmlBlockKind kind = HtmlBlockKind::kParagraph;
  int level = 0;       // heading 1..6, list nesting depth 1..
  std::string bullet;  // "•" or "3." for list items
  HAlign align = HAlign::kLeft;
  std::vector<HtmlRun> runs;
  std::string image_src;  // kImage
  std::string image_alt;
  int image_width = 0;  // from the attributes, 0 when absent
  int image_height = 0;
  std::string href;  // an image inside a link
};

struct HtmlDocument {
  std::string title;
  std::optional<Color> background;
  std::optional<Color> text_color;
  std::vector<HtmlBlock> blocks;
};

// Elements nested deeper than this (the document, html and body count) are left out with
// everything inside them, so a hostile page cannot run the reader off its stack.
inline constexpr int kMaxHtmlNesting = 200;

// Refuses nothing: broken markup gives what gumbo makes of it. Input past `max_bytes` or
// past its 5,000th tag is cut first, so a hostile page cannot take the launcher's memory
// or time.
HtmlDocument ParseHtml(std::string_view html, std::size_t max_bytes = 2 * 1024 * 1024);

// "#rgb", "#rrggbb" and the common colour names; nothing for anything else.
std::optional<Color> ParseHtmlColor(std::string_view text);

}  // namespace brevlin::kit
