#include "ui/skin/skin_picture.h"

namespace brevlin {

std::optional<kit::Picture> DecodeSkinPicture(std::span<const std::uint8_t> data, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<kit::Picture> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (data.empty() || data.size() < 1u + data[0]) return fail("picture data without a class name");
  const std::size_t name_len = data[0];
  if (name_len == 0) return fail("picture data with an empty class name");
  auto rest = data.subspan(1 + name_len);
  // TBitmap and TJPEGImage put the size of the file first; PNG and GIF classes usually do
  // not, but some writers do, so a leading int32 that covers exactly the rest is skipped.
  // Signatures of the four formats never read as such a size.
  if (rest.size() >= 4) {
    const std::uint32_t size = rest[0] | (rest[1] << 8) | (rest[2] << 16) | (std::uint32_t{rest[3]} << 24);
    const std::string name(reinterpret_cast<const char*>(data.data() + 1), name_len);
    const bool sized_class = name == "TBitmap" || name == "TJPEGImage";
    if (size == rest.size() - 4 || (sized_class && size > 0 && size <= rest.size() - 4)) {
      rest = rest.subspan(4, size);
    }
  }
  std::string why;
  auto picture = kit::DecodePicture(rest, &why);
  if (!picture) return fail(why.empty() ? "picture data the image decoder cannot read" : why.c_str());
  return picture;
}

}  // namespace brevlin
