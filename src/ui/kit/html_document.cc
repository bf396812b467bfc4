/*
 * Turns HTML into an HtmlDocument of blocks (paragraphs, headings, list items, preformatted text,
 * rules and images) that hold styled text runs. ParseHtml cuts the input to max_bytes and to the
 * text before its 5,001st '<', parses it with gumbo and walks the tree with a Builder. Walk passes
 * the inherited Style down by value, so an element's changes reach only its descendants. EndBlock
 * closes the block being filled whenever a block element starts or ends. Without BREVLIN_KIT_HTML
 * only ParseHtmlColor works, and ParseHtml returns an empty document.
 */
#include "ui/kit/html_document.h"

#if BREVLIN_KIT_HTML
#include <gumbo.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "base/text.h"

namespace brevlin::kit {

#if BREVLIN_KIT_HTML
namespace {

// Deleter for the unique_ptr, so the parse output is freed on every return path.
struct GumboFree {
  void operator()(GumboOutput* out) const { gumbo_destroy_output(&kGumboDefaultOptions, out); }
};

// A missing attribute gives an empty view; the view points into the parse output, so values that
// are kept are copied into strings.
std::string_view Attr(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  return a ? std::string_view(a->value) : std::string_view();
}

// Reads leading digits only: "120px" gives 120, "50%" 50, "abc" or a missing attribute 0; the cap
// at 100000 keeps n from overflowing.
int IntAttr(const GumboElement& e, const char* name) {
  std::string_view v = Attr(e, name);
  int n = 0;
  for (char c : v) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = std::min(100000, n * 10 + (c - '0'));
  }
  return n;
}

// The colour of a style="color: ..." attribute.
std::optional<Color> StyleColor(std::string_view style) {
  // Lower-cased, so "Color" matches too.
  std::string s = LowerAscii(style);
  std::size_t p = s.find("color");
  while (p != std::string::npos) {
    // Example: in "background-color:#fff; color: red" the first match lies 11 characters in,
    // behind "background-", and is skipped; the search from p + 5 finds the second one, and " red"
    // is trimmed and parsed.
    bool background = p >= 11 && s.compare(p - 11, 11, "background-") == 0;
    std::size_t colon = s.find(':', p);
    if (!background && colon != std::string::npos) {
      std::size_t end = s.find(';', colon);
      std::string_view v =
          std::string_view(s).substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
      // A value that does not parse returns nothing rather than searching further.
      return ParseHtmlColor(Trim(v, kSpaceTab));
    }
    p = s.find("color", p + 5);
  }
  return std::nullopt;
}

// The inherited text state, copied into each nested Walk.
struct Style {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::optional<Color> color;
  int size_delta = 0;
  std::string href;
  bool pre = false;
  HAlign align = HAlign::kLeft;
};

// current_ is the block being filled; at_line_start_ says whether a leading space would be
// dropped.
class Builder {
 public:
  HtmlDocument doc;

  void Walk(const GumboNode* node, Style style, int list_depth) {
    // Pages nested deeper than any real page are cut off there, not followed down the
    // stack.
    if (depth_ >= kMaxHtmlNesting) return;
    // depth_ rises for each nested call and falls on return, so it equals the current recursion
    // depth.
    ++depth_;
    WalkNode(node, std::move(style), list_depth);
    --depth_;
  }

  void WalkNode(const GumboNode* node, Style style, int list_depth) {
    // Whitespace-only nodes go through AddText too, so words separated by them keep one space.
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      AddText(node->v.text.text, style);
      return;
    }
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboElement& e = node->v.element;
    switch (e.tag) {
      // These elements are skipped together with all their contents.
      case GUMBO_TAG_SCRIPT:
      case GUMBO_TAG_STYLE:
      case GUMBO_TAG_NOSCRIPT:
      case GUMBO_TAG_TEMPLATE:
      case GUMBO_TAG_IFRAME:
      case GUMBO_TAG_OBJECT:
      case GUMBO_TAG_SELECT:
      case GUMBO_TAG_TEXTAREA:
      case GUMBO_TAG_BUTTON:
        return;
      case GUMBO_TAG_TITLE:
        // Only a text node that is the first child becomes the title; Collapse leaves at most one
        // space at each end, and both are removed.
        if (node->v.element.children.length > 0) {
          auto* t = static_cast<const GumboNode*>(e.children.data[0]);
          if (t->type == GUMBO_NODE_TEXT) {
            doc.title = Collapse(t->v.text.text);
            if (!doc.title.empty() && doc.title.back() == ' ') doc.title.pop_back();
            if (!doc.title.empty() && doc.title.front() == ' ') doc.title.erase(0, 1);
          }
        }
        return;
      case GUMBO_TAG_BODY:
        // Only colours that parse are taken; the body then continues as a block element.
        if (auto c = ParseHtmlColor(Attr(e, "bgcolor"))) doc.background = c;
        if (auto c = ParseHtmlColor(Attr(e, "text"))) doc.text_color = c;
        break;
      default:
        break;
    }
    // Applied before the tag's own attributes, so the color of a font tag, read later, wins over a
    // style colour.
    if (auto c = StyleColor(Attr(e, "style"))) style.color = c;
    // Accepted on any element; other values keep the inherited alignment.
    std::string align = LowerAscii(Attr(e, "align"));
    if (align == "center") style.align = HAlign::kCenter;
    if (align == "right") style.align = HAlign::kRight;
    if (align == "left") style.align = HAlign::kLeft;

    switch (e.tag) {
      case GUMBO_TAG_B:
      case GUMBO_TAG_STRONG:
        style.bold = true;
        break;
      case GUMBO_TAG_I:
      case GUMBO_TAG_EM:
        style.italic = true;
        break;
      case GUMBO_TAG_U:
        style.underline = true;
        break;
      case GUMBO_TAG_FONT:
        if (auto c = ParseHtmlColor(Attr(e, "color"))) style.color = c;
        break;
      case GUMBO_TAG_SMALL:
        style.size_delta -= 2;
        break;
      case GUMBO_TAG_BIG:
        style.size_delta += 2;
        break;
      case GUMBO_TAG_A:
        style.href = std::string(Attr(e, "href"));
        break;
      case GUMBO_TAG_CENTER:
        style.align = HAlign::kCenter;
        break;
      case GUMBO_TAG_PRE:
        style.pre = true;
        break;
      case GUMBO_TAG_BR:
        // The break goes into the current block as a "\n" run; the element's children are not
        // walked.
        AddBreak(style);
        return;
      case GUMBO_TAG_HR:
        EndBlock();
        // Pushed directly, because EndBlock keeps only blocks that hold text.
        doc.blocks.emplace_back().kind = HtmlBlockKind::kRule;
        return;
      case GUMBO_TAG_IMG: {
        EndBlock();
        HtmlBlock b;
        b.kind = HtmlBlockKind::kImage;
        b.image_src = std::string(Attr(e, "src"));
        b.image_alt = std::string(Attr(e, "alt"));
        b.image_width = IntAttr(e, "width");
        b.image_height = IntAttr(e, "height");
        b.href = style.href;
        b.align = style.align;
        // An image without src is dropped; absent width or height read as 0.
        if (!b.image_src.empty()) doc.blocks.push_back(std::move(b));
        return;
      }
      default:
        break;
    }

    const bool heading = e.tag >= GUMBO_TAG_H1 && e.tag <= GUMBO_TAG_H6;
    const bool list = e.tag == GUMBO_TAG_UL || e.tag == GUMBO_TAG_OL;
    const bool block = heading || list || IsBlock(e.tag);
    // Closing the open block first keeps the text before the element in its own block.
    if (block) EndBlock();
    if (heading) {
      current_.kind = HtmlBlockKind::kHeading;
      // Relies on H1 to H6 being consecutive in gumbo's tag enum; the level is 1 to 6.
      current_.level = 1 + (e.tag - GUMBO_TAG_H1);
    }
    if (e.tag == GUMBO_TAG_PRE) current_.kind = HtmlBlockKind::kPreformatted;
    current_.align = style.align;
    int counter = 0;
    for (unsigned i = 0; i < e.children.length; ++i) {
      auto* child = static_cast<const GumboNode*>(e.children.data[i]);
      // Each li child of a list gets a block of its own with a bullet; other children are walked
      // one list level deeper.
      if (list && child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_LI) {
        EndBlock();
        ++counter;
        current_.kind = HtmlBlockKind::kListItem;
        current_.level = list_depth + 1;
        // Numbers count only the li children seen so far, giving "1.", "2." and so on.
        current_.bullet = e.tag == GUMBO_TAG_OL ? std::to_string(counter) + "." : "•";
        current_.align = style.align;
        // The item's own children, so that the item block keeps its bullet.
        const GumboElement& li = child->v.element;
        for (unsigned k = 0; k < li.children.length; ++k) {
          // A block element inside the item closes the item block there, so the bullet stays with
          // the text before it and what follows starts a new block.
          Walk(static_cast<const GumboNode*>(li.children.data[k]), style, list_depth + 1);
        }
        EndBlock();
      } else {
        Walk(child, style, list ? list_depth + 1 : list_depth);
      }
    }
    // Closing again after the children keeps the following text out of this block.
    if (block) EndBlock();
  }

  void EndBlock() {
    // Drop trailing spaces; a block of nothing but spaces is no block.
    while (!current_.runs.empty()) {
      std::string& t = current_.runs.back().text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) break;
      current_.runs.pop_back();
    }
    if (!current_.runs.empty()) doc.blocks.push_back(std::move(current_));
    // The next block starts as a default block with no runs.
    current_ = HtmlBlock{};
    at_line_start_ = true;
  }

 private:
  static bool IsBlock(GumboTag t) {
    switch (t) {
      case GUMBO_TAG_P:
      case GUMBO_TAG_DIV:
      case GUMBO_TAG_LI:
      case GUMBO_TAG_TR:
      case GUMBO_TAG_TABLE:
      case GUMBO_TAG_BLOCKQUOTE:
      case GUMBO_TAG_CENTER:
      case GUMBO_TAG_PRE:
      case GUMBO_TAG_SECTION:
      case GUMBO_TAG_ARTICLE:
      case GUMBO_TAG_HEADER:
      case GUMBO_TAG_FOOTER:
      case GUMBO_TAG_NAV:
      case GUMBO_TAG_DL:
      case GUMBO_TAG_DT:
      case GUMBO_TAG_DD:
      case GUMBO_TAG_FORM:
      case GUMBO_TAG_BODY:
        return true;
      default:
        return false;
    }
  }

  // Every run of white space becomes one space, also at the ends (the caller decides
  // whether a space at a line start is drawn).
  static std::string Collapse(std::string_view s) {
    std::string out;
    for (char c : s) {
      // Example: "a \n\t b" becomes "a b", and a string of only spaces becomes " ".
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        if (out.empty() || out.back() != ' ') out += ' ';
      } else {
        out += c;
      }
    }
    return out;
  }

  void AddRun(std::string text, const Style& style) {
    if (!current_.runs.empty()) {
      HtmlRun& last = current_.runs.back();
      // Runs merge only when all the style fields match and neither is a line break, so each "\n"
      // stays a run of its own.
      if (last.text != "\n" && text != "\n" && last.bold == style.bold && last.italic == style.italic &&
          last.underline == style.underline && last.color == style.color && last.size_delta == style.size_delta &&
          last.href == style.href) {
        last.text += text;
        return;
      }
    }
    current_.runs.push_back(
        {std::move(text), style.bold, style.italic, style.underline, style.color, style.size_delta, style.href});
  }

  void AddText(std::string_view raw, const Style& style) {
    if (style.pre) {
      std::size_t start = 0;
      // Preformatted text keeps its spaces and turns every newline into a break: "a\nb\n" gives
      // "a", "\n", "b", "\n"; the empty piece after the last newline adds nothing.
      while (start <= raw.size()) {
        std::size_t nl = raw.find('\n', start);
        std::string_view line = raw.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty()) AddRun(std::string(line), style);
        if (nl == std::string_view::npos) break;
        AddBreak(style);
        start = nl + 1;
      }
      at_line_start_ = false;
      return;
    }
    std::string text = Collapse(raw);
    if (text.empty()) return;
    // Spaces at the start of a line, or after a space already placed, are not drawn.
    if (text.front() == ' ' && (at_line_start_ || EndsWithSpace())) text.erase(0, 1);
    if (text.empty()) return;
    AddRun(std::move(text), style);
    at_line_start_ = false;
  }

  void AddBreak(const Style& style) {
    AddRun("\n", style);
    at_line_start_ = true;
  }

  bool EndsWithSpace() const {
    return !current_.runs.empty() && !current_.runs.back().text.empty() && current_.runs.back().text.back() == ' ';
  }

  HtmlBlock current_;
  bool at_line_start_ = true;
  int depth_ = 0;
};

}  // namespace
#endif

std::optional<Color> ParseHtmlColor(std::string_view text) {
  const std::string s(Trim(LowerAscii(text), kSpaceTab));
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Hex forms; a lone "#" leaves h empty and ends at the nullopt below.
  if (!s.empty() && s[0] == '#') {
    std::string h = s.substr(1);
    if (!std::all_of(h.begin(), h.end(), [&](char c) { return hex(c) >= 0; })) return std::nullopt;
    if (h.size() == 3) {
      // Each of three digits is repeated: "#abc" gives 0xaa, 0xbb, 0xcc.
      return Color::Rgb(static_cast<std::uint8_t>(hex(h[0]) * 17), static_cast<std::uint8_t>(hex(h[1]) * 17),
                        static_cast<std::uint8_t>(hex(h[2]) * 17));
    }
    if (h.size() == 6) {
      auto byte = [&](int i) { return static_cast<std::uint8_t>(hex(h[i]) * 16 + hex(h[i + 1])); };
      // "#1a2b3c" gives 26, 43 and 60.
      return Color::Rgb(byte(0), byte(2), byte(4));
    }
    return std::nullopt;
  }
  static const struct {
    const char* name;
    Color color;
  } kNames[] = {
      {"black", Color::Rgb(0, 0, 0)},      {"white", Color::Rgb(255, 255, 255)},  {"red", Color::Rgb(255, 0, 0)},
      {"green", Color::Rgb(0, 128, 0)},    {"lime", Color::Rgb(0, 255, 0)},       {"blue", Color::Rgb(0, 0, 255)},
      {"yellow", Color::Rgb(255, 255, 0)}, {"gray", Color::Rgb(128, 128, 128)},   {"grey", Color::Rgb(128, 128, 128)},
      {"orange", Color::Rgb(255, 165, 0)}, {"purple", Color::Rgb(128, 0, 128)},   {"navy", Color::Rgb(0, 0, 128)},
      {"maroon", Color::Rgb(128, 0, 0)},   {"silver", Color::Rgb(192, 192, 192)}, {"teal", Color::Rgb(0, 128, 128)},
      {"olive", Color::Rgb(128, 128, 0)},  {"aqua", Color::Rgb(0, 255, 255)},     {"fuchsia", Color::Rgb(255, 0, 255)},
  };
  // After trimming and lower-casing, only the exact names in the table match.
  for (const auto& n : kNames) {
    if (s == n.name) return n.color;
  }
  return std::nullopt;
}

HtmlDocument ParseHtml(std::string_view html, std::size_t max_bytes) {
#if !BREVLIN_KIT_HTML
  // A build without the HTML reader (the Windows build until gumbo is built for it) shows
  // pages empty rather than as raw markup.
  (void)html;
  (void)max_bytes;
  return {};
#else
  // The cut takes the first max_bytes bytes as they are.
  if (html.size() > max_bytes) html = html.substr(0, max_bytes);
  // The HTML parser slows down with the square of the nesting depth; a notice page has
  // a few hundred tags, so a page is read up to its 5,000th tag.
  constexpr std::size_t kMaxTags = 5000;
  std::size_t tags = 0;
  for (std::size_t i = 0; i < html.size(); ++i) {
    // Every '<' is counted, whether it opens a tag, a comment or stands in text; the input ends
    // just before the 5,001st.
    if (html[i] == '<' && ++tags > kMaxTags) {
      html = html.substr(0, i);
      break;
    }
  }
  std::unique_ptr<GumboOutput, GumboFree> out(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
  Builder b;
  // A parse without output or root leaves the document empty.
  if (out && out->root) {
    b.Walk(out->root, {}, 0);
    // Flushes the block still being filled at the end of the page.
    b.EndBlock();
  }
  return std::move(b.doc);
#endif
}

}  // namespace brevlin::kit
