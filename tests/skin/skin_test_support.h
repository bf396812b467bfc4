// Shared pieces of the skin tests: an offscreen display of a chosen colour depth, a fake
// application object and backdrop that record what the main window asks of them, and
// short builders for component trees and stored skins.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/manual_clock.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/combo_box.h"
#include "ui/kit/event_loop.h"
#include "ui/skin/component_tree.h"
#include "ui/skin/iu_application.h"
#include "ui/skin/main_form.h"
#include "ui/skin/main_form_links.h"
#include "ui/skin/skin_state.h"

namespace brevlin::testing {

class DepthHost : public kit::OffscreenHost {
 public:
  int bits_per_pixel = 32;
  kit::DisplayMode DesktopMode() override {
    kit::DisplayMode m = OffscreenHost::DesktopMode();
    m.bits_per_pixel = bits_per_pixel;
    return m;
  }
};

// Records every call as one line ("StartGame", "OpenURL http://x", "TreeChangeNode s1").
class FakeApplication : public IuApplication, public IMainFormApplication {
 public:
  std::vector<std::string> calls;
  bool check_ver = false;
  TuTreeView* tree = nullptr;
  TMainForm* main_form = nullptr;
  // Makes the next action throw, as a failing dialog or launch would.
  bool fail = false;
  // Whether the button that called was enabled while its action ran.
  std::vector<bool> caller_enabled;
  const kit::Widget* caller = nullptr;

  void StartGame() override { Record("StartGame"); }
  void CloseLauncher() override { Record("CloseLauncher"); }
  void ShowNewAccount() override { Record("ShowNewAccount"); }
  void ShowChangePassword() override { Record("ShowChangePassword"); }
  void ShowGetBackPassword() override { Record("ShowGetBackPassword"); }
  void OpenURL(const std::string& url) override { Record("OpenURL " + url); }
  void ShowGameSetting() override { Record("ShowGameSetting"); }

  void SetMainForm(TMainForm* form) override {
    main_form = form;
    calls.push_back("SetMainForm");
  }
  void Open() override { calls.push_back("Open"); }
  bool CheckVer() const override { return check_ver; }
  void SetTreeView(TuTreeView* t) override { tree = t; }
  void TreeChangeNode(TuTreeView&, kit::TreeNode* node) override {
    calls.push_back("TreeChangeNode " + (node ? node->text : std::string("-")));
  }
  void TreeMouseDown(TuTreeView&, const kit::MouseEvent&) override { calls.push_back("TreeMouseDown"); }
  void ServerComboboxChange(kit::ComboBox& box) override { calls.push_back("ServerComboboxChange " + box.text()); }
  void FPLOnChange(kit::ComboBox& box) override { calls.push_back("FPLOnChange " + box.text()); }

 private:
  void Record(const std::string& call);
};

class FakeBackdrop : public IBackdropWindow {
 public:
  std::vector<std::string> calls;
  kit::Rect bounds;
  void SetLeft(int v) override { bounds.x = v; }
  void SetTop(int v) override { bounds.y = v; }
  void SetWidth(int v) override { bounds.width = v; }
  void SetHeight(int v) override { bounds.height = v; }
  void AlginMainForm() override { calls.push_back("AlginMainForm"); }
  void UpdateForm() override { calls.push_back("UpdateForm"); }
};

// Tree builders.
skin::Property Prop(std::string name, skin::Value value);
skin::Value Str(std::string_view utf8);
skin::Object Obj(std::string class_name, std::string name, std::vector<skin::Property> props = {},
                 std::vector<skin::Object> children = {});
// A control at left, top with its size, and any further properties.
skin::Object At(std::string cls, std::string name, int left, int top, int width, int height,
                std::vector<skin::Property> more = {});
// A PNG of a solid colour, w x h.
std::vector<std::uint8_t> SolidPng(int w, int h, kit::Color c);
// Picture data as a skin stores it: the class name, then (optionally) an int32 size, then the file.
skin::Value PictureData(std::string_view class_name, const std::vector<std::uint8_t>& file, bool size_prefix);

// The skin key of the launcher build.
std::string SkinKey();
// A tree as stored in the launcher file (stream, zlib, cipher under `key`).
std::vector<std::uint8_t> StoredSkin(const skin::Object& root, const std::string& key);

class SkinFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // A main window wired to the fake application and backdrop, with `root` loaded.
  TMainForm& Load(const skin::Object& root);
  TMainForm& LoadStored(const std::vector<std::uint8_t>& stored, const std::string& key);
  TMainForm& NewForm();
  void Pump() { loop.RunPending(); }
  void Advance(std::uint32_t ms) {
    clock.Advance(ms);
    loop.RunPending();
  }
  std::uint32_t Id(const kit::Window& w) const { return w.host_window().id(); }
  void ClickOn(const kit::Widget& w);
  template <class T>
  T& Find(const std::string& name) {
    auto* w = dynamic_cast<T*>(form->FindByName(name));
    EXPECT_NE(w, nullptr) << name;
    return *w;
  }

  DepthHost host;
  ManualClock clock;
  kit::EventLoop loop{host, clock};
  SkinState state;
  FakeApplication app;
  FakeBackdrop backdrop;
  std::unique_ptr<TMainForm> form;
};

}  // namespace brevlin::testing
