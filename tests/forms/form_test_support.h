// What the form tests share: the kit's offscreen fixture, a main window the dialogs
// centre over, and a watcher that answers the message boxes a form opens modally,
// keeping each box's text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit_test_support.h"
#include "ui/forms/hint_box_form.h"
#include "ui/kit/message_box.h"

namespace brevlin::forms::testing {

using kit::testing::ExpectGolden;

// Answers every message box or hint box that becomes the top modal window: keeps its
// text and presses its first button. It looks at every turn of the loop, but gives up
// after a run of idle turns so that a modal loop with nothing else to do still ends;
// Watch() starts it again.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(kit::EventLoop& loop) : loop_(loop) { Watch(); }
  void Watch() {
    idle_ = 0;
    Arm();
  }
  // Stops answering (the loop may keep the last posted check).
  void Disarm() { *alive_ = false; }
  std::vector<std::string> texts;
  std::vector<std::string> captions;

 private:
  void Arm() {
    loop_.Post([this, alive = alive_] {
      if (!*alive) return;
      if (Check()) {
        idle_ = 0;
      } else if (++idle_ > kIdleTurns) {
        return;
      }
      Arm();
    });
  }
  bool Check() {
    kit::Window* top = loop_.TopModal();
    // A box answered a moment ago stays the top modal window until its loop returns.
    if (!top || !top->showing()) return false;
    if (auto* box = dynamic_cast<kit::MessageDialog*>(top)) {
      texts.push_back(box->text_label().caption());
      captions.push_back(box->title());
      box->buttons().front()->Click();
    } else if (auto* hint = dynamic_cast<HintBoxForm*>(top)) {
      texts.push_back(hint->hint_label().caption());
      captions.push_back(hint->title());
      hint->ok_button().Click();
    } else {
      return false;
    }
    return true;
  }
  static constexpr int kIdleTurns = 200;
  kit::EventLoop& loop_;
  int idle_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class FormTest : public kit::testing::KitTest {
 protected:
  void SetUp() override { main = MakeWindow({700, 500}, kit::Color::Rgb(40, 40, 40)); }
  void TearDown() override { answerer.Disarm(); }
  // Paints what changed and gives the window's frame.
  const kit::Image& Frame(kit::Window& w) {
    Pump();
    return w.frame();
  }
  void Type(kit::Window& w, const std::string& text) {
    host.Text(Id(w), text);
    Pump();
  }
  void Press(kit::Window& w, kit::Key key, kit::Modifiers mods = {}) {
    host.Key(Id(w), key, mods);
    Pump();
  }

  std::unique_ptr<kit::Window> main;
  ModalAnswerer answerer{loop};
};

}  // namespace brevlin::forms::testing
