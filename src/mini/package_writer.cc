/*
 * Builds version packages in the layout the reader expects. MakePartInfoBlock yields each
 * library's part-information block, and EncodePackageBody lays out the libraries, the files and
 * the password text. EncodePackage enciphers the password's MD5 hex with a text key and
 * zlib-compresses the body into one stream.
 */
#include "mini/package_writer.h"

#include <stdexcept>

#include "base/zlib_codec.h"
#include "crypto/cipher.h"
#include "crypto/md5.h"
#include "mini/mini_res_file_info.h"

namespace brevlin {

namespace {
void PutText(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }
}  // namespace

std::vector<std::uint8_t> MakePartInfoBlock(TWZLDATAFormat Format, std::string_view Md5, std::int32_t ImageCount,
                                            std::span<const std::int32_t> PartEnds,
                                            const std::array<std::uint8_t, 96>& DataHeader) {
  std::vector<std::uint8_t> out;
  AppendU32(out, Format == wDATA ? kDataPartInfoMark : kWzlPartInfoMark);
  // The checksum field is exactly 32 bytes: longer text is cut and shorter text is padded with
  // '0', so a 30-character text gains "00".
  std::string md5(Md5.substr(0, kPartInfoMd5Size));
  md5.resize(kPartInfoMd5Size, '0');
  PutText(out, md5);
  AppendU32(out, static_cast<std::uint32_t>(ImageCount));
  AppendU32(out, static_cast<std::uint32_t>(PartEnds.size()));
  // Only DATA blocks carry the 96-byte header. A WZL block with 3 parts is 4+32+4+4+12 = 56 bytes;
  // the same block as DATA is 152 bytes.
  if (Format == wDATA) out.insert(out.end(), DataHeader.begin(), DataHeader.end());
  for (std::int32_t e : PartEnds) AppendU32(out, static_cast<std::uint32_t>(e));
  return out;
}

std::vector<std::uint8_t> EncodePackageBody(std::span<const TPackageLibraryEntry> Libraries,
                                            std::span<const TPackageFileEntry> Files,
                                            std::string_view PasswordCipherText) {
  std::vector<std::uint8_t> out;
  AppendU32(out, static_cast<std::uint32_t>(Libraries.size()));
  for (const auto& lib : Libraries) {
    AppendU32(out, static_cast<std::uint32_t>(lib.PartInfo.size()));
    AppendU32(out, static_cast<std::uint32_t>(lib.Name.size()));
    PutText(out, lib.Name);
    out.insert(out.end(), lib.PartInfo.begin(), lib.PartInfo.end());
  }
  AppendU32(out, static_cast<std::uint32_t>(Files.size()));
  for (const auto& file : Files) {
    AppendU32(out, static_cast<std::uint32_t>(file.Md5.size()));
    AppendU32(out, static_cast<std::uint32_t>(file.Name.size()));
    PutText(out, file.Name);
    PutText(out, file.Md5);
  }
  // The length field is 16 bits, so longer text is refused; the partial output is local and is
  // discarded.
  if (PasswordCipherText.size() > 0xFFFF) throw std::invalid_argument("password text too long");
  // The low byte comes first: a 300-byte text gives 0x2C, then 0x01.
  out.push_back(static_cast<std::uint8_t>(PasswordCipherText.size()));
  out.push_back(static_cast<std::uint8_t>(PasswordCipherText.size() >> 8));
  PutText(out, PasswordCipherText);
  return out;
}

std::vector<std::uint8_t> EncodePackage(std::span<const TPackageLibraryEntry> Libraries,
                                        std::span<const TPackageFileEntry> Files, std::string_view Password,
                                        std::string_view TextKey) {
  const std::string digest = EncryptString(Md5Hex(AsBytes(Password)), TextKey);
  return ZlibCompress(EncodePackageBody(Libraries, Files, digest));
}

}  // namespace brevlin
