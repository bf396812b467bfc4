/*
 * Base and DATA-format image libraries. TWMImages registers its name with the shared ImageLibs()
 * registry, holds an index of record positions read from the file, and caches decoded images by
 * image number. Every cached surface and index is added to the shared memory count, and Finalize
 * subtracts them again. TWMPackageImages reads a DATA header, checks its password against the
 * registry, loads the index, and decodes each record as PNG or as zlib-compressed raw pixels.
 * Until an index is read, GetIndex answers 0 and GetImage returns nullptr.
 */
#include "imagelib/wil.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "base/zlib_codec.h"
#include "crypto/keys.h"
#include "imagelib/imagelib_state.h"
#include "imagelib/library_file.h"
#include "imagelib/path_names.h"
#include "platform/clock.h"

// Private copy of the decoder, so other users of stb_image in the program do not clash.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

namespace brevlin::WIL {

namespace {

// Pixels of a PNG stream as RGBA; images without alpha come out opaque.
std::optional<TRgbaImage> DecodePng(std::span<const std::uint8_t> data) {
  int w = 0, h = 0, channels = 0;
  // Requesting 4 channels makes stb_image expand grey, grey-alpha and RGB sources to RGBA, so w *
  // h * 4 bytes follow.
  stbi_uc* px = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 4);
  if (px == nullptr) return std::nullopt;
  // The buffer is freed on return, whichever way the function leaves.
  std::unique_ptr<stbi_uc, void (*)(void*)> owner(px, stbi_image_free);
  TRgbaImage img(w, h);
  // img was sized w x h, so exactly the decoded bytes are copied.
  std::copy_n(px, img.Pixels.size(), img.Pixels.begin());
  return img;
}

// Copies the overlapping area of src into dst (a PNG whose size differs from its record).
void Blit(const TRgbaImage& src, TRgbaImage& dst) {
  // Only the shared top-left area is copied; the rest of dst stays transparent, and a larger PNG
  // is cut at dst's edges.
  const int w = std::min(src.Width, dst.Width);
  const int h = std::min(src.Height, dst.Height);
  for (int y = 0; y < h; ++y) std::copy_n(src.Pixel(0, y), static_cast<std::size_t>(w) * 4, dst.Pixel(0, y));
}

}  // namespace

void TWMImages::AddMemSize(std::int64_t Size) { ImageLibs().MemSize += Size; }
void TWMImages::DecMemSize(std::int64_t Size) { ImageLibs().MemSize -= Size; }
std::int64_t TWMImages::MemSize() { return ImageLibs().MemSize.load(); }

TWMImages::TWMImages() {
  m_dwMemChecktTick = platform::TickCount();
  FReadTime = m_dwMemChecktTick;
  ImageLibs().Libraries.LibraryCreated(this);
}

TWMImages::~TWMImages() {
  TWMImages::Finalize();
  ImageLibs().Libraries.UnregisterLibrary(this);
}

// Base placeholders give no pixels, zero sizes and zero data length; TWMPackageImages replaces
// DecodeImage, the two size readers and GetImgDataSize.
void TWMImages::DecodeImage(std::int64_t, TDXImage&) {}

void TWMImages::ReadImageSize(std::int64_t, int& Width, int& Height) { Width = Height = 0; }

void TWMImages::ReadImageSizeAndOffset(std::int64_t, int& Width, int& Height, int& OffsetX, int& OffsetY) {
  Width = Height = OffsetX = OffsetY = 0;
}

std::int64_t TWMImages::GetImgDataSize(std::int32_t) { return 0; }

void TWMImages::Extract(std::int32_t, int& Width, int& Height, std::int32_t& DataLen, std::vector<std::uint8_t>& Data) {
  Width = Height = DataLen = 0;
  Data.clear();
}

void TWMImages::SetFileName(std::string_view Name) {
  std::string name(Name);
  // Doubled separators are collapsed one character per pass, so "a//b" becomes "a/b" and a run of
  // three shrinks to one.
  for (const char* twice : {"\\\\", "//"}) {
    for (std::size_t at; (at = name.find(twice)) != std::string::npos;) name.erase(at, 1);
  }
  FFileName = name;
  const std::string upper = UpperAscii(name);
  // The registry key is the upper-case name with a ".DATA" extension dropped, so "Data\Hum.data"
  // registers as "DATA\HUM".
  const std::string key = ExtractFileExt(upper) == ".DATA" ? ChangeFileExt(upper, "") : upper;
  ImageLibs().Libraries.RegisterLibrary(key, this);
}

bool TWMImages::OpenFile() {
  try {
    m_FileStream = std::make_unique<TFileStream>(PathFromUtf8(FFileName), TFileMode::Read);
    return true;
  } catch (const EStreamError&) {
    // A failure to open is reported through the registry and returned as false rather than thrown,
    // so Initialize can fall back to a download request.
    ImageLibs().ReportError("无法访问文件 : " + FFileName + " 。该文件可能被其他程序占用 或者被禁止读取！");
    return false;
  }
}

void TWMImages::Initialize() {
  if (FFileName.empty()) throw EWilError("FileName not assigned..");
  std::error_code ec;
  // exists is given an error_code, so a failing check counts as a missing file instead of
  // throwing.
  if (!MayBeMissing() && !std::filesystem::exists(PathFromUtf8(FFileName), ec)) {
    throw EWilError("File not found:" + FFileName);
  }
  m_PartInfo = ImageLibs().Libraries.PartInfo(UpperAscii(FFileName));
  // With MiniCreate set, the registry must hold part info for the upper-case name, or Initialize
  // throws.
  if (m_PartInfo == nullptr && MiniCreate) throw EWilError("通过微端建立还没有找到微端信息描述 :" + FFileName);
}

void TWMImages::ReadIndex(std::int64_t Offset, std::int32_t Count) {
  m_IndexList = ReadIndexEntries(*m_FileStream, Offset, Count);
}

std::int32_t TWMImages::GetIndex(std::int32_t index) const {
  // Negative, out-of-range and not-yet-read indexes all give 0, which GetImage treats as no image.
  if (index < 0 || index >= FImageCount || static_cast<std::size_t>(index) >= m_IndexList.size()) return 0;
  return m_IndexList[static_cast<std::size_t>(index)];
}

TDXImage* TWMImages::GetImage(std::int32_t Index) {
  // A cached image is returned as it is, without updating its dwLatestTime.
  if (auto it = m_ImgArr.find(Index); it != m_ImgArr.end()) return it->second.get();
  const std::int32_t position = GetIndex(Index);
  if (position <= 0) return nullptr;
  auto image = std::make_unique<TDXImage>();
  DecodeImage(position, *image);
  // Records that decode to no surface, such as a zero size or data cut short, are not cached, so
  // each request reads them again.
  if (!image->Surface) return nullptr;
  image->dwLatestTime = platform::TickCount();
  // Each cached image counts its pixel bytes plus 12, the same amount Finalize subtracts.
  AddMemSize(static_cast<std::int64_t>(image->Surface->Pixels.size()) + 12);
  return m_ImgArr.emplace(Index, std::move(image)).first->second.get();
}

void TWMImages::Finalize() {
  m_IndexList.clear();
  for (auto& [index, image] : m_ImgArr) {
    if (image && image->Surface) DecMemSize(static_cast<std::int64_t>(image->Surface->Pixels.size()) + 12);
  }
  m_ImgArr.clear();
  // The index counted 4 bytes per image when read; a count of -1 is left unchanged, the value
  // TWMPackageImages::Initialize needs before it reads a file, and any other count becomes 0.
  if (FImageCount > 0) DecMemSize(4 * std::int64_t{FImageCount});
  if (FImageCount != -1) FImageCount = 0;
  FInitialize = false;
  CloseFile();
}

void TWMImages::ReLoad() {}

// ---- DATA libraries -------------------------------------------------------------

TWMPackageImages::TWMPackageImages() : FRecordKey(KeySet::Builtin().image_record) {}

TWMPackageImages::TWMPackageImages(std::string RecordKey) : FRecordKey(std::move(RecordKey)) {}

TPackDataHeader TWMPackageImages::ReadFileHeader(TStream& AStream) { return ReadDataHeader(AStream); }

void TWMPackageImages::WriteHeader(TStream& AStream, const TPackDataHeader& AHeader) {
  WriteDataHeader(AStream, AHeader);
}

void TWMPackageImages::CreateNewFile(const std::filesystem::path& FileName, int) {
  TFileStream file(FileName, TFileMode::Create);
  TPackDataHeader header;
  // The new file holds only a header whose index offset points just past it, with the header's
  // other fields at their defaults.
  header.IndexOffSet = static_cast<std::int32_t>(kDataHeaderDiskSize);
  WriteHeader(file, header);
  file.Flush();
}

bool TWMPackageImages::ReadHeaderChecked() {
  FDataHeader = ReadFileHeader(*m_FileStream);
  // m_PassWord is what the registry holds for this name and FPassWord is what the file carries;
  // the two must match only when IsEncrypt() holds.
  m_PassWord = ImageLibs().Libraries.PassWord(UpperAscii(FFileName));
  FPassWord = std::string(FDataHeader.Password.View());
  if (IsEncrypt() && FPassWord != m_PassWord) {
    // snprintf cuts an over-long message to fit the 512-byte buffer.
    char text[512];
    std::snprintf(text, sizeof text, "文件:%s ,密码:%s 不对,正确的密码是:%s", FFileName.c_str(), m_PassWord.c_str(),
                  FPassWord.c_str());
    ImageLibs().Libraries.DebugLog(text);
    return false;
  }
  return true;
}

void TWMPackageImages::Initialize() {
  TWMImages::Initialize();
  // Only a library whose FImageCount is -1 goes on to read its file; any other value returns after
  // the base checks.
  if (FImageCount != -1) return;
  if (!m_FileStream && !OpenFile()) {
    // When the file cannot be opened and MiniCreate is set, a download of the library is requested
    // from the registry.
    if (MiniCreate) ImageLibs().Libraries.AddDownloadImage(FFileName, 0, Important);
    return;
  }
  if (!ReadHeaderChecked()) return;
  // A negative count in the header is taken as zero images.
  FImageCount = std::max(std::int32_t{FDataHeader.ImageCount}, 0);
  // An index offset of 0 means the index follows the header at kDataHeaderSize.
  if (FDataHeader.IndexOffSet == 0) FDataHeader.IndexOffSet = static_cast<std::int32_t>(kDataHeaderSize);
  // This index memory is added once here; ReLoad swaps it for the new count and Finalize takes it
  // back.
  AddMemSize(4 * std::int64_t{FImageCount});
  ReadIndex(FDataHeader.IndexOffSet, FImageCount);
  m_boSortedIndex = false;
  FInitialize = true;
}

void TWMPackageImages::ReLoad() {
  if (!FInitialize) {
    Initialize();
    return;
  }
  CloseFile();
  if (!OpenFile()) return;
  // On a header or password failure the previous FImageCount and index remain, so the memory count
  // stays balanced.
  if (!ReadHeaderChecked()) return;  // the old index stays
  DecMemSize(4 * std::int64_t{FImageCount});
  FImageCount = std::max(std::int32_t{FDataHeader.ImageCount}, 0);
  AddMemSize(4 * std::int64_t{FImageCount});
  if (FDataHeader.IndexOffSet == 0) FDataHeader.IndexOffSet = static_cast<std::int32_t>(kDataHeaderSize);
  ReadIndex(FDataHeader.IndexOffSet, FImageCount);
  m_boSortedIndex = false;
}

std::optional<TDataImageInfo> TWMPackageImages::ReadRecord(std::int64_t Position) {
  if (!m_FileStream) return std::nullopt;
  return ReadDataRecord(*m_FileStream, Position, FDataHeader.XVersion, FRecordKey);
}

void TWMPackageImages::ReadImageSize(std::int64_t Position, int& Width, int& Height) {
  int x = 0, y = 0;
  ReadImageSizeAndOffset(Position, Width, Height, x, y);
}

void TWMPackageImages::ReadImageSizeAndOffset(std::int64_t Position, int& Width, int& Height, int& OffsetX,
                                              int& OffsetY) {
  Width = Height = OffsetX = OffsetY = 0;
  if (const auto info = ReadRecord(Position)) {
    Width = info->Width;
    Height = info->Height;
    OffsetX = info->OffsetX;
    OffsetY = info->OffsetY;
  }
}

void TWMPackageImages::DecodeImage(std::int64_t Position, TDXImage& Image) {
  const auto info = ReadRecord(Position);
  if (!info || info->Width == 0 || info->Height == 0) return;
  Image.nPx = info->OffsetX;
  Image.nPy = info->OffsetY;
  // Data running past the end of the file (a library cut short): no pixels at all.
  const std::int64_t dataStart = Position + DataRecordDiskSize(FDataHeader.XVersion);
  // The record header takes DataRecordDiskSize bytes for this XVersion before the pixel data; when
  // dataStart + DataLen runs past the file size, Image keeps its offsets but gets no Surface.
  if (dataStart + info->DataLen > m_FileStream->Size()) return;
  auto surface = std::make_unique<TRgbaImage>(info->Width, info->Height);
  std::vector<std::uint8_t> data(info->DataLen);
  m_FileStream->Seek(dataStart);
  m_FileStream->ReadBuffer(data.data(), data.size());
  // Format 2 holds a PNG; any other format is treated as zlib-compressed raw rows.
  if (info->ImageFormat == 2) {
    if (auto png = DecodePng(data)) Blit(*png, *surface);
  } else {
    // Rows may be padded, but never beyond four bytes per pixel plus alignment.
    const std::size_t limit = static_cast<std::size_t>(info->Height) * (std::size_t{info->Width} * 4 + 64);
    try {
      const auto raw = ZlibInflate(data, limit);
      // The row stride is the inflated size divided by Height, so padded rows are read at their
      // own length; e.g. 208 bytes over 2 rows give 104 bytes per row.
      FillFromRawPixels(*surface, raw, info->BitCount, raw.size() / info->Height);
    } catch (const ZlibError&) {
      // Damaged pixel data: the image stays transparent.
    }
  }
  Image.Surface = std::move(surface);
}

std::int64_t TWMPackageImages::GetImgDataSize(std::int32_t Index) {
  const std::int64_t p = GetIndex(Index);
  if (p <= 0 || !m_FileStream) return 0;
  const std::int64_t saved = m_FileStream->Position();
  std::int64_t size = 0;
  if (IsEncrypt()) {
    // The sorted list is built once per index load, because Initialize and ReLoad clear
    // m_boSortedIndex.
    if (!m_boSortedIndex) {
      // Block starts in ascending order, bounded by the index region so the last block
      // before the index does not swallow it.
      m_SortedIndexPosition.assign(m_IndexList.begin(), m_IndexList.end());
      m_SortedIndexPosition.push_back(FDataHeader.IndexOffSet);
      m_SortedIndexPosition.push_back(FDataHeader.IndexOffSet + 4 * static_cast<std::int64_t>(m_IndexList.size()));
      std::sort(m_SortedIndexPosition.begin(), m_SortedIndexPosition.end());
      m_boSortedIndex = true;
    }
    auto next = std::upper_bound(m_SortedIndexPosition.begin(), m_SortedIndexPosition.end(), p);
    // An enciphered record's size is the distance to the next larger block start, index start or
    // index end. With records at 100 and 400 and the index at 900, the first gets 300 and the
    // second 500. When no larger position exists, the file size bounds it.
    size = (next == m_SortedIndexPosition.end() ? m_FileStream->Size() : *next) - p;
  } else if (const auto info = ReadRecord(p)) {
    // Plain records are sized from their header: the data length plus kDataRecordSize.
    size = std::int64_t{info->DataLen} + kDataRecordSize;
  }
  // The stream position is restored to where it was before the call.
  m_FileStream->Seek(saved);
  return size;
}

}  // namespace brevlin::WIL
