// Pictures of a skin as files beside its text: the compiler embeds `X.File = 'path'` as the
// picture data `X.Data`; the decompiler writes each `X.Data` picture out as a file and names
// it in an `X.File` property instead.
#pragma once

#include <filesystem>

#include "ui/skin/component_tree.h"
#include "ui/skin/stream_text.h"

namespace brevlin::pack {

// A parser hook that turns `X.File = 'path'` (path relative to `base_dir`) into `X.Data`.
skin::PropertyHook EmbedPictureFiles(const std::filesystem::path& base_dir);

// Writes every `X.Data` picture of the objects into `out_dir`/images/ and replaces it with
// `X.File`. Data that would not embed back to the same bytes stays as it is.
void ExtractPictureFiles(skin::Object& root, const std::filesystem::path& out_dir);

}  // namespace brevlin::pack
