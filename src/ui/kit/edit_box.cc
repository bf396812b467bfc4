/*
 * Edits one line held as UTF-32 code points, so caret_, anchor_, max_length_ and every index count
 * characters, and converts UTF-8 at its edges. The selection runs between anchor_ and caret_ in
 * either order. Mouse and key input move these through MoveCaret or direct assignment. Each edit
 * ends in Changed, which restarts the blink, repaints and fires OnChange. Typed, pasted and IME
 * text pass through Sanitize. IME composition is kept apart in composition_ and is spliced in at
 * the caret only when painting, where scroll_x_ is also adjusted to keep the caret in view.
 */
#include "ui/kit/edit_box.h"

#include <algorithm>

#include "ui/kit/text.h"
#include "ui/kit/utf8.h"
#include "ui/kit/window.h"

namespace brevlin::kit {

namespace {

// RestartBlink starts the timer with this period after each caret move or edit, with the caret
// shown.
constexpr std::uint32_t kBlinkMs = 530;
constexpr int kPadding = 3;

// Typed and pasted text keeps printable characters only, up to the first line break:
// a single-line box takes the first line of a pasted block.
std::u32string Sanitize(std::string_view utf8) {
  std::u32string out;
  for (char32_t c : Utf8ToU32(utf8)) {
    if (c == '\r' || c == '\n') break;
    // Drops control characters such as tab and DEL. For example, "a\tb\nc" becomes "ab".
    if (c < 0x20 || c == 0x7F) continue;
    out += c;
  }
  return out;
}

}  // namespace

EditBox::EditBox() {
  SetColor(kWindowColor);
  SetBounds({0, 0, 121, 21});
}

EditBox::~EditBox() = default;

std::string EditBox::text() const { return U32ToUtf8(text_); }

void EditBox::SetText(std::string_view utf8) {
  std::u32string t = Utf8ToU32(utf8);
  composition_.clear();
  // Caret and anchor move to the end even when the text is unchanged, which clears any selection.
  caret_ = anchor_ = t.size();
  if (t == text_) {
    Invalidate();
    return;
  }
  text_ = std::move(t);
  Changed();
}

void EditBox::SetPasswordChar(char32_t c) {
  password_char_ = c;
  Invalidate();
}

void EditBox::SetReadOnly(bool r) {
  read_only_ = r;
  // Focus-time text input follows WantsTextInput, which depends on read_only_, so the window is
  // told.
  if (r) composition_.clear();
  if (window() && focused()) window()->UpdateTextInput();
  Invalidate();
}

std::string EditBox::selected_text() const { return U32ToUtf8(text_.substr(selection_start(), selection_length())); }

void EditBox::Select(std::size_t start, std::size_t length) {
  // Both ends are clamped to the text. For example, Select(3, 100) on 5 characters selects 3..5
  // with the caret at 5.
  start = std::min(start, text_.size());
  anchor_ = start;
  caret_ = std::min(text_.size(), start + length);
  RestartBlink();
  Invalidate();
}

std::u32string EditBox::Shown() const { return password_char_ ? std::u32string(text_.size(), password_char_) : text_; }

Rect EditBox::TextArea() const { return ClientRect().Inset(kPadding); }

std::size_t EditBox::IndexAt(int x) const {
  // Picks the caret edge nearest the click, with the scroll undone; ties keep the earlier index.
  // It measures the masked text, so hit-testing matches what is drawn.
  std::vector<int> edges = CaretEdges(font(), Shown());
  int tx = x - TextArea().x + scroll_x_;
  std::size_t best = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (std::abs(edges[i] - tx) < std::abs(edges[best] - tx)) best = i;
  }
  return best;
}

std::optional<Rect> EditBox::TextInputArea() const {
  std::vector<int> edges = CaretEdges(font(), Shown());
  Rect area = TextArea();
  int x = area.x + edges[std::min(caret_, edges.size() - 1)] - scroll_x_;
  return Rect{x, area.y, 1, area.height};
}

void EditBox::MoveCaret(std::size_t pos, bool extend) {
  caret_ = std::min(pos, text_.size());
  if (!extend) anchor_ = caret_;
  RestartBlink();
  Invalidate();
  if (window() && focused()) window()->UpdateTextInput();
}

void EditBox::DeleteSelection() {
  std::size_t s = selection_start(), n = selection_length();
  // Callers call Changed themselves. Backspace and Delete first widen an empty selection to one
  // character.
  text_.erase(s, n);
  caret_ = anchor_ = s;
}

void EditBox::Insert(std::u32string_view s) {
  if (read_only_) return;
  std::u32string ins(s);
  if (max_length_ > 0) {
    // The room left is the limit minus the characters that survive the replacement. For example,
    // with a max of 10, 9 characters and a 2-character selection: kept 7, room 3, so a 5-character
    // paste is cut to 3.
    const std::size_t kept = text_.size() - selection_length();
    const std::size_t room = kept >= max_length_ ? 0 : max_length_ - kept;
    if (ins.size() > room) ins.resize(room);
  }
  // An insert cut to nothing still deletes a selection, as when typing over a selection at the
  // limit.
  if (ins.empty() && selection_length() == 0) return;
  DeleteSelection();
  text_.insert(caret_, ins);
  caret_ += ins.size();
  anchor_ = caret_;
  Changed();
}

void EditBox::Changed() {
  RestartBlink();
  Invalidate();
  if (OnChange) OnChange(*this);
}

void EditBox::Copy() const {
  // A masked password never leaves the box.
  if (password_char_ || selection_length() == 0 || !event_loop()) return;
  event_loop()->host().SetClipboardText(selected_text());
}

void EditBox::RestartBlink() {
  caret_on_ = true;
  if (!focused() || !event_loop()) return;
  // Created on the first restart that has focus and an event loop, and reused afterwards.
  if (!blink_) {
    blink_ = std::make_unique<Timer>(*event_loop());
    blink_->OnTimer = [this] {
      caret_on_ = !caret_on_;
      Invalidate();
    };
  }
  blink_->Start(kBlinkMs);
}

void EditBox::FocusChanged(bool focused) {
  if (focused) {
    RestartBlink();
  } else {
    if (blink_) blink_->Stop();
    // Drops an uncommitted composition; Paint draws no caret without focus.
    composition_.clear();
  }
  Invalidate();
}

void EditBox::MouseDown(const MouseEvent& ev) {
  Widget::MouseDown(ev);
  if (ev.button != MouseButton::kLeft) return;
  if (ev.clicks >= 2) {
    SelectAll();
    return;
  }
  MoveCaret(IndexAt(ev.pos.x), ev.mods.shift);
}

void EditBox::MouseMove(const MouseEvent& ev) {
  Widget::MouseMove(ev);
  if (pressed()) MoveCaret(IndexAt(ev.pos.x), true);
}

void EditBox::KeyDown(KeyEvent& ev) {
  Widget::KeyDown(ev);
  if (ev.handled) return;
  const bool shift = ev.mods.shift;
  ev.handled = true;
  // Ctrl combinations not listed here fall through to the plain keys below, so Ctrl+Left acts as
  // Left.
  if (ev.mods.ctrl) {
    switch (ev.key) {
      case Key::kA:
        SelectAll();
        return;
      case Key::kC:
      case Key::kInsert:
        Copy();
        return;
      case Key::kX:
        if (!read_only_ && !password_char_ && selection_length() > 0) {
          Copy();
          DeleteSelection();
          Changed();
        }
        return;
      case Key::kV:
        // Goes through Sanitize and Insert, so only the first line is pasted, max_length_ applies
        // and a read-only box ignores it.
        if (event_loop()) Insert(Sanitize(event_loop()->host().ClipboardText()));
        return;
      default:
        break;
    }
  }
  switch (ev.key) {
    case Key::kLeft:
      // Without Shift, an existing selection collapses to its start instead of stepping.
      if (!shift && selection_length() > 0) {
        MoveCaret(selection_start(), false);
      } else {
        MoveCaret(caret_ > 0 ? caret_ - 1 : 0, shift);
      }
      return;
    case Key::kRight:
      if (!shift && selection_length() > 0) {
        MoveCaret(selection_start() + selection_length(), false);
      } else {
        MoveCaret(caret_ + 1, shift);
      }
      return;
    case Key::kHome:
      MoveCaret(0, shift);
      return;
    case Key::kEnd:
      MoveCaret(text_.size(), shift);
      return;
    case Key::kBackspace:
      if (read_only_) return;
      // Selects the previous character so one delete path serves both cases. At position 0 there
      // is nothing to delete.
      if (selection_length() == 0 && caret_ > 0) anchor_ = caret_ - 1;
      if (selection_length() > 0) {
        DeleteSelection();
        Changed();
      }
      return;
    case Key::kDelete:
      if (read_only_) return;
      if (selection_length() == 0 && caret_ < text_.size()) anchor_ = caret_ + 1;
      if (selection_length() > 0) {
        DeleteSelection();
        Changed();
      }
      return;
    default:
      ev.handled = false;  // Enter, Escape, Tab: the window's
      return;
  }
}

void EditBox::TextInput(std::string_view text) {
  composition_.clear();
  // Repaints even when Insert adds nothing, so the cleared composition disappears.
  Insert(Sanitize(text));
  Invalidate();
}

void EditBox::TextEditing(std::string_view text, int cursor) {
  if (read_only_) return;
  composition_ = Sanitize(text);
  // For example, cursor 7 on a 3-character composition becomes 3.
  composition_cursor_ = std::clamp(cursor, 0, static_cast<int>(composition_.size()));
  Invalidate();
}

void EditBox::Paint(Canvas& canvas) {
  const bool on = IsEnabledInTree();
  canvas.FillRect(ClientRect(), on ? color() : Color::Rgb(240, 240, 240));
  canvas.FrameRect(ClientRect(), on && (focused() || hovered()) ? kHotBorderColor : kBorderColor);
  const Font f = EffectiveFont();
  const Rect area = TextArea();
  std::u32string shown = Shown();
  // The composition sits at the caret, inside the text, until the IME commits it.
  std::u32string drawn = shown;
  if (!composition_.empty()) drawn.insert(caret_, composition_);
  const std::vector<int> edges = CaretEdges(f, drawn);
  // While composing, the caret sits at the IME cursor inside the composition. For example, caret 2
  // with cursor 1 uses edge 3.
  const int caret_x = edges[caret_ + (composition_.empty() ? 0 : composition_cursor_)];
  // Keep the caret visible.
  if (caret_x - scroll_x_ > area.width - 1) scroll_x_ = caret_x - area.width + 1;
  if (caret_x < scroll_x_) scroll_x_ = caret_x;
  if (edges.back() - scroll_x_ < area.width - 1) scroll_x_ = std::max(0, edges.back() - area.width + 1);

  CanvasSave save(canvas);
  canvas.ClipTo(area);
  const int ty = area.y + (area.height - LineHeight(f)) / 2;
  const int x0 = area.x - scroll_x_;
  // Hidden while composing, because the spliced composition shifts the edges after the caret.
  const bool show_selection = focused() && selection_length() > 0 && composition_.empty();
  if (show_selection) {
    int sx = edges[selection_start()], ex = edges[selection_start() + selection_length()];
    canvas.FillRect({x0 + sx, ty, ex - sx, LineHeight(f)}, kSelectionColor);
  }
  canvas.DrawString(f, U32ToUtf8(drawn), {x0, ty}, f.color);
  if (show_selection) {
    // Selected characters again in white, clipped to the selection.
    int sx = edges[selection_start()], ex = edges[selection_start() + selection_length()];
    CanvasSave inner(canvas);
    canvas.ClipTo({x0 + sx, ty, ex - sx, LineHeight(f)});
    // The clip keeps only the selected part of this white redraw, giving white text on the
    // selection colour.
    canvas.DrawString(f, U32ToUtf8(drawn), {x0, ty}, Color::Rgb(255, 255, 255));
  }
  if (!composition_.empty()) {
    int cx = edges[caret_], cw = edges[caret_ + composition_.size()] - cx;
    canvas.FillRect({x0 + cx, ty + LineHeight(f) - 1, cw, 1}, f.color);
  }
  if (focused() && caret_on_ && on) canvas.FillRect({x0 + caret_x, ty, 1, LineHeight(f)}, f.color);
}

}  // namespace brevlin::kit
