/*
 * Implements the page view. Navigate and SetHtml bump a shared generation counter, and fetch
 * callbacks capture that generation plus a weak pointer to it, so answers for an older page or a
 * destroyed view are dropped. Parsed blocks are laid out lazily into text fragments and items
 * (images and rules) in content coordinates. Layout reruns when layout_valid_ is cleared or the
 * content width changes. Mouse handling turns points into content coordinates through the scroll
 * position to find links, and a link opens only when press and release land on the same one.
 */
#include "ui/kit/page_view.h"

#include <algorithm>

#include "platform/open_url.h"
#include "ui/kit/text.h"
#include "ui/kit/url.h"
#include "ui/kit/utf8.h"

namespace brevlin::kit {

namespace {

constexpr int kPadding = 6;
constexpr int kListIndent = 22;
constexpr int kBlockGap = 6;
constexpr std::size_t kMaxImages = 32;
constexpr Color kLinkColor = Color::Rgb(0, 82, 204);

int HeadingSize(int level, int base) {
  // Adds extra size to the base by heading level, with levels outside 0..6 clamped, e.g. level 2
  // adds 6 to a base of 9, giving 15.
  static constexpr int kExtra[] = {0, 10, 6, 4, 2, 1, 0};
  return base + kExtra[std::clamp(level, 0, 6)];
}

// Cuts text into the pieces a line may break between: words, single wide characters,
// runs of spaces.
std::vector<std::string_view> Pieces(std::string_view s) {
  // E.g. "ab  cd" yields "ab", "  " and "cd"; each wide breakable character becomes a piece of its
  // own.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    char32_t cp = NextCodepoint(s, i);
    if (cp == ' ') {
      while (i < s.size() && s[i] == ' ') ++i;
    } else if (!IsWideBreakable(cp)) {
      while (i < s.size()) {
        std::size_t j = i;
        char32_t next = NextCodepoint(s, j);
        if (next == ' ' || IsWideBreakable(next)) break;
        i = j;
      }
    }
    out.push_back(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

PageView::PageView() : generation_(std::make_shared<unsigned>(0)) {
  SetColor(kWindowColor);
  SetBounds({0, 0, 300, 200});
}

PageView::~PageView() = default;

void PageView::Clear() {
  // Bumping the generation makes any outstanding page or image answer stale before the state is
  // reset.
  ++*generation_;
  doc_ = {};
  images_.clear();
  url_.clear();
  layout_valid_ = false;
  scroll_.SetPosition(0);
  Invalidate();
}

void PageView::Navigate(const std::string& url) {
  Clear();
  url_ = url;
  if (!fetcher_) {
    if (OnLoaded) OnLoaded(*this, false);
    return;
  }
  // Taken after Clear bumped the counter, so this request carries the current generation.
  const unsigned gen = *generation_;
  std::weak_ptr<unsigned> alive = generation_;
  fetcher_(url, [this, alive, gen, url](bool ok, std::string body) {
    auto g = alive.lock();
    if (!g || *g != gen) return;  // the view is gone or shows another page now
    // SetHtml bumps the generation again, so the image requests it starts carry the newer value.
    if (ok) SetHtml(body, url);
    if (OnLoaded) OnLoaded(*this, ok);
  });
}

void PageView::SetHtml(std::string_view html, const std::string& base_url) {
  // Bumped so that a pending Navigate answer cannot overwrite this page.
  ++*generation_;
  url_ = base_url;
  doc_ = ParseHtml(html);
  images_.clear();
  layout_valid_ = false;
  scroll_.SetPosition(0);
  Invalidate();
  FetchImages();
}

void PageView::FetchImages() {
  if (!fetcher_) return;
  const unsigned gen = *generation_;
  std::weak_ptr<unsigned> alive = generation_;
  for (const HtmlBlock& b : doc_.blocks) {
    if (b.kind != HtmlBlockKind::kImage) continue;
    std::string src = ResolveUrl(url_, b.image_src);
    // Each resolved address is requested once per page, and at most 32 are requested.
    if (images_.count(src) || images_.size() >= kMaxImages) continue;
    images_[src] = nullptr;  // asked for
    fetcher_(src, [this, alive, gen, src](bool ok, std::string body) {
      auto g = alive.lock();
      // A failed fetch leaves the null entry, so Layout draws an alt-text frame when the block
      // gave a size, or skips the image.
      if (!g || *g != gen || !ok) return;
      auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
      if (auto pic = DecodePicture(bytes)) {
        images_[src] = std::make_shared<Picture>(std::move(*pic));
        // A decoded picture can change image sizes, so the layout is redone on the next paint.
        layout_valid_ = false;
        Invalidate();
      }
    });
  }
}

Rect PageView::ContentArea() const { return ClientRect().Inset(1); }

Color PageView::TextColor() const { return doc_.text_color.value_or(font().color); }

void PageView::BoundsChanged(Rect) { layout_valid_ = false; }

// Places each piece of each run left to right, breaking before a non-space piece that would cross
// the right padding unless it is first on the line. y advances by each finished line's tallest
// line height.
void PageView::LayoutText(const HtmlBlock& block, int& y, int width) {
  Font base = font();
  base.color = TextColor();
  if (block.kind == HtmlBlockKind::kHeading) {
    base.size = HeadingSize(block.level, base.size);
    base.bold = true;
  }
  const int indent = block.kind == HtmlBlockKind::kListItem ? block.level * kListIndent : 0;
  const int right = width - kPadding;
  std::vector<std::size_t> line;  // fragment indices on the current line
  int x = kPadding + indent;
  int line_height = LineHeight(base);

  // Puts every fragment of the finished line on the baseline of the largest ascent. Center or
  // right alignment shifts the line by the space left before `right`, never to the left, e.g.
  // right 200, used 150, centred: shift 25.
  auto finish_line = [&] {
    int ascent_max = 0;
    for (std::size_t i : line) ascent_max = std::max(ascent_max, MetricsOf(fragments_[i].font).ascent);
    int used = 0;
    for (std::size_t i : line) used = std::max(used, fragments_[i].box.Right());
    int shift = 0;
    if (block.align == HAlign::kCenter) shift = (right - used) / 2;
    if (block.align == HAlign::kRight) shift = right - used;
    for (std::size_t i : line) {
      Fragment& f = fragments_[i];
      f.box.x += std::max(0, shift);
      f.box.y = y + ascent_max - MetricsOf(f.font).ascent;  // share one baseline
    }
    y += line_height;
    line.clear();
    x = kPadding + indent;
    line_height = LineHeight(base);
  };

  if (block.kind == HtmlBlockKind::kListItem) {
    Font bullet = base;
    fragments_.push_back(
        {{kPadding + indent - TextWidth(bullet, block.bullet) - 6, y, 0, 0}, block.bullet, bullet, ""});
    Fragment& f = fragments_.back();
    f.box.width = TextWidth(bullet, block.bullet);
    f.box.height = LineHeight(bullet);
    line.push_back(fragments_.size() - 1);
  }
  for (const HtmlRun& run : block.runs) {
    // A run consisting of a single newline forces a line break.
    if (run.text == "\n") {
      finish_line();
      continue;
    }
    Font f = base;
    f.bold = f.bold || run.bold;
    // Run sizes are kept between 6 and 64. Links are underlined and take the link colour unless
    // the run sets its own colour.
    f.size = std::clamp(f.size + run.size_delta, 6, 64);
    f.underline = run.underline || !run.href.empty();
    f.color = run.color.value_or(run.href.empty() ? base.color : kLinkColor);
    for (std::string_view piece : Pieces(run.text)) {
      const bool space = piece.front() == ' ';
      if (space && x == kPadding + indent) continue;  // no space at a line start
      int w = TextWidth(f, piece);
      // A piece wider than the whole line still goes on an empty line rather than breaking again.
      if (!space && x + w > right && x > kPadding + indent) finish_line();
      fragments_.push_back({{x, y, w, LineHeight(f)}, std::string(piece), f, run.href});
      line.push_back(fragments_.size() - 1);
      line_height = std::max(line_height, LineHeight(f));
      x += w;
    }
  }
  if (!line.empty()) finish_line();
}

void PageView::Layout() {
  const Rect area = ContentArea();
  // Lay out without a scroll bar first; when the page is taller than the view, again
  // with one.
  for (int pass = 0; pass < 2; ++pass) {
    const int width = area.width - (pass == 1 ? VScrollBar::kWidth : 0);
    fragments_.clear();
    items_.clear();
    int y = kPadding;
    for (const HtmlBlock& b : doc_.blocks) {
      switch (b.kind) {
        case HtmlBlockKind::kRule:
          items_.push_back({{kPadding, y + 3, width - 2 * kPadding, 1}, nullptr, "", "", true});
          y += 7 + kBlockGap;
          break;
        case HtmlBlockKind::kImage: {
          std::string src = ResolveUrl(url_, b.image_src);
          auto it = images_.find(src);
          PicturePtr pic = it == images_.end() ? nullptr : it->second;
          int w = b.image_width, h = b.image_height;
          if (pic && !pic->empty()) {
            Size s = pic->size();
            // Missing dimensions come from the picture and keep its aspect ratio, e.g. a 400x200
            // picture given height 50 gets width 100.
            if (w == 0 && h == 0) {
              w = s.width;
              h = s.height;
            } else if (w == 0) {
              w = s.height ? s.width * h / s.height : s.width;
            } else if (h == 0) {
              h = s.width ? s.height * w / s.width : s.height;
            }
          }
          const int max_w = width - 2 * kPadding;
          // Wider images shrink to fit between the paddings, with height in proportion, e.g.
          // 600x300 into 288 becomes 288x144.
          if (w > max_w && w > 0) {
            h = h * max_w / w;
            w = max_w;
          }
          if (w <= 0 || h <= 0) break;  // not here (yet) and no size given
          int x = kPadding;
          if (b.align == HAlign::kCenter) x += (max_w - w) / 2;
          if (b.align == HAlign::kRight) x += max_w - w;
          items_.push_back({{x, y, w, h}, pic, b.image_alt, b.href, false});
          y += h + kBlockGap;
          break;
        }
        case HtmlBlockKind::kHeading:
          y += kBlockGap;
          LayoutText(b, y, width);
          y += kBlockGap;
          break;
        case HtmlBlockKind::kListItem:
          LayoutText(b, y, width);
          y += 2;
          break;
        default:
          LayoutText(b, y, width);
          y += kBlockGap;
          break;
      }
    }
    content_height_ = y + kPadding;
    // A page that fits in the view needs no second pass.
    if (content_height_ <= area.height) break;
  }
  // The range is content height against view height, so the position is a pixel offset into the
  // content.
  scroll_.SetRange(content_height_, area.height);
  layout_valid_ = true;
  // Paint compares this with the current content width to catch width changes.
  layout_width_ = area.width;
}

int PageView::content_height() {
  if (!layout_valid_) Layout();
  return content_height_;
}

void PageView::ScrollTo(int y) {
  if (!layout_valid_) Layout();
  if (scroll_.SetPosition(y)) Invalidate();
}

std::string PageView::LinkAt(Point p) {
  if (!layout_valid_) Layout();
  const Rect area = ContentArea();
  if (!area.Contains(p)) return {};
  // Converts to content coordinates: subtracts the area origin and adds the scroll offset.
  Point c{p.x - area.x, p.y - area.y + scroll_.position()};
  // Text links are tested before image links.
  for (const Fragment& f : fragments_) {
    if (!f.href.empty() && f.box.Contains(c)) return ResolveUrl(url_, f.href);
  }
  for (const Item& i : items_) {
    if (!i.href.empty() && i.box.Contains(c)) return ResolveUrl(url_, i.href);
  }
  return {};
}

void PageView::MouseDown(const MouseEvent& ev) {
  Widget::MouseDown(ev);
  if (!layout_valid_) Layout();
  if (scroll_.MouseDown(ev.pos, VScrollBar::TrackFor(ContentArea()))) {
    Invalidate();
    return;
  }
  // Stored for comparison on release; a press with any other button clears it.
  pressed_link_ = ev.button == MouseButton::kLeft ? LinkAt(ev.pos) : std::string();
}

void PageView::MouseMove(const MouseEvent& ev) {
  Widget::MouseMove(ev);
  if (scroll_.MouseMove(ev.pos, VScrollBar::TrackFor(ContentArea()))) Invalidate();
}

void PageView::MouseUp(const MouseEvent& ev) {
  if (scroll_.dragging()) {
    scroll_.MouseUp();
    Invalidate();
  }
  Widget::MouseUp(ev);
  // Taken and cleared first, so the pressed link never carries over to a later release.
  std::string link = std::move(pressed_link_);
  pressed_link_.clear();
  // A link opens when pressed and released on it.
  if (link.empty() || ev.button != MouseButton::kLeft || LinkAt(ev.pos) != link) return;
  if (OnLinkClick) {
    OnLinkClick(*this, link);
  } else {
    platform::OpenUrlInBrowser(link);  // refuses anything but http and https
  }
}

bool PageView::MouseWheel(const MouseEvent& ev) {
  // Each wheel unit scrolls three text lines, e.g. 3 * 15 = 45 px for 15 px lines.
  ScrollTo(scroll_.position() - ev.wheel * 3 * LineHeight(font()));
  return true;
}

void PageView::Paint(Canvas& canvas) {
  // Lays out again when the layout is invalid or the content width differs from the last layout.
  if (!layout_valid_ || layout_width_ != ContentArea().width) Layout();
  canvas.FillRect(ClientRect(), doc_.background.value_or(color()));
  canvas.FrameRect(ClientRect(), kBorderColor);
  const Rect area = ContentArea();
  {
    CanvasSave save(canvas);
    canvas.ClipTo(area);
    // Draws in content coordinates, shifted up by the scroll position.
    canvas.Translate(area.x, area.y - scroll_.position());
    // The visible band of content coordinates; boxes outside it are skipped.
    const Rect visible{0, scroll_.position(), area.width, area.height};
    for (const Item& i : items_) {
      if (i.box.Intersect(visible).Empty()) continue;
      if (i.rule) {
        canvas.FillRect(i.box, Color::Rgb(200, 200, 200));
      } else if (i.picture && !i.picture->empty()) {
        canvas.DrawImageScaled(i.picture->first(), {0, 0, i.picture->size().width, i.picture->size().height}, i.box);
      } else {
        // Not loaded (yet): a frame with the alternative text.
        canvas.FrameRect(i.box, Color::Rgb(190, 190, 190));
        TextBoxOptions opt;
        opt.wrap = true;
        Font f = font();
        f.color = Color::Rgb(120, 120, 120);
        canvas.DrawTextBox(f, i.alt, i.box.Inset(3), opt);
      }
    }
    for (const Fragment& f : fragments_) {
      if (f.box.Intersect(visible).Empty()) continue;
      canvas.DrawString(f.font, f.text, f.box.Origin(), f.font.color);
    }
  }
  scroll_.Paint(canvas, VScrollBar::TrackFor(area));
}

}  // namespace brevlin::kit
