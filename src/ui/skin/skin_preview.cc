/*
 * Fills a built main window with fixed sample content and flattens it into one image.
 * FillSampleContent visits the form's components, matches each by dynamic type, and returns the
 * server items that the tree points to, so the caller must keep that sample alive. ComposeSkinView
 * paints the window, draws hidden backdrop images first, and then blends the window's pixels over
 * them, leaving out the keyed-transparent ones.
 */
#include "ui/skin/skin_preview.h"

#include "model/server_items.h"
#include "ui/kit/canvas.h"
#include "ui/skin/main_form.h"
#include "ui/skin/skin_buttons.h"
#include "ui/skin/skin_controls.h"

namespace brevlin {
namespace {

void FillTree(TuTreeView& tree, SkinSample& sample) {
  struct Server {
    const char* group;
    const char* name;
    bool active;
  };
  const Server servers[] = {{"电信专区", "电信一区 · 龙城", true},
                            {"电信专区", "电信二区 · 凤鸣", true},
                            {"电信专区", "电信三区 · 维护中", false},
                            {"网通专区", "网通一区 · 沧澜", true},
                            {"网通专区", "网通二区 · 维护中", false}};
  kit::TreeNode* group = nullptr;
  for (const Server& s : servers) {
    // A new group node starts whenever the group text changes, so the servers must be listed
    // grouped. A group repeated further down would get a second node.
    if (!group || group->text != s.group) group = &tree.AddNode(nullptr, s.group);
    auto item = std::make_unique<TServerItem>();
    item->SetDisplayName(s.name);
    item->SetActive(s.active);
    // The node keeps a raw pointer, and ownership moves into the sample on the next line.
    tree.AddNode(group, s.name, static_cast<const TServerItem*>(item.get()));
    sample.servers.push_back(std::move(item));
  }
  tree.FullExpand();
}

}  // namespace

SkinSample FillSampleContent(TMainForm& form) {
  SkinSample sample;
  for (SkinComponent* c : form.components()) {
    kit::Widget& w = c->AsWidget();
    if (auto* tree = dynamic_cast<TuTreeView*>(&w)) {
      FillTree(*tree, sample);
    } else if (auto* servers = dynamic_cast<TuServerCombobox*>(&w)) {
      servers->SetItems({"电信一区 · 龙城", "电信二区 · 凤鸣", "网通一区 · 沧澜"});
      // The first server is selected, and the size list below selects index 1, "1024 x 768".
      servers->SetItemIndex(0);
    } else if (auto* sizes = dynamic_cast<TuFplCombobox*>(&w)) {
      sizes->SetItems({"800 x 600", "1024 x 768", "1280 x 720"});
      sizes->SetItemIndex(1);
    } else if (auto* status = dynamic_cast<TuInfLable*>(&w)) {
      status->SetCaption("已连接到 电信一区 · 龙城，可以开始游戏");
    } else if (auto* web = dynamic_cast<TuWebBrowser*>(&w)) {
      web->SetHtml(
          "<h2>游戏公告</h2><p>欢迎来到泽恩传奇经典怀旧服！新区“龙城”今晚八点开放，首周经验双倍。</p>"
          "<ul><li>每日活动：沙城争霸 20:00</li><li>充值通道已开放</li><li>客服在线时间 9:00 - 23:00</li></ul>"
          "<p>（登录器预览：本页为示例内容）</p>",
          "http://localhost/");
    } else if (auto* button = dynamic_cast<TuImageButton*>(&w)) {
      button->SetEnabled(true);
    } else if (auto* bar = dynamic_cast<kit::ProgressBar*>(&w)) {
      bar->SetMax(100);
      bar->SetPosition(dynamic_cast<TuCurProgressBar*>(bar) ? 65 : 100);
    }
  }
  return sample;
}

kit::Image ComposeSkinView(TMainForm& form) {
  form.PaintIfDirty();
  const kit::Image& frame = form.frame();
  // The canvas starts with every pixel at 0, which shows wherever neither a backdrop nor the
  // window covers it.
  kit::Image view(frame.width(), frame.height(), 0);
  kit::Canvas canvas(view);
  for (SkinComponent* c : form.components()) {
    auto* image = dynamic_cast<TuImage*>(c);
    // Only hidden images tagged kBackdropImageTag that have a picture are drawn, each using the
    // first frame of its picture.
    if (!image || image->visible() || image->tag() != kBackdropImageTag || !image->picture()) continue;
    const kit::Rect r = image->WindowRect();
    const kit::Image& picture = image->picture()->first();
    if (image->stretch()) {
      canvas.DrawImageScaled(picture, {0, 0, picture.width(), picture.height()}, r);
    } else {
      canvas.DrawImage(picture, r.Origin());
    }
  }
  const bool keyed = form.transparent_color();
  const kit::Pixel key = kit::Premultiply(form.transparent_color_value());
  for (int y = 0; y < view.height(); ++y) {
    for (int x = 0; x < view.width(); ++x) {
      const kit::Pixel p = frame.at(x, y);
      // Keyed pixels are skipped, so the backdrop or the blank start shows through. The key is
      // premultiplied before it is compared.
      if (keyed && p == key) continue;
      view.row(y)[x] = kit::BlendOver(view.row(y)[x], p);
    }
  }
  return view;
}

}  // namespace brevlin
