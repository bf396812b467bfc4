// A single-line text box: UTF-8 text edited by code points, a maximum length in
// characters, a password mask, read-only and disabled modes, caret and selection with
// mouse and keys, the clipboard, and IME composition text shown at the caret until the
// IME commits it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/kit/event_loop.h"
#include "ui/kit/widget.h"

namespace brevlin::kit {

class EditBox : public Widget {
 public:
  EditBox();
  ~EditBox() override;

  std::string text() const;
  // Replaces the text (not cut to max_length, as programs may show longer texts) and
  // puts the caret at the end. Fires OnChange when the text differs.
  void SetText(std::string_view utf8);
  std::size_t length() const { return text_.size(); }  // in characters

  // 0 means no limit. Only typing and pasting are held to it.
  std::size_t max_length() const { return max_length_; }
  void SetMaxLength(std::size_t n) { max_length_ = n; }
  // Shown instead of every character when not 0 (for example U'*').
  char32_t password_char() const { return password_char_; }
  void SetPasswordChar(char32_t c);
  bool read_only() const { return read_only_; }
  void SetReadOnly(bool r);

  std::size_t caret() const { return caret_; }
  std::size_t selection_start() const { return std::min(anchor_, caret_); }
  std::size_t selection_length() const { return std::max(anchor_, caret_) - selection_start(); }
  std::string selected_text() const;
  void Select(std::size_t start, std::size_t length);
  void SelectAll() { Select(0, text_.size()); }
  const std::u32string& composition() const { return composition_; }

  std::function<void(EditBox&)> OnChange;

  bool AcceptsFocus() const override { return true; }
  bool WantsTextInput() const override { return !read_only_; }
  std::optional<Rect> TextInputArea() const override;
  void MouseDown(const MouseEvent& ev) override;
  void MouseMove(const MouseEvent& ev) override;
  void KeyDown(KeyEvent& ev) override;
  void TextInput(std::string_view text) override;
  void TextEditing(std::string_view text, int cursor) override;
  void Paint(Canvas& canvas) override;

 protected:
  void FocusChanged(bool focused) override;

 private:
  std::u32string Shown() const;  // the text as drawn (masked)
  std::size_t IndexAt(int x) const;
  void MoveCaret(std::size_t pos, bool extend);
  void Insert(std::u32string_view s);
  void DeleteSelection();
  void Changed();
  void RestartBlink();
  Rect TextArea() const;
  void Copy() const;

  std::u32string text_;
  std::u32string composition_;
  int composition_cursor_ = 0;
  std::size_t max_length_ = 0;
  char32_t password_char_ = 0;
  bool read_only_ = false;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  int scroll_x_ = 0;
  bool caret_on_ = true;
  std::unique_ptr<Timer> blink_;
};

}  // namespace brevlin::kit
