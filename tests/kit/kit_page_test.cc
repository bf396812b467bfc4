// The page view: HTML to blocks, addresses, layout, links and fetching.
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/kit/html_document.h"
#include "ui/kit/page_view.h"
#include "ui/kit/url.h"

namespace brevlin::kit::testing {
namespace {

// The base page has the path /a/b/page.html, a query and a fragment. For example, "../up.html"
// drops page.html and b to give /a/up.html, while four ".." steps stop at the root. "?page=3"
// keeps the path but replaces the query and drops the fragment, and "#news" keeps the query.
TEST(ResolveUrl, ReadsReferencesAgainstThePage) {
  const char* base = "http://news.example.com/a/b/page.html?x=1#top";
  const std::pair<const char*, const char*> cases[] = {
      {"https://other.example/x", "https://other.example/x"},
      {"//cdn.example/i.png", "http://cdn.example/i.png"},
      {"/root.html", "http://news.example.com/root.html"},
      {"img/logo.png", "http://news.example.com/a/b/img/logo.png"},
      {"../up.html", "http://news.example.com/a/up.html"},
      {"../../../../top.html", "http://news.example.com/top.html"},
      {"./same.html?q=2", "http://news.example.com/a/b/same.html?q=2"},
      {"?page=3", "http://news.example.com/a/b/page.html?page=3"},
      {"#news", "http://news.example.com/a/b/page.html?x=1#news"},
      {"  spaced.html ", "http://news.example.com/a/b/spaced.html"},
      {"javascript:void(0)", "javascript:void(0)"},
  };
  // Streaming ref names the reference whose case failed. The final check shows that a base with no
  // path still gains a "/" before the relative name.
  for (auto [ref, expected] : cases) EXPECT_EQ(ResolveUrl(base, ref), expected) << ref;
  EXPECT_EQ(ResolveUrl("http://host", "x.html"), "http://host/x.html");
}

// The body yields eight blocks: h2, p, two li, the nested ol item, the p with br, hr and img. The
// whitespace-only p yields no block at all, and the title's surrounding spaces are trimmed.
TEST(ParseHtml, KeepsStructureAndDropsScripts) {
  HtmlDocument d = ParseHtml(
      "<html><head><title> 公告 </title><style>p{}</style></head><body bgcolor=#102030>"
      "<h2>新区开放</h2><p>欢迎  <b>来到</b>\n <a href='/reg'>注册</a></p>"
      "<script>alert(1)</script><ul><li>一</li><li>二<ol><li>甲</li></ol></li></ul>"
      "<p>a<br>b</p><hr><img src='logo.png' width=10 alt='标志'><p>   </p>");
  EXPECT_EQ(d.title, "公告");
  EXPECT_EQ(d.background, Color::Rgb(0x10, 0x20, 0x30));
  ASSERT_EQ(d.blocks.size(), 8u);
  EXPECT_EQ(d.blocks[0].kind, HtmlBlockKind::kHeading);
  EXPECT_EQ(d.blocks[0].level, 2);
  const auto& p = d.blocks[1].runs;
  ASSERT_EQ(p.size(), 4u);
  // The two spaces after the first word collapse to one. The newline and space between </b> and
  // <a> become the single " " run checked next.
  EXPECT_EQ(p[0].text, "欢迎 ");
  EXPECT_TRUE(p[1].bold);
  EXPECT_EQ(p[2].text, " ");
  EXPECT_EQ(p[3].href, "/reg");
  EXPECT_EQ(d.blocks[2].bullet, "•");
  EXPECT_EQ(d.blocks[3].bullet, "•");
  EXPECT_EQ(d.blocks[4].bullet, "1.");
  // The ordered item inside a list item gets level 2 and a numbered bullet, while the outer items
  // get "•".
  EXPECT_EQ(d.blocks[4].level, 2);
  // <br> becomes its own "\n" run between the runs a and b.
  EXPECT_EQ(d.blocks[5].runs[1].text, "\n");
  EXPECT_EQ(d.blocks[6].kind, HtmlBlockKind::kRule);
  EXPECT_EQ(d.blocks[7].image_src, "logo.png");
  EXPECT_EQ(d.blocks[7].image_width, 10);
  for (const auto& b : d.blocks) {
    for (const auto& r : b.runs) EXPECT_EQ(r.text.find("alert"), std::string::npos);
  }
}

// The text of every block, one string per block.
std::vector<std::string> BlockTexts(const HtmlDocument& d) {
  // Joins the text of a block's runs and ignores their formatting, so tests can compare the
  // structure of a page as plain strings.
  std::vector<std::string> texts;
  for (const auto& b : d.blocks) {
    std::string text;
    for (const auto& r : b.runs) text += r.text;
    texts.push_back(text);
  }
  return texts;
}

std::string Nested(int levels, std::string_view inner) {
  // Wraps inner in `levels` nested divs between two paragraphs. With 100000 levels the input holds
  // 200,000 div tags.
  std::string html = "<p>top</p>";
  for (int i = 0; i < levels; ++i) html += "<div>";
  html += inner;
  for (int i = 0; i < levels; ++i) html += "</div>";
  return html + "<p>after</p>";
}

TEST(ParseHtml, DeepNestingIsReadUpToTheLimitAndCutOffBelowIt) {
  using Texts = std::vector<std::string>;
  // Ten levels under the limit keep the inner text. Ten levels over drop only the inner block, and
  // "after" still follows.
  EXPECT_EQ(BlockTexts(ParseHtml(Nested(kMaxHtmlNesting - 10, "bottom"))), (Texts{"top", "bottom", "after"}));
  EXPECT_EQ(BlockTexts(ParseHtml(Nested(kMaxHtmlNesting + 10, "bottom"))), (Texts{"top", "after"}));
  // Far past the tag limit as well: the page is cut at its 5,000th tag, the rest of
  // the nesting at the depth limit, and what came before the nesting stays.
  EXPECT_EQ(BlockTexts(ParseHtml(Nested(100000, "bottom"))), (Texts{"top"}));
}

TEST(ParseHtml, TagSoupAndColours) {
  // A <p> inside the unclosed <b> still starts a new block, and the stray </b> is tolerated.
  HtmlDocument soup = ParseHtml("<p><b>unclosed <i>tags<p>next</b>");
  EXPECT_EQ(BlockTexts(soup), (std::vector<std::string>{"unclosed tags", "next"}));
  EXPECT_EQ(ParseHtmlColor("#FfF"), Color::Rgb(255, 255, 255));
  EXPECT_EQ(ParseHtmlColor("Lime"), Color::Rgb(0, 255, 0));
  // A five-digit hex colour and rgb() notation are both rejected with nullopt.
  EXPECT_EQ(ParseHtmlColor("#12345"), std::nullopt);
  EXPECT_EQ(ParseHtmlColor("rgb(1,2,3)"), std::nullopt);
}

// A fake fetcher. Every URL is recorded in asked. When hold is set, the callback is parked in held
// so the test can answer in any order. Otherwise the callback runs before Fetcher's lambda
// returns, with an empty body for unknown URLs.
class PageTest : public KitTest {
 protected:
  // A fake web site: pages by address; answers at once, or later when `hold` is set.
  std::map<std::string, std::string> site;
  std::vector<std::string> asked;
  bool hold = false;
  std::vector<std::pair<std::string, PageView::FetchDone>> held;

  PageView::Fetcher Fetcher() {
    return [this](const std::string& url, PageView::FetchDone done) {
      asked.push_back(url);
      if (hold) {
        held.emplace_back(url, std::move(done));
        return;
      }
      auto it = site.find(url);
      done(it != site.end(), it == site.end() ? std::string() : it->second);
    };
  }
};

// Encodes a solid image as PNG bytes, so the fake site can serve it as an image.
std::string PngBytes(Size size, Color c) {
  Image img(size.width, size.height, Premultiply(c));
  auto png = EncodePng(img);
  return std::string(png.begin(), png.end());
}

TEST_F(PageTest, RendersHeadingsParagraphsListsLinksAndImages) {
  site["http://site.test/news/index.html"] =
      "<html><body><h1>服务器列表</h1>"
      "<p>欢迎来到<b>龙腾</b>世界！新区<font color=red>今晚</font>开放，"
      "请先<a href='reg.html'>注册账号</a>再开始游戏。</p>"
      "<ul><li>电信一区：火爆</li><li>网通二区：流畅</li></ul>"
      "<ol><li>下载客户端</li><li>开始游戏</li></ol>"
      "<hr><center><img src='/img/banner.png'></center>"
      "<p>Latin text wraps at spaces between words in a narrow column.</p></body></html>";
  site["http://site.test/img/banner.png"] = PngBytes({120, 24}, Color::Rgb(200, 120, 0));
  auto w = MakeWindow({320, 400});
  auto& page = w->Add<PageView>();
  page.SetBounds({10, 10, 300, 380});
  page.SetFetcher(Fetcher());
  bool loaded = false;
  page.OnLoaded = [&](PageView&, bool ok) { loaded = ok; };
  page.Navigate("http://site.test/news/index.html");
  Pump();
  EXPECT_TRUE(loaded);
  // The page is fetched first, then the image, whose reference '/img/banner.png' resolves against
  // the site root rather than /news/.
  EXPECT_EQ(asked, (std::vector<std::string>{"http://site.test/news/index.html", "http://site.test/img/banner.png"}));
  ExpectGolden(w->frame(), "page_view");
}

TEST_F(PageTest, LinkClicksGiveAbsoluteAddressesAndScrollingMovesContent) {
  // Forty paragraphs make the content taller than the 120-pixel view, which the content_height
  // check below relies on.
  site["http://site.test/a/p.html"] = "<p><a href='../pay.html'>充值</a></p>" + std::string(40, ' ') + [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "<p>行 " + std::to_string(i) + "</p>";
    return s;
  }();
  auto w = MakeWindow({220, 140});
  auto& page = w->Add<PageView>();
  page.SetBounds({10, 10, 200, 120});
  page.SetFetcher(Fetcher());
  std::vector<std::string> clicked;
  page.OnLinkClick = [&](PageView&, const std::string& url) { clicked.push_back(url); };
  page.Navigate("http://site.test/a/p.html");
  Pump();
  // link is in window coordinates, while LinkAt takes coordinates inside the page view, hence
  // subtracting the view's (10, 10) origin.
  const Point link = {10 + 1 + 6 + 5, 10 + 1 + 6 + 6};
  EXPECT_EQ(page.LinkAt(link - Point{10, 10}), "http://site.test/pay.html");
  host.Click(Id(*w), link);
  host.Click(Id(*w), {150, 100});  // plain text: nothing
  Pump();
  EXPECT_EQ(clicked, (std::vector<std::string>{"http://site.test/pay.html"}));
  EXPECT_GT(page.content_height(), 120);
  // A negative wheel step is expected to scroll the content down, so scroll_position rises above
  // 0.
  host.Wheel(Id(*w), {100, 60}, -2);
  Pump();
  EXPECT_GT(page.scroll_position(), 0);
  EXPECT_EQ(page.LinkAt(link - Point{10, 10}), "") << "the link scrolled away";
}

// With hold set, both navigations stay pending. Answering the new page first and the old page last
// shows that only the current navigation's answer is used, and that OnLoaded fires just once.
TEST_F(PageTest, LateAnswersForAnOldPageAreIgnored) {
  hold = true;
  auto w = MakeWindow({220, 140});
  // The view is owned through a unique_ptr and never added to the window, so it can be destroyed
  // while a fetch is still pending.
  auto page = std::make_unique<PageView>();
  page->SetBounds({0, 0, 200, 120});
  page->SetFetcher(Fetcher());
  std::vector<bool> loads;
  page->OnLoaded = [&](PageView&, bool ok) { loads.push_back(ok); };
  page->Navigate("http://site.test/old.html");
  page->Navigate("http://site.test/new.html");
  ASSERT_EQ(held.size(), 2u);
  held[1].second(true, "<p>new</p>");
  held[0].second(true, "<p>old</p>");  // arrives last, belongs to the old page
  ASSERT_EQ(page->document().blocks.size(), 1u);
  EXPECT_EQ(page->document().blocks[0].runs[0].text, "new");
  EXPECT_EQ(loads, (std::vector<bool>{true}));
  // An answer after the view is gone does nothing.
  page->Navigate("http://site.test/again.html");
  // The callback is copied out of held before the view is reset. Calling it afterwards must not
  // touch the destroyed view.
  auto done = held.back().second;
  page.reset();
  done(true, "<p>x</p>");
  // A failed fetch is reported and shows nothing.
  hold = false;
  // With hold cleared, Fetcher answers during Navigate, so OnLoaded has already run when Navigate
  // returns and no Pump is needed.
  PageView other;
  other.SetFetcher(Fetcher());
  bool ok = true;
  other.OnLoaded = [&](PageView&, bool r) { ok = r; };
  other.Navigate("http://site.test/missing.html");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(other.document().blocks.empty());
}

}  // namespace
}  // namespace brevlin::kit::testing
