// The message box: a modal window with an icon, a word-wrapped text and OK, OK/Cancel or
// Yes/No buttons. Enter presses the first button, Escape the last (or closes).
#pragma once

#include <string>
#include <vector>

#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/window.h"

namespace brevlin::kit {

enum class MessageButtons { kOk, kOkCancel, kYesNo };
enum class MessageIcon { kNone, kInformation, kWarning, kError };

// The drawn icon (32 x 32).
class MessageIconView : public Widget {
 public:
  explicit MessageIconView(MessageIcon icon);
  void Paint(Canvas& canvas) override;

 private:
  MessageIcon icon_;
};

class MessageDialog : public Window {
 public:
  MessageDialog(EventLoop& loop, const std::string& text, const std::string& caption, MessageButtons buttons,
                MessageIcon icon);
  const std::vector<Button*>& buttons() const { return buttons_; }
  Label& text_label() { return *text_; }

 private:
  Label* text_ = nullptr;
  std::vector<Button*> buttons_;
};

// Shows a message box centred over `owner` (on the screen when null) and waits for it.
ModalResult ShowMessageBox(EventLoop& loop, const Window* owner, const std::string& text, const std::string& caption,
                           MessageButtons buttons = MessageButtons::kOk, MessageIcon icon = MessageIcon::kNone);

}  // namespace brevlin::kit
