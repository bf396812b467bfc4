#include "mini/wzl_merge.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "imagelib/library_file.h"
#include "imagelib/path_names.h"

namespace brevlin {

namespace {

using Entries = std::vector<std::int32_t>;
// Every image's block inside the part's bytes; empty for an image of length 0 and for the
// images past the part's end.
using Blocks = std::vector<std::span<const std::uint8_t>>;

// The part's bytes in memory: a memory stream's own, anything else read whole.
std::span<const std::uint8_t> PartBytes(TStream& PartData, std::vector<std::uint8_t>& Holder) {
  if (auto* mem = dynamic_cast<TMemoryStream*>(&PartData)) return mem->Data();
  Holder.resize(static_cast<std::size_t>(PartData.Size()));
  PartData.Seek(0);
  PartData.ReadBuffer(Holder.data(), Holder.size());
  return Holder;
}

// Finds the block of every image of the part, checked before anything is written.
Blocks ScanPart(std::span<const std::uint8_t> Part, std::int32_t Count) {
  std::uint32_t mark = 0;
  if (Part.size() >= 4) std::memcpy(&mark, Part.data(), 4);
  if (mark != kPartFileMark) throw EMergeError("校验失败 Part !");
  Blocks blocks(static_cast<std::size_t>(Count));
  std::size_t pos = 4;
  for (auto& block : blocks) {
    if (Part.size() - pos < 4) break;
    std::uint32_t n = 0;
    std::memcpy(&n, Part.data() + pos, 4);
    pos += 4;
    if (n > Part.size() - pos)
      throw EMergeError("part data end inside image " + std::to_string(&block - blocks.data()));
    block = Part.subspan(pos, n);
    pos += n;
  }
  return blocks;
}

bool AnyPresent(const Entries& entries, std::int32_t start, std::int32_t end) {
  return std::any_of(entries.begin() + start, entries.begin() + end + 1,
                     [](std::int32_t e) { return e != kIndexAbsent; });
}

// Appends the part's blocks at the end of Library and records their offsets. The blocks
// go from the part's memory to the file in one write, without being copied together.
void AppendImages(TStream& Library, const Blocks& blocks, Entries& entries, std::int32_t StartIndex) {
  const std::int64_t end = Library.Size();
  std::int64_t at = end;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    entries[static_cast<std::size_t>(StartIndex) + i] = blocks[i].empty() ? kIndexEmpty : static_cast<std::int32_t>(at);
    at += static_cast<std::int64_t>(blocks[i].size());
    if (at > std::numeric_limits<std::int32_t>::max()) {
      throw EMergeError("library would grow past 2 GiB: " + std::to_string(end));
    }
  }
  Library.Seek(end);
  Library.WritePieces(blocks);
}

void WriteEntries(TStream& s, std::int64_t indexOffset, const Entries& entries, std::int32_t from, std::int32_t to) {
  s.Seek(indexOffset + 4 * std::int64_t{from});
  s.Write(entries.data() + from, static_cast<std::size_t>(to - from + 1) * 4);
}

// Whether Path is a file of at least Bytes bytes: a library file that an interrupted
// write left shorter than its header counts as absent.
bool HoldsAtLeast(const std::filesystem::path& Path, std::int64_t Bytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(Path, ec);  // fails for folders too
  return !ec && size >= static_cast<std::uintmax_t>(Bytes);
}

// The entries an existing index file holds, as many as it declares and as lie inside it;
// none when there is no usable index.
Entries ReadWzxEntries(TFileStream& wzx) {
  if (wzx.Size() < kWzxHeaderSize) return {};
  wzx.Seek(0);
  return ReadIndexEntries(wzx, kWzxHeaderSize, wzx.ReadValue<TWZXIndexHeader>().IndexCount);
}

bool MergeWzl(const std::filesystem::path& wzlPath, std::int32_t StartIndex, std::int32_t EndIndex,
              const Blocks& blocks, std::int32_t ImageCount) {
  const std::filesystem::path wzxPath = WzxPathOf(wzlPath);
  const bool newLibrary = !HoldsAtLeast(wzlPath, kWzlHeaderSize);
  TFileStream wzl(wzlPath, newLibrary ? TFileMode::Create : TFileMode::ReadWrite);
  TWZLImageHeader header;
  if (newLibrary) {
    header.Title.Assign(kMiniLibraryTitle);
  } else {
    header = wzl.ReadValue<TWZLImageHeader>();
  }
  // A new library always gets a new index. An index of another count (the operator added
  // or dropped images) or cut short keeps every entry it holds and is resized to the
  // library's count: the images already downloaded stay.
  Entries entries;
  std::unique_ptr<TFileStream> wzx;
  if (!newLibrary && HoldsAtLeast(wzxPath, 0)) {
    wzx = std::make_unique<TFileStream>(wzxPath, TFileMode::ReadWrite);
    entries = ReadWzxEntries(*wzx);
  }
  const bool wholeIndex = !wzx || entries.size() != static_cast<std::size_t>(ImageCount);
  entries.resize(static_cast<std::size_t>(ImageCount), kIndexAbsent);
  if (AnyPresent(entries, StartIndex, EndIndex)) return false;

  if (newLibrary || header.IndexCount != ImageCount) {
    header.IndexCount = ImageCount;
    wzl.Seek(0);
    wzl.WriteValue(header);
  }
  AppendImages(wzl, blocks, entries, StartIndex);
  wzl.Flush();
  if (wholeIndex) {
    wzx = std::make_unique<TFileStream>(wzxPath, TFileMode::Create);
    TWZXIndexHeader indexHeader;
    indexHeader.IndexCount = ImageCount;
    wzx->WriteValue(indexHeader);
    if (ImageCount > 0) WriteEntries(*wzx, kWzxHeaderSize, entries, 0, ImageCount - 1);
  } else {
    WriteEntries(*wzx, kWzxHeaderSize, entries, StartIndex, EndIndex);
  }
  wzx->Flush();
  return true;
}

bool MergeData(const std::filesystem::path& path, std::int32_t StartIndex, std::int32_t EndIndex, TStream* HeaderData,
               const Blocks& blocks, std::int32_t ImageCount) {
  if (HeaderData == nullptr) throw EMergeError("no library header for " + PathToUtf8(path));
  const TPackDataHeader packageHeader = ReadDataHeader(*HeaderData);

  // rebuild: the file is (re)made from its header on; moveIndex: the whole index goes
  // after the data appended now, since it has another length than the one in the file.
  bool rebuild = true;
  bool moveIndex = false;
  TPackDataHeader header = packageHeader;
  Entries entries;
  std::unique_ptr<TFileStream> file;
  if (HoldsAtLeast(path, kDataHeaderDiskSize)) {
    file = std::make_unique<TFileStream>(path, TFileMode::ReadWrite);
    const TPackDataHeader own = ReadDataHeader(*file);
    const std::int64_t indexAt = own.IndexOffSet;
    // The index must lie after the encoded header and wholly inside the file; otherwise
    // writing it in place would overwrite the header or image data.
    if (own.ImageCount >= 0 && indexAt >= kDataHeaderDiskSize &&
        file->Size() - indexAt >= 4 * std::int64_t{own.ImageCount}) {
      entries = ReadIndexEntries(*file, indexAt, own.ImageCount);
      header = own;
      rebuild = false;
      // The operator added or dropped images: those held stay, the count follows.
      moveIndex = own.ImageCount != ImageCount;
      header.ImageCount = ImageCount;
      entries.resize(static_cast<std::size_t>(ImageCount), kIndexAbsent);
    } else if (own.ImageCount == ImageCount) {
      header = own;
    }
  }
  if (rebuild) {
    entries.assign(static_cast<std::size_t>(ImageCount), kIndexAbsent);
    header.ImageCount = ImageCount;
  }
  if (AnyPresent(entries, StartIndex, EndIndex)) return false;

  if (rebuild) {
    // A new library, or one cut back to its header: header first, data after it.
    file = std::make_unique<TFileStream>(path, TFileMode::Create);
    WriteDataHeader(*file, header);
  }
  AppendImages(*file, blocks, entries, StartIndex);
  if (rebuild || moveIndex) {
    header.IndexOffSet = static_cast<std::int32_t>(file->Size());
    if (ImageCount > 0) WriteEntries(*file, header.IndexOffSet, entries, 0, ImageCount - 1);
    WriteDataHeader(*file, header);
  } else {
    WriteEntries(*file, header.IndexOffSet, entries, StartIndex, EndIndex);
  }
  file->Flush();
  return true;
}

}  // namespace

bool MergePartFile(const std::filesystem::path& LibraryPath, std::int32_t StartIndex, std::int32_t EndIndex,
                   TStream* HeaderData, TStream& PartData, TWZLDATAFormat Format, std::int32_t ImageCount) {
  if (Format != wWZL && Format != wDATA) throw EMergeError("unknown library format: " + PathToUtf8(LibraryPath));
  if (StartIndex < 0 || EndIndex < StartIndex || EndIndex >= ImageCount) {
    throw EMergeError("part range " + std::to_string(StartIndex) + ".." + std::to_string(EndIndex) +
                      " outside the library");
  }
  std::vector<std::uint8_t> holder;
  const Blocks blocks = ScanPart(PartBytes(PartData, holder), EndIndex - StartIndex + 1);
  if (Format == wWZL) return MergeWzl(LibraryPath, StartIndex, EndIndex, blocks, ImageCount);
  return MergeData(LibraryPath, StartIndex, EndIndex, HeaderData, blocks, ImageCount);
}

}  // namespace brevlin
