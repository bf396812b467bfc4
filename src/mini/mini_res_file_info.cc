/*
 * Parses the version package: a zlib-compressed list of image libraries, each with its
 * part-information block, then plain files with their checksums, then an encrypted password
 * digest. TByteReader walks the bytes little-endian and throws EPackageError on any overrun.
 * TImageFilePartInfo turns one block into consecutive image-index ranges (parts) with atomic
 * per-part download states and request times. TMiniResFilePackage keeps those by name key and
 * answers which files, sounds and libraries the package lists.
 */
#include "mini/mini_res_file_info.h"

#include <algorithm>
#include <cstring>

#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "crypto/keys.h"
#include "crypto/md5.h"
#include "imagelib/path_names.h"
#include "platform/clock.h"

namespace brevlin {

namespace {

// Reads little-endian values from a byte range, refusing to step past its end.
class TByteReader {
 public:
  explicit TByteReader(std::span<const std::uint8_t> data) : FData(data) {}
  std::size_t Remaining() const { return FData.size() - FPos; }
  std::span<const std::uint8_t> Take(std::size_t n, const char* what) {
    // Comparing n with Remaining, not FPos + n with the size, keeps a huge length read from the
    // data from wrapping around.
    if (n > Remaining()) throw EPackageError(std::string("version package: ") + what + " runs past the end");
    auto out = FData.subspan(FPos, n);
    FPos += n;
    return out;
  }
  std::uint32_t U32(const char* what) {
    auto b = Take(4, what);
    // The top byte is widened before shifting by 24 so it does not shift into a promoted int's
    // sign bit. Bytes 01 02 03 04 give 0x04030201.
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
  }
  std::uint16_t U16(const char* what) {
    auto b = Take(2, what);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::string Text(std::size_t n, const char* what) {
    auto b = Take(n, what);
    return std::string(b.begin(), b.end());
  }

 private:
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
};

}  // namespace

// ---- TImageFilePartInfo ----------------------------------------------------------

void TImageFilePartInfo::LoadFromStream(TStream& Stream) {
  Stream.Seek(0);
  // A negative size from the stream is read as an empty block.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::max<std::int64_t>(Stream.Size(), 0)));
  Stream.ReadBuffer(block.data(), block.size());
  TByteReader in(block);
  // A block shorter than four bytes gets mark 0 instead of throwing.
  const std::uint32_t mark = in.Remaining() >= 4 ? in.U32("mark") : 0;
  if (mark != kWzlPartInfoMark && mark != kDataPartInfoMark) {
    // Unknown kind: no images, no parts.
    FPartStartEnd.clear();
    FPartCount = 0;
    FPartDownState.reset();
    FPartRequestTime.reset();
    FImageCount = 0;
    FMD5.clear();
    FFormat = wNone;
    FDataHeader.fill(0);
    return;
  }
  std::string md5 = in.Text(kPartInfoMd5Size, "checksum");
  const auto images = static_cast<std::int32_t>(in.U32("image count"));
  const auto parts = static_cast<std::int32_t>(in.U32("part count"));
  std::array<std::uint8_t, 96> header{};
  // Only the data format carries the 96-byte header; for the other format it stays zeroed.
  if (mark == kDataPartInfoMark) {
    auto h = in.Take(header.size(), "library header");
    std::copy(h.begin(), h.end(), header.begin());
  }
  // The counts are checked only after every fixed field is read, so a short block fails in Take
  // first.
  if (images < 0 || images > kMaxLibraryImages) {
    throw EPackageError("version package: image count " + std::to_string(images) + " out of range");
  }
  // Each part end takes four bytes, so a count above Remaining()/4 cannot be present. This check
  // stops a huge count from allocating before reading fails.
  if (parts < 0 || parts > images || static_cast<std::size_t>(parts) > in.Remaining() / 4) {
    throw EPackageError("version package: part count " + std::to_string(parts) + " does not fit the data");
  }
  std::vector<TPartStartEnd> ranges(static_cast<std::size_t>(parts));
  // Parts run contiguously from image 0. With 12 images, ends 4 and 9 give parts [0,4] and [5,9],
  // and images 10 and 11 belong to no part. A repeated end such as 4, 4 throws because the second
  // end is below start 5.
  std::int32_t start = 0;
  for (auto& r : ranges) {
    const auto end = static_cast<std::int32_t>(in.U32("part end"));
    if (end < start || end >= images) {
      throw EPackageError("version package: part end " + std::to_string(end) + " runs backwards or past the images");
    }
    r = {start, end};
    start = end + 1;
  }
  // Fields are replaced only after all checks pass, so a block that throws leaves the previous
  // contents.
  FPartStartEnd = std::move(ranges);
  FPartCount = parts;
  // The state and time arrays are replaced, not resized, so part indexes are valid only below the
  // new FPartCount.
  FPartDownState = std::make_unique<std::atomic<TPartState>[]>(static_cast<std::size_t>(parts));
  FPartRequestTime = std::make_unique<std::atomic<std::uint32_t>[]>(static_cast<std::size_t>(parts));
  for (std::int32_t p = 0; p < parts; ++p) {
    FPartDownState[p].store(psEmpty);
    FPartRequestTime[p].store(0);
  }
  FImageCount = images;
  FMD5 = std::move(md5);
  FFormat = mark == kDataPartInfoMark ? wDATA : wWZL;
  FDataHeader = header;
}

std::int32_t TImageFilePartInfo::GetIndexPart(std::int32_t Index) const {
  if (Index < 0 || Index >= FImageCount) return -1;
  // Parts are consecutive runs: the first part whose end is not below Index holds it.
  auto it = std::lower_bound(FPartStartEnd.begin(), FPartStartEnd.end(), Index,
                             [](const TPartStartEnd& r, std::int32_t i) { return r.EndIndex < i; });
  if (it == FPartStartEnd.end()) return -1;
  return static_cast<std::int32_t>(it - FPartStartEnd.begin());
}

bool TImageFilePartInfo::GetPartIndex(std::int32_t Part, std::int32_t& StartIndex, std::int32_t& EndIndex) const {
  if (Part < 0 || Part >= FPartCount) return false;
  StartIndex = FPartStartEnd[static_cast<std::size_t>(Part)].StartIndex;
  EndIndex = FPartStartEnd[static_cast<std::size_t>(Part)].EndIndex;
  return true;
}

TPartState TImageFilePartInfo::GetPartState(std::int32_t index) const {
  // An out-of-range part reads as psError, not as an unloaded part.
  if (index < 0 || index >= FPartCount) return psError;
  return FPartDownState[index].load();
}

void TImageFilePartInfo::SetPartStat(std::int32_t index, TPartState value) {
  if (index >= 0 && index < FPartCount) FPartDownState[index].store(value);
}

std::uint32_t TImageFilePartInfo::GetPartRequestTime(std::int32_t PartIndex) const {
  // An out-of-range part reports the current tick, so its age comes out as zero.
  if (PartIndex < 0 || PartIndex >= FPartCount) return platform::TickCount();
  return FPartRequestTime[PartIndex].load();
}

void TImageFilePartInfo::SetPartRequestTime(std::int32_t PartIndex, std::uint32_t Time) {
  if (PartIndex >= 0 && PartIndex < FPartCount) FPartRequestTime[PartIndex].store(Time);
}

void TImageFilePartInfo::writeDataHeader(TStream& Stream) const {
  // Overwrites the first 96 bytes of the stream with the stored header.
  Stream.Seek(0);
  Stream.Write(FDataHeader.data(), FDataHeader.size());
}

// ---- TMiniResFilePackage ---------------------------------------------------------

void TMiniResFilePackage::LoadPackageFromFile(const std::filesystem::path& FileName, std::string_view Password) {
  std::error_code ec;
  // A missing file, or an error checking for it, returns with the package left unchanged.
  if (!std::filesystem::exists(FileName, ec)) return;
  TMemoryStream data(ReadWholeFile(FileName));
  LoadPackageFromStream(data, Password);
}

void TMiniResFilePackage::LoadPackageFromStream(TStream& Stream, std::string_view Password) {
  Stream.Seek(0);
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(Stream.Size()));
  Stream.ReadBuffer(packed.data(), packed.size());
  // kMaxPackageSize is passed to the inflate call as its output limit.
  const std::vector<std::uint8_t> data = ZlibInflate(packed, kMaxPackageSize);
  TByteReader in(data);

  // Everything is read into fresh tables first, so a failing load changes nothing.
  std::map<std::string, std::unique_ptr<TImageFilePartInfo>, std::less<>> libs;
  std::map<std::string, std::string> files;
  const std::uint32_t libCount = in.U32("library count");
  // Each library entry needs at least its two 4-byte lengths, so more than Remaining()/8 entries
  // cannot fit. This bounds the loop before any entry is read.
  if (libCount > in.Remaining() / 8) throw EPackageError("version package: library count does not fit the data");
  for (std::uint32_t i = 0; i < libCount; ++i) {
    const std::uint32_t blockLen = in.U32("library entry");
    const std::uint32_t nameLen = in.U32("library entry");
    const TResName name(in.Text(nameLen, "library name"));
    auto block = in.Take(blockLen, "part information");
    TMemoryStream blockStream(std::vector<std::uint8_t>(block.begin(), block.end()));
    auto info = std::make_unique<TImageFilePartInfo>();
    info->LoadFromStream(blockStream);
    info->SetFileName(NormalizeSeparators(name.Text()));
    // Entries with the same KeyStem overwrite each other, so only the last one is kept.
    libs[std::string(name.KeyStem())] = std::move(info);
  }
  const std::uint32_t fileCount = in.U32("file count");
  if (fileCount > in.Remaining() / 8) throw EPackageError("version package: file count does not fit the data");
  for (std::uint32_t i = 0; i < fileCount; ++i) {
    const std::uint32_t sumLen = in.U32("file entry");
    const std::uint32_t nameLen = in.U32("file entry");
    const TResName name(in.Text(nameLen, "file name"));
    // Checksums are keyed by Key, and a repeated name keeps the last checksum.
    files[name.Key()] = in.Text(sumLen, "file checksum");
  }
  const std::uint16_t pwLen = in.U16("password");
  const std::string pwText = in.Text(pwLen, "password");
  // When a text key is set, the password field is decrypted with it; otherwise DecryptText is
  // used.
  std::string digest = FTextKey ? DecryptString(pwText, *FTextKey) : DecryptText(pwText);

  for (const auto& [key, info] : libs) {
    // Each library's file name and MD5 join the file table. A library file name that already
    // matches a key there fails the whole load.
    if (!files.emplace(info->FileName(), info->MD5()).second) {
      throw EPackageError("Duplicates not allowed: " + info->FileName());
    }
  }

  // On a password mismatch, both tables are emptied and the package is marked uninitialised, but
  // the digest just read is still stored.
  if (FCheckPassword && Md5Hex(AsBytes(Password)) != digest) {
    FImagePartHash.clear();
    FFileMD5.clear();
    FPassWordMD5 = digest;
    FInited = false;
    return;
  }
  // Entries are merged into the existing tables, so names from an earlier load that this package
  // lacks remain.
  for (auto& [key, info] : libs) FImagePartHash[key] = std::move(info);
  for (auto& [name, sum] : files) FFileMD5[name] = std::move(sum);
  FPassWordMD5 = std::move(digest);
  FInited = true;
}

void TMiniResFilePackage::EachImage(
    const std::function<void(const std::string& FileName, TImageFilePartInfo& PartInfo)>& Proc) {
  for (auto& [key, info] : FImagePartHash) Proc(info->FileName(), *info);
}

bool TMiniResFilePackage::IncludeFile(const TResName& FileName) const { return FFileMD5.contains(FileName.Key()); }

TSoundFormat TMiniResFilePackage::IncludeSoundFile(const TResName& SoudFileName) const {
  std::string name(SoudFileName.KeyStem());
  const std::size_t stem = name.size();
  // The stem is tried with .WAV, then .MP3, then .OGG; the first listed match decides. A stem
  // listed as both .MP3 and .OGG gives sfMp3.
  for (const auto& [ext, format] : {std::pair(".WAV", sfWav), std::pair(".MP3", sfMp3), std::pair(".OGG", sfOgg)}) {
    name.replace(stem, std::string::npos, ext);
    if (FFileMD5.contains(name)) return format;
  }
  return sfNone;
}

bool TMiniResFilePackage::TryGetImagePartInfo(const TResName& FileName, TImageFilePartInfo*& PartInfo) const {
  // Lookup uses KeyStem, the key the libraries were stored under. PartInfo is set to null when
  // nothing matches.
  auto it = FImagePartHash.find(FileName.KeyStem());
  PartInfo = it == FImagePartHash.end() ? nullptr : it->second.get();
  return PartInfo != nullptr;
}

}  // namespace brevlin
