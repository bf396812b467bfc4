// Writing one downloaded part into a local image library.
//
// Part file (little-endian, site_format.h): u32 mark kPartFileMark, then for every image
// of the part, in order, u32 length n and the image's whole block (n bytes, copied
// unchanged). A length of 0, or a part that ends before an image's length, makes that
// image empty (entry 0).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "imagelib/formats.h"
#include "imagelib/stream.h"
#include "mini/site_format.h"

namespace brevlin {

class EMergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes images StartIndex..EndIndex from PartData into the library at LibraryPath
// (".wzl" with its ".wzx", or ".data"), creating it with every image absent (-1) when it
// does not exist. HeaderData holds the 96 encoded header bytes of a DATA library (from
// the version package); it is not read for WZL.
//
// Returns false, writing nothing, when any image of the range is present already.
// Throws EMergeError ("校验失败 Part !" for a wrong mark; a part that ends inside an
// image's data; a range outside the library) before any file is touched, and
// EStreamError on file errors.
//
// A library whose image count differs from ImageCount (the operator added or dropped
// images) keeps every image it holds: its index is resized to ImageCount and only the
// header and index are rewritten. A library file shorter than its header (an interrupted
// write) is made anew, and so is a DATA library whose index lies inside its header or
// beyond its end: such a library is filled again from the parts merged from now on.
bool MergePartFile(const std::filesystem::path& LibraryPath, std::int32_t StartIndex, std::int32_t EndIndex,
                   TStream* HeaderData, TStream& PartData, TWZLDATAFormat Format, std::int32_t ImageCount);

}  // namespace brevlin
