// The micro-client version package ("MiniVer.dat"): which libraries (with their division
// into parts) and which files the operator's resource site delivers, and the digest of
// the package password. The download manager keeps each part's download state here.
//
// The file is one zlib stream; inflated (little-endian):
//   libraries: count N, then N x { u32 block length B, u32 name length L, name (UTF-8),
//              part-information block (B bytes) }
//   files:     count M, then M x { u32 checksum length C, u32 name length L, name, checksum }
//   password:  u16 length P, then P bytes: the MD5 digest (32 lower-case hex digits) of the
//              password as a text enciphered for DecryptText.
// Part-information block: u32 mark (FFCCBBEE WZL, FFBBCCDD DATA), 32-byte checksum text,
//   u32 image count, u32 part count, [DATA: 96-byte encoded library header], one u32 last
//   image index per part.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "imagelib/formats.h"
#include "imagelib/stream.h"
#include "mini/res_name.h"

namespace brevlin {

enum TPartState : std::uint8_t { psEmpty, psDowing, PsMerge, PsOk, psError };
enum TSoundFormat { sfNone, sfWav, sfMp3, sfOgg };

struct TPartStartEnd {
  std::int32_t StartIndex = 0;
  std::int32_t EndIndex = 0;
};

inline constexpr std::uint32_t kWzlPartInfoMark = 0xFFCCBBEE;
inline constexpr std::uint32_t kDataPartInfoMark = 0xFFBBCCDD;
inline constexpr std::size_t kPartInfoMd5Size = 32;
// The most images a library in a package may declare: a merge builds an index of this
// many entries, so a package must not be able to ask for gigabytes.
inline constexpr std::int32_t kMaxLibraryImages = 1 << 24;

// The most a version package may inflate to: it comes from the network.
inline constexpr std::size_t kMaxPackageSize = std::size_t{256} << 20;

// A malformed version package (or part-information block).
class EPackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TImageFilePartInfo {
 public:
  TImageFilePartInfo() = default;
  TImageFilePartInfo(const TImageFilePartInfo&) = delete;
  TImageFilePartInfo& operator=(const TImageFilePartInfo&) = delete;

  // Parses a part-information block from position 0. An unknown mark leaves the object
  // empty (wNone). Throws EPackageError when the counts do not fit the block, or part
  // ends run backwards or beyond the image count; the object is then unchanged.
  void LoadFromStream(TStream& Stream);

  // Part of image Index, or -1 outside the images (or beyond the last part).
  std::int32_t GetIndexPart(std::int32_t Index) const;
  bool GetPartIndex(std::int32_t Part, std::int32_t& StartIndex, std::int32_t& EndIndex) const;
  // psError for a part outside the library.
  TPartState GetPartState(std::int32_t index) const;
  void SetPartStat(std::int32_t index, TPartState value);
  // Tick of the latest download request; outside the parts the getter answers the
  // current tick count and the setter does nothing.
  std::uint32_t GetPartRequestTime(std::int32_t PartIndex) const;
  void SetPartRequestTime(std::int32_t PartIndex, std::uint32_t Time);
  // Writes the 96 encoded header bytes of a DATA library at position 0.
  void writeDataHeader(TStream& Stream) const;

  std::int32_t PartCount() const { return FPartCount; }
  std::int32_t ImageCount() const { return FImageCount; }
  const std::string& MD5() const { return FMD5; }
  TWZLDATAFormat Format() const { return FFormat; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string Name) { FFileName = std::move(Name); }
  const std::vector<TPartStartEnd>& Parts() const { return FPartStartEnd; }
  const std::array<std::uint8_t, 96>& DataHeader() const { return FDataHeader; }

 private:
  std::vector<TPartStartEnd> FPartStartEnd;
  std::int32_t FPartCount = 0;
  std::unique_ptr<std::atomic<TPartState>[]> FPartDownState;
  std::unique_ptr<std::atomic<std::uint32_t>[]> FPartRequestTime;
  std::int32_t FImageCount = 0;
  std::string FMD5;
  TWZLDATAFormat FFormat = wNone;
  std::array<std::uint8_t, 96> FDataHeader{};
  std::string FFileName;
};

class TMiniResFilePackage {
 public:
  TMiniResFilePackage() = default;
  TMiniResFilePackage(const TMiniResFilePackage&) = delete;
  TMiniResFilePackage& operator=(const TMiniResFilePackage&) = delete;

  // Does nothing when the file does not exist; otherwise loads it (errors as below).
  void LoadPackageFromFile(const std::filesystem::path& FileName, std::string_view Password);
  // Loads the whole stream. Throws ZlibError on data that are not zlib or inflate beyond
  // kMaxPackageSize, EPackageError on a malformed package or a library name listed again
  // among the files; the package then keeps what it had. A wrong password empties the
  // package and leaves it not Inited.
  void LoadPackageFromStream(TStream& Stream, std::string_view Password);

  void EachImage(const std::function<void(const std::string& FileName, TImageFilePartInfo& PartInfo)>& Proc);
  // Look-ups by a name's key, so letter case and separators do not matter. A library is
  // found under any extension (its key stem); a sound under its name with the extension
  // ".WAV", ".MP3" or ".OGG", in that order, whatever extension it was asked for with.
  bool IncludeFile(const TResName& FileName) const;
  TSoundFormat IncludeSoundFile(const TResName& SoudFileName) const;
  bool TryGetImagePartInfo(const TResName& FileName, TImageFilePartInfo*& PartInfo) const;

  bool Inited() const { return FInited; }
  bool CheckPassword() const { return FCheckPassword; }
  void SetCheckPassword(bool Value) { FCheckPassword = Value; }
  const std::string& PassWordMD5() const { return FPassWordMD5; }
  const std::map<std::string, std::string>& FileMD5() const { return FFileMD5; }
  // The key that deciphers the password digest; the built-in text key unless set (the
  // operator tools may be given another keys file).
  void SetTextKey(std::string Key) { FTextKey = std::move(Key); }

 private:
  std::map<std::string, std::unique_ptr<TImageFilePartInfo>, std::less<>> FImagePartHash;  // by key stem
  std::map<std::string, std::string> FFileMD5;
  std::string FPassWordMD5;
  bool FInited = false;
  bool FCheckPassword = true;
  std::optional<std::string> FTextKey;
};

}  // namespace brevlin
