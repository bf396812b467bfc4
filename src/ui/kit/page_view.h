// A simple web page view: fetches a page through the owner's fetch callback, shows it as
// formatted text (headings, paragraphs, lists, links, images, rules) with a vertical
// scroll bar, and hands clicked links to the system browser (http and https only).
// Fetching is the owner's: the view never opens a connection itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/kit/html_document.h"
#include "ui/kit/image.h"
#include "ui/kit/scroll_bar.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

class PageView : public Widget {
 public:
  // Called with the body when the fetch ended (ok false: failed). May be called later,
  // from the event loop; a late answer for a page no longer shown is ignored.
  using FetchDone = std::function<void(bool ok, std::string body)>;
  using Fetcher = std::function<void(const std::string& url, FetchDone done)>;

  PageView();
  ~PageView() override;

  void SetFetcher(Fetcher f) { fetcher_ = std::move(f); }
  // Fetches and shows `url`; shows nothing until the page arrives.
  void Navigate(const std::string& url);
  // Shows a page given as text; relative addresses are read against `base_url`.
  void SetHtml(std::string_view html, const std::string& base_url);
  void Clear();
  const std::string& url() const { return url_; }
  const HtmlDocument& document() const { return doc_; }

  // A link was clicked (absolute address). Without a handler the system browser opens
  // http/https addresses; other schemes are ignored.
  std::function<void(PageView&, const std::string& url)> OnLinkClick;
  std::function<void(PageView&, bool ok)> OnLoaded;

  // The link under a point (widget coordinates), resolved; empty when none.
  std::string LinkAt(Point p);
  int content_height();
  int scroll_position() const { return scroll_.position(); }
  void ScrollTo(int y);

  void MouseDown(const MouseEvent& ev) override;
  void MouseMove(const MouseEvent& ev) override;
  void MouseUp(const MouseEvent& ev) override;
  bool MouseWheel(const MouseEvent& ev) override;
  void Paint(Canvas& canvas) override;

 protected:
  void BoundsChanged(Rect old_bounds) override;

 private:
  struct Fragment {
    Rect box;  // in content coordinates
    std::string text;
    Font font;
    std::string href;
  };
  struct Item {  // images and rules
    Rect box;
    PicturePtr picture;
    std::string alt;
    std::string href;
    bool rule = false;
  };

  void Layout();
  void LayoutText(const HtmlBlock& block, int& y, int width);
  void FetchImages();
  Rect ContentArea() const;
  Color TextColor() const;

  Fetcher fetcher_;
  std::string url_;
  HtmlDocument doc_;
  std::map<std::string, PicturePtr> images_;  // by resolved address
  std::vector<Fragment> fragments_;
  std::vector<Item> items_;
  int content_height_ = 0;
  bool layout_valid_ = false;
  int layout_width_ = -1;
  VScrollBar scroll_;
  std::string pressed_link_;
  // Answers carry the generation they were asked for; a newer page makes them stale.
  std::shared_ptr<unsigned> generation_;
};

}  // namespace brevlin::kit
