/*
 * Decodes skin picture data in two steps: the class header is unpacked first, then the kit decodes
 * the graphic bytes.
 */
#include "ui/skin/skin_picture.h"

#include <string>

#include "ui/skin/picture_data.h"

namespace brevlin {

std::optional<kit::Picture> DecodeSkinPicture(std::span<const std::uint8_t> data, std::string* error) {
  const auto file = skin::DecodePictureData(data);
  if (!file) {
    if (error) *error = "picture data of an unknown graphic class or with a wrong size";
    return std::nullopt;
  }
  std::string why;
  auto picture = kit::DecodePicture(file->file, &why);
  // The kit's own reason is passed on when it gave one.
  if (!picture && error) *error = why.empty() ? "damaged picture data" : why;
  return picture;
}

}  // namespace brevlin
