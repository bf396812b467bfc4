// The picture data a skin stores for a picture property: a short string with the
// graphic's class name (TBitmap, TPngImage, TGIFImage, TJPEGImage, ...), then the
// graphic's bytes, for some classes behind an int32 size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ui/kit/image.h"

namespace brevlin {

// Decodes stored picture data with the kit. Nothing, with *error set, for data that
// holds no picture of the four classes or a damaged one.
std::optional<kit::Picture> DecodeSkinPicture(std::span<const std::uint8_t> data, std::string* error = nullptr);

}  // namespace brevlin
