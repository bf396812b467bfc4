// The library reader classes of namespace WIL. TWMImages is the base every kind of
// library shares (file name and registration, index entries, the decoded images);
// TWMPackageImages reads DATA libraries: encoded header, plain or enciphered records,
// PNG or zlib-packed raw pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "imagelib/formats.h"
#include "imagelib/image_lib_manager.h"
#include "imagelib/rgba_image.h"
#include "imagelib/stream.h"

namespace brevlin::WIL {

class EWilError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One decoded image: drawing offsets and the pixels.
struct TDXImage {
  std::int16_t nPx = 0;
  std::int16_t nPy = 0;
  std::unique_ptr<TRgbaImage> Surface;
  std::uint32_t dwLatestTime = 0;
};

class TWMImages {
 public:
  TWMImages();
  virtual ~TWMImages();
  TWMImages(const TWMImages&) = delete;
  TWMImages& operator=(const TWMImages&) = delete;

  // Decodes the image whose record stands at Position into Image (the base does nothing).
  virtual void DecodeImage(std::int64_t Position, TDXImage& Image);
  virtual void ReadImageSize(std::int64_t Position, int& Width, int& Height);
  virtual void ReadImageSizeAndOffset(std::int64_t Position, int& Width, int& Height, int& OffsetX, int& OffsetY);
  virtual void Initialize();
  virtual void Finalize();
  virtual void ReLoad();
  // Bytes of image Index's block (record and data); 0 for no image.
  virtual std::int64_t GetImgDataSize(std::int32_t Index);
  virtual void Extract(std::int32_t Index, int& Width, int& Height, std::int32_t& DataLen,
                       std::vector<std::uint8_t>& Data);

  const std::string& FileName() const { return FFileName; }
  // Collapses doubled separators and registers the library with the image library
  // manager (DATA libraries under their upper-cased path without extension, others
  // under their upper-cased full path).
  void SetFileName(std::string_view Name);
  std::int32_t ImageCount() const { return FImageCount; }
  bool Empty() const { return FImageCount < 1; }
  bool Initialized() const { return FInitialize; }
  // Index entry of image index; 0 outside 0 .. ImageCount-1 or beyond the index read.
  std::int32_t GetIndex(std::int32_t index) const;
  // The decoded image Index, decoding it on first use; null for no image.
  TDXImage* GetImage(std::int32_t Index);
  TStream* FileStream() { return m_FileStream.get(); }

  std::uint32_t ReadTime() const { return FReadTime; }
  bool VT = false;
  std::uint16_t Appr = 0;
  bool MiniCreate = false;  // the library is filled by the micro-client
  bool Important = false;   // its downloads are urgent
  TImageFilePartInfoLite* PartInfo() const { return m_PartInfo; }

  // The process-wide count of bytes held by libraries (ImageLibState::MemSize).
  static void AddMemSize(std::int64_t Size);
  static void DecMemSize(std::int64_t Size);
  static std::int64_t MemSize();

 protected:
  // Whether a library may be initialised while its file does not exist yet.
  virtual bool MayBeMissing() const { return false; }
  // Opens the file read-only; reports and yields false when it cannot.
  bool OpenFile();
  void CloseFile() { m_FileStream.reset(); }
  // Reads Count index entries from Offset (missing ones read as 0 through GetIndex).
  void ReadIndex(std::int64_t Offset, std::int32_t Count);

  std::string FFileName;
  std::int32_t FImageCount = -1;
  std::uint32_t m_dwMemChecktTick = 0;
  std::uint32_t FReadTime = 0;
  bool FHasData = false;
  bool FInitialize = false;
  std::unordered_map<std::int32_t, std::unique_ptr<TDXImage>> m_ImgArr;  // decoded images only
  std::vector<std::int32_t> m_IndexList;
  std::unique_ptr<TFileStream> m_FileStream;
  TImageFilePartInfoLite* m_PartInfo = nullptr;
};

// The DATA library reader.
class TWMPackageImages : public TWMImages {
 public:
  // Enciphered image records are deciphered with the built-in image record key, or with
  // RecordKey when one is given.
  TWMPackageImages();
  explicit TWMPackageImages(std::string RecordKey);

  void DecodeImage(std::int64_t Position, TDXImage& Image) override;
  void ReadImageSize(std::int64_t Position, int& Width, int& Height) override;
  void ReadImageSizeAndOffset(std::int64_t Position, int& Width, int& Height, int& OffsetX, int& OffsetY) override;
  void Initialize() override;
  void ReLoad() override;
  std::int64_t GetImgDataSize(std::int32_t Index) override;

  // Writes a new empty library: the encoded header of zero images, index right after it.
  static void CreateNewFile(const std::filesystem::path& FileName, int BitCount);
  // The header codec: 96 encoded characters at position 0 <-> the 72-byte header.
  static TPackDataHeader ReadFileHeader(TStream& AStream);
  static void WriteHeader(TStream& AStream, const TPackDataHeader& AHeader);

  bool IsEncrypt() const { return FDataHeader.XVersion == 1; }
  const TPackDataHeader& DataHeader() const { return FDataHeader; }
  const std::string& PassWord() const { return m_PassWord; }

 protected:
  bool MayBeMissing() const override { return true; }

 private:
  std::optional<TDataImageInfo> ReadRecord(std::int64_t Position);
  // Reads the header and checks the password; false (reported) when it does not match.
  bool ReadHeaderChecked();

  std::string FRecordKey;
  TPackDataHeader FDataHeader;
  std::string FPassWord;
  std::vector<std::int64_t> m_SortedIndexPosition;
  bool m_boSortedIndex = false;
  std::string m_PassWord;
};

}  // namespace brevlin::WIL
