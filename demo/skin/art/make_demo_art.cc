// Draws the pictures of the demo skin into a folder: the soft-edged backdrop, every
// button in its four states, and the animated emblem. Text is drawn with the kit's own
// fonts, so the pictures use the same Chinese face as the launcher's controls.
//
//   brevlin-demo-skin-art OUTDIR
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "paint.h"
#include "ui/kit/canvas.h"
#include "ui/kit/font.h"
#include "ui/kit/text.h"

namespace brevlin::demo_art {
namespace {

namespace fs = std::filesystem;
using kit::Color;
using kit::Image;
using kit::Rect;

constexpr Color kGold = Color::Rgb(232, 195, 106);
constexpr Color kPanelBorder = Color::Rgb(47, 74, 102);
constexpr Color kMedallion = Color::Rgb(16, 26, 38);

// Only size, weight and colour are set; every other font field keeps its default.
kit::Font FontOf(int size, bool bold, Color color) {
  kit::Font f;
  f.size = size;
  f.bold = bold;
  f.color = color;
  return f;
}

// Centres by integer halving of the spare room: a 167-wide box with an 88-wide text starts the
// text 39 pixels in. A text wider than the box starts left of it.
void CenteredText(Image& image, Rect box, const std::string& text, const kit::Font& font) {
  kit::Canvas canvas(image);
  const int w = kit::TextWidth(font, text);
  const int h = kit::LineHeight(font);
  canvas.DrawString(font, text, {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2}, font.color);
}

// A failed write is reported on stderr and returns false, which stops Run before the remaining
// pictures.
bool Save(const Image& image, const fs::path& file) {
  if (kit::WritePng(image, file)) return true;
  std::cerr << "cannot write " << file << "\n";
  return false;
}

// The panels sit exactly under the controls the skin places on them.
void Panel(Image& image, Rect r) {
  // A translucent dark fill, a little more opaque at the bottom and with a crisp edge, then a
  // 1-pixel border of the same radius.
  FillRoundBox(image, r, {Color::Rgba(4, 8, 14, 120), Color::Rgba(4, 8, 14, 150), 6, 0});
  StrokeRoundBox(image, r, 6, kPanelBorder);
}

// The 867 × 461 picture starts fully transparent. The 855 × 449 box sits 6 pixels in on every
// side, and its 6-pixel feather fills exactly that margin with the soft outer edge.
Image Backdrop() {
  Image image(867, 461, 0);
  FillRoundBox(image, {6, 6, 855, 449}, {Color::Rgb(30, 46, 64), Color::Rgb(12, 19, 28), 14, 6});
  StrokeRoundBox(image, {6, 6, 855, 449}, 14, Color::Rgba(120, 150, 180, 90));
  // The title band and its gold rule.
  FillRoundBox(image, {7, 7, 853, 54}, {Color::Rgba(255, 255, 255, 18), Color::Rgba(255, 255, 255, 0), 13, 0});
  // The rule covers only row 61, x from 22 to 844. Its alpha rises linearly over 120 pixels at
  // each end, so x = 22 gets 0, x = 82 gets 100, and x from 142 to 725 gets the full 200.
  for (int x = 22; x < 845; ++x) {
    const double edge = std::min(x - 22, 845 - x) / 120.0;
    const auto a = static_cast<std::uint8_t>(std::min(1.0, edge) * 200);
    image.row(61)[x] = kit::BlendOver(image.row(61)[x], kit::Premultiply(kGold.WithAlpha(a)));
  }
  // The emblem's seat; the animated picture plays on it.
  FillGlow(image, {44, 33}, 30, Color::Rgba(240, 180, 60, 60));
  // A gold disc of radius 22 under a dark one of radius 20 leaves a 2-pixel gold ring around the
  // emblem's seat.
  kit::Canvas canvas(image);
  canvas.FillCircle({44, 33}, 22, kGold);
  canvas.FillCircle({44, 33}, 20, kMedallion);
  canvas.DrawString(FontOf(24, true, kGold), "泽恩传奇", {76, 15}, kGold);
  canvas.DrawString(FontOf(13, false, Color::Rgb(159, 179, 200)), "经典怀旧 · 官方登录器", {190, 26},
                    Color::Rgb(159, 179, 200));

  // The panels keep 6-pixel gaps: the tree ends at x = 244, the news and status pages span 250 to
  // 664, the actions start at 670, and the status page starts 6 pixels below the news.
  Panel(image, {22, 68, 222, 322});   // server tree
  Panel(image, {250, 68, 414, 250});  // news page
  Panel(image, {250, 324, 414, 66});  // status and progress
  Panel(image, {670, 68, 179, 322});  // actions
  const kit::Font notice = FontOf(12, false, Color::Rgb(127, 147, 168));
  // Centred in the strip from y = 430 to 450, just inside the backdrop box, which ends at 455.
  CenteredText(image, {6, 430, 855, 20},
               "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受"
               "健康生活。",
               notice);
  return image;
}

// The colours of one button face: the gradient's top and bottom, the border and the caption.
struct ButtonLook {
  Color top, bottom, border, text;
};

enum class Face { kNormal, kHot, kDown, kDisabled };

// Hot lightens the gradient and the border but keeps the caption. Down swaps top and bottom and
// darkens them, so the face reads as sunken. Disabled ignores the look and gives every button the
// same fixed greys.
ButtonLook Shade(ButtonLook look, Face face) {
  const Color white = Color::Rgb(255, 255, 255), black = Color::Rgb(0, 0, 0);
  switch (face) {
    case Face::kNormal:
      return look;
    case Face::kHot:
      return {look.top.Mix(white, 50), look.bottom.Mix(white, 40), look.border.Mix(white, 80), look.text};
    case Face::kDown:
      return {look.bottom.Mix(black, 40), look.top.Mix(black, 60), look.border, look.text.Mix(black, 30)};
    case Face::kDisabled:
      return {Color::Rgb(84, 90, 98), Color::Rgb(58, 63, 70), Color::Rgb(96, 102, 110), Color::Rgb(150, 156, 164)};
  }
  // Reached only for a value outside the enumeration, which then draws as the normal face.
  return look;
}

// This table gives each face its file: the normal face is written under the bare name and the
// others add their suffix, as in start_hot.png.
constexpr std::array<std::pair<Face, const char*>, 4> kFaces = {
    {{Face::kNormal, ""}, {Face::kHot, "_hot"}, {Face::kDown, "_down"}, {Face::kDisabled, "_disabled"}}};

// Draws each of the four faces on a transparent picture of the given size. It stops at the first
// file that cannot be written, so later faces are left unwritten.
bool TextButton(const fs::path& dir, const std::string& name, kit::Size size, ButtonLook look, const std::string& text,
                int font_size) {
  for (const auto& [face, suffix] : kFaces) {
    const ButtonLook l = Shade(look, face);
    Image image(size.width, size.height, 0);
    // Inset by one pixel, which leaves a transparent margin around the face.
    const Rect box{1, 1, size.width - 2, size.height - 2};
    FillRoundBox(image, box, {l.top, l.bottom, 5, 0});
    StrokeRoundBox(image, box, 5, l.border);
    // A thin highlight along the top edge makes the face read as raised.
    FillRoundBox(image, {3, 2, size.width - 6, size.height / 2 - 1},
                 {Color::Rgba(255, 255, 255, face == Face::kDown ? 0 : 40), Color::Rgba(255, 255, 255, 0), 4, 0});
    Rect text_box = box;
    // The pressed caption moves one pixel right and down, with the box size unchanged, to follow
    // the sunken face.
    if (face == Face::kDown) text_box = {box.x + 1, box.y + 1, box.width, box.height};
    CenteredText(image, text_box, text, FontOf(font_size, true, l.text));
    if (!Save(image, dir / (name + suffix + ".png"))) return false;
  }
  return true;
}

// Window buttons of 24 × 24 pixels. At rest they show a faint square. When hot or pressed, close
// turns red and minimize turns brighter white. A disabled face keeps the resting fill and only
// greys the glyph.
bool SymbolButton(const fs::path& dir, const std::string& name, bool close) {
  for (const auto& [face, suffix] : kFaces) {
    Image image(24, 24, 0);
    Color fill = Color::Rgba(255, 255, 255, 24);
    if (face == Face::kHot) fill = close ? Color::Rgb(192, 57, 43) : Color::Rgba(255, 255, 255, 60);
    if (face == Face::kDown) fill = close ? Color::Rgb(150, 40, 30) : Color::Rgba(255, 255, 255, 90);
    FillRoundBox(image, {1, 1, 22, 22}, {fill, fill, 4, 0});
    const Color ink = face == Face::kDisabled ? Color::Rgb(110, 116, 124) : Color::Rgb(230, 238, 246);
    kit::Canvas canvas(image);
    if (close) {
      // Each diagonal is drawn twice, one pixel apart, which gives a cross 2 pixels wide.
      for (int d = 0; d < 2; ++d) {
        canvas.DrawLine({7 + d, 7}, {16 + d, 16}, ink);
        canvas.DrawLine({16 + d, 7}, {7 + d, 16}, ink);
      }
    } else {
      canvas.FillRect({7, 14, 10, 2}, ink);
    }
    if (!Save(image, dir / (name + suffix + ".png"))) return false;
  }
  return true;
}

// The emblem: a flame that breathes, with four sparks circling it.
bool Emblem(const fs::path& dir) {
  // With eight frames of 12 centiseconds each, one loop lasts 0.96 seconds.
  constexpr int kSize = 40, kFrames = 8;
  std::array<std::uint32_t, 256> palette{};
  const Color stops[] = {kMedallion, Color::Rgb(150, 50, 12), Color::Rgb(240, 170, 50), Color::Rgb(255, 244, 200)};
  // Slots 1 to 255 hold a ramp through the four stops. Slot 1 is kMedallion. Slot 128 has t = 1.5,
  // half-way between the second and third stops. Slot 255 reaches t = 3, which the cap on s maps
  // to the last stop at full weight. Slot 0 is left zero.
  for (int i = 1; i < 256; ++i) {
    const double t = (i - 1) / 254.0 * 3;
    const int s = std::min(2, static_cast<int>(t));
    const Color c = stops[s].Mix(stops[s + 1], static_cast<int>((t - s) * 255));
    palette[i] = (static_cast<std::uint32_t>(c.r) << 16) | (c.g << 8) | c.b;
  }
  std::vector<GifFrame> frames;
  for (int k = 0; k < kFrames; ++k) {
    // Each frame advances the phase by 45 degrees, and the flame radius swings between 9.5 and
    // 14.5 over the cycle.
    const double phase = 2 * M_PI * k / kFrames;
    const double radius = 12 + 2.5 * std::sin(phase);
    GifFrame frame;
    frame.delay_cs = 12;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const double dx = x + 0.5 - kSize / 2.0, dy = y + 0.5 - kSize / 2.0;
        const double d = std::hypot(dx, dy);
        // Pixels outside the disc of radius 19.5 get index 0, the slot left out of the ramp, which
        // is also the fourth argument of EncodeGif.
        if (d > 19.5) {
          frame.indices.push_back(0);
          continue;
        }
        // A flame: the glow stretched upwards.
        const double flame = std::hypot(dx * 1.3, (dy + 3) * (dy < -3 ? 0.7 : 1.1)) / radius;
        // Brightness falls from 1 at the flame's centre to 0 at its edge, bent by the power 1.5.
        double v = flame < 1 ? std::pow(1 - flame, 1.5) : 0;
        // The four sparks sit 90 degrees apart on a circle of radius 15 and turn with the phase.
        // Each is a 2.5-pixel dot peaking at 0.8, and the brighter of flame and spark wins.
        for (int s = 0; s < 4; ++s) {
          const double a = phase + s * M_PI / 2;
          const double sd = std::hypot(dx - 15 * std::cos(a), dy - 15 * std::sin(a));
          v = std::max(v, sd < 2.5 ? (1 - sd / 2.5) * 0.8 : 0.0);
        }
        // Brightness from 0 to 1 maps to slots 1 to 255, so no pixel inside the disc uses slot 0.
        frame.indices.push_back(static_cast<std::uint8_t>(1 + std::lround(std::clamp(v, 0.0, 1.0) * 254)));
      }
    }
    frames.push_back(std::move(frame));
  }
  const auto gif = EncodeGif(kSize, kSize, palette, 0, frames);
  std::ofstream out(dir / "emblem.gif", std::ios::binary);
  out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
  // True only if opening and writing both succeeded; unlike Save, nothing is printed on failure.
  return static_cast<bool>(out);
}

int Run(const fs::path& dir) {
  // With no error code passed, a folder that cannot be made throws
  // std::filesystem::filesystem_error.
  fs::create_directories(dir);
  const ButtonLook gold{Color::Rgb(246, 210, 122), Color::Rgb(201, 139, 34), Color::Rgb(255, 231, 168),
                        Color::Rgb(74, 42, 5)};
  const ButtonLook steel{Color::Rgb(59, 101, 144), Color::Rgb(36, 66, 95), Color::Rgb(95, 139, 184),
                         Color::Rgb(234, 242, 250)};
  const ButtonLook link{Color::Rgb(26, 42, 60), Color::Rgb(15, 28, 41), Color::Rgb(138, 109, 46), kGold};
  // The && chain stops at the first picture that fails: the pictures after it are skipped and the
  // exit code is 1.
  bool ok = Save(Backdrop(), dir / "backdrop.png") && TextButton(dir, "start", {167, 56}, gold, "开始游戏", 22) &&
            TextButton(dir, "register", {167, 32}, steel, "注册账号", 14) &&
            TextButton(dir, "change_password", {167, 32}, steel, "修改密码", 14) &&
            TextButton(dir, "recover_password", {167, 32}, steel, "找回密码", 14) &&
            TextButton(dir, "settings", {167, 32}, steel, "游戏设置", 14) &&
            TextButton(dir, "home_page", {128, 28}, link, "官方网站", 13) &&
            TextButton(dir, "pay_page", {128, 28}, link, "在线充值", 13) &&
            TextButton(dir, "contact_page", {128, 28}, link, "联系客服", 13) && SymbolButton(dir, "minimize", false) &&
            SymbolButton(dir, "close", true) && Emblem(dir);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace brevlin::demo_art

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, kept apart from the 1 that Run returns for a failed
  // picture.
  if (argc != 2) {
    std::cerr << "usage: brevlin-demo-skin-art OUTDIR\n";
    return 2;
  }
  return brevlin::demo_art::Run(argv[1]);
}
