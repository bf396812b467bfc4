/*
 * Converts the launcher configuration between TEmbeddedConfig and a fixed 1,392-byte record, and
 * reads that record from the enciphered trailer at the end of a file. Each text is stored at a
 * fixed offset as a length byte followed by code page 936 bytes; the flag takes one byte and the
 * two skin values take four little-endian bytes each. Packing and unpacking check every field and
 * throw TrailerError naming it. ReadTrailerOfFile takes the last kTrailerSize bytes, removes both
 * cipher layers, unpacks the record and checks the skin against the bytes in front.
 * ReadEmbeddedConfigFrom turns any failure into a log line, a terminate request and an empty
 * config.
 */
#include "app/embedded_config.h"

#include <cstring>
#include <fstream>
#include <optional>

#include "app/process_state.h"
#include "log/logger.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "stored/app_texts.h"

namespace brevlin {
namespace {

// Offsets and widths of the record; a short string is a length byte and its room.
struct Field {
  // The record offset of the field's length byte; the text follows directly after it.
  std::size_t offset;
  // The length byte plus the text room, so a field holds at most width - 1 bytes of text; for a
  // width of 256 that is 255, the largest length a byte can hold.
  std::size_t width;
  const char* name;
};
// The title is 1 + 100 bytes; the texts and the flag fill bytes 0 to 1381, and each field starts
// where the previous one ends.
constexpr Field kTitle{0, 101, "ConfigTitle"};
constexpr Field kServerList{101, 256, "ServerListURL"};
constexpr Field kServerList1{357, 256, "ServerListURL1"};
constexpr Field kServerList2{613, 256, "ServerListURL2"};
constexpr std::size_t kUseShieldOffset = 869;
constexpr Field kShieldInfo{870, 256, "ShieldInfoURL"};
constexpr Field kShieldInfo1{1126, 256, "ShieldInfoURL1"};
// Bytes 1382 and 1383 are left zero by PackEmbeddedConfig and never read back; SkinOffset then
// fills 1388 to 1391, ending exactly at kEmbeddedConfigSize.
constexpr std::size_t kSkinSizeOffset = 1384;
constexpr std::size_t kSkinOffsetOffset = 1388;

void PutShortString(EmbeddedConfigRecord& rec, const Field& f, const std::string& utf8) {
  // Conversion must be exact, so text with no code page 936 form is rejected rather than replaced.
  std::optional<std::string> converted = platform::Utf8ToAnsiExact(utf8);
  if (!converted) throw TrailerError(std::string(f.name) + " holds text that code page 936 cannot hold");
  const std::string& ansi = *converted;
  // The limit is checked on the converted bytes, not on the UTF-8 length, because one character
  // can take a different number of bytes in each encoding.
  if (ansi.size() > f.width - 1) {
    throw TrailerError(std::string(f.name) + " is " + std::to_string(ansi.size()) + " bytes long; its field holds " +
                       std::to_string(f.width - 1));
  }
  rec[f.offset] = static_cast<std::uint8_t>(ansi.size());
  std::memcpy(rec.data() + f.offset + 1, ansi.data(), ansi.size());
}

// A builder writes a length within the room and code page 936 text; anything else is a
// trailer under other keys or a damaged one.
std::string GetShortString(std::span<const std::uint8_t, kEmbeddedConfigSize> rec, const Field& f) {
  std::size_t n = rec[f.offset];
  // Only the title can fail this check (a length above 100); for the 256-wide fields any byte
  // value is at most 255.
  if (n > f.width - 1) {
    throw TrailerError(std::string(f.name) + " has length " + std::to_string(n) + "; its field holds " +
                       std::to_string(f.width - 1));
  }
  std::optional<std::string> utf8 =
      platform::AnsiToUtf8Exact(std::string_view(reinterpret_cast<const char*>(rec.data() + f.offset + 1), n));
  if (!utf8) throw TrailerError(std::string(f.name) + " is not code page 936 text");
  return std::move(*utf8);
}

void CheckNotNegative(const char* name, std::int32_t value) {
  if (value < 0) throw TrailerError(std::string(name) + " is negative (" + std::to_string(value) + ")");
}

void PutInt32(EmbeddedConfigRecord& rec, std::size_t offset, std::int32_t v) {
  // The value is reinterpreted as unsigned so the shifts are defined; callers reject negatives
  // first. For example, 0x12345678 is written as 78 56 34 12.
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) rec[offset + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt32(std::span<const std::uint8_t, kEmbeddedConfigSize> rec, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(rec[offset + i]) << (8 * i);
  // A stored value with its high bit set comes back negative, which UnpackEmbeddedConfig then
  // rejects.
  return static_cast<std::int32_t>(u);
}

}  // namespace

EmbeddedConfigRecord PackEmbeddedConfig(const TEmbeddedConfig& c) {
  // Zero-initialised, so unused text bytes and the gap before SkinSize stay 0.
  EmbeddedConfigRecord rec{};
  PutShortString(rec, kTitle, c.ConfigTitle);
  PutShortString(rec, kServerList, c.ServerListURL);
  PutShortString(rec, kServerList1, c.ServerListURL1);
  PutShortString(rec, kServerList2, c.ServerListURL2);
  rec[kUseShieldOffset] = c.UseShield ? 1 : 0;
  PutShortString(rec, kShieldInfo, c.ShieldInfoURL);
  PutShortString(rec, kShieldInfo1, c.ShieldInfoURL1);
  // Both skin values are checked before either is written; a throw leaves no record to return.
  CheckNotNegative("SkinSize", c.SkinSize);
  CheckNotNegative("SkinOffset", c.SkinOffset);
  PutInt32(rec, kSkinSizeOffset, c.SkinSize);
  PutInt32(rec, kSkinOffsetOffset, c.SkinOffset);
  return rec;
}

TEmbeddedConfig UnpackEmbeddedConfig(std::span<const std::uint8_t, kEmbeddedConfigSize> rec) {
  TEmbeddedConfig c;
  c.ConfigTitle = GetShortString(rec, kTitle);
  c.ServerListURL = GetShortString(rec, kServerList);
  c.ServerListURL1 = GetShortString(rec, kServerList1);
  c.ServerListURL2 = GetShortString(rec, kServerList2);
  // Any byte other than 0 or 1 marks a record no builder wrote, such as one deciphered under other
  // keys.
  if (rec[kUseShieldOffset] > 1) {
    throw TrailerError("UseShield is " + std::to_string(rec[kUseShieldOffset]) + ", not 0 or 1");
  }
  c.UseShield = rec[kUseShieldOffset] == 1;
  c.ShieldInfoURL = GetShortString(rec, kShieldInfo);
  c.ShieldInfoURL1 = GetShortString(rec, kShieldInfo1);
  c.SkinSize = GetInt32(rec, kSkinSizeOffset);
  c.SkinOffset = GetInt32(rec, kSkinOffsetOffset);
  CheckNotNegative("SkinSize", c.SkinSize);
  CheckNotNegative("SkinOffset", c.SkinOffset);
  return c;
}

void CheckSkinPlacement(const TEmbeddedConfig& config, std::uint64_t bytes_before_trailer) {
  CheckNotNegative("SkinSize", config.SkinSize);
  CheckNotNegative("SkinOffset", config.SkinOffset);
  // The sum is done in 64 bits, so two values near the int32 maximum cannot overflow. For example,
  // SkinOffset 1,000 and SkinSize 500 give 1,500; with 1,400 bytes before the trailer this throws,
  // whereas 1,500 bytes would pass, since the skin may end right at the trailer.
  const auto end = static_cast<std::uint64_t>(config.SkinOffset) + static_cast<std::uint64_t>(config.SkinSize);
  if (end > bytes_before_trailer) {
    throw TrailerError("the skin (SkinOffset " + std::to_string(config.SkinOffset) + ", SkinSize " +
                       std::to_string(config.SkinSize) + ") reaches beyond the " +
                       std::to_string(bytes_before_trailer) + " bytes in front of the trailer");
  }
}

Bytes SealTrailer(const TEmbeddedConfig& config, const KeySet& keys) {
  EmbeddedConfigRecord rec = PackEmbeddedConfig(config);
  // Key B is applied first and key A around it; OpenTrailer removes them in the opposite order.
  return EncryptStream(EncryptStream(rec, keys.trailer_b), keys.trailer_a);
}

TEmbeddedConfig OpenTrailer(std::span<const std::uint8_t> trailer, const KeySet& keys) {
  Bytes plain = DecryptStream(DecryptStream(trailer, keys.trailer_a), keys.trailer_b);
  // Only the first kEmbeddedConfigSize bytes of the plain text are used; any further bytes are
  // ignored.
  if (plain.size() < kEmbeddedConfigSize) throw TrailerError("the configuration trailer is too short");
  return UnpackEmbeddedConfig(std::span<const std::uint8_t, kEmbeddedConfigSize>(plain.data(), kEmbeddedConfigSize));
}

TEmbeddedConfig ReadTrailerOfFile(const std::filesystem::path& file, const KeySet& keys) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TrailerError("cannot open " + file.string());
  in.seekg(0, std::ios::end);
  // The read position at the end is the file size; size - kTrailerSize is both where the trailer
  // starts and the number of bytes the skin must fit in.
  auto size = static_cast<std::uint64_t>(in.tellg());
  if (size < kTrailerSize) throw TrailerError("the file is shorter than a configuration trailer");
  Bytes trailer(kTrailerSize);
  in.seekg(static_cast<std::streamoff>(size - kTrailerSize));
  if (!in.read(reinterpret_cast<char*>(trailer.data()), kTrailerSize)) {
    throw TrailerError("cannot read the configuration trailer");
  }
  TEmbeddedConfig config = OpenTrailer(trailer, keys);
  CheckSkinPlacement(config, size - kTrailerSize);
  return config;
}

bool ReadEmbeddedConfigFrom(const std::filesystem::path& file, TEmbeddedConfig& Config) {
  try {
    Config = ReadTrailerOfFile(file, KeySet::Builtin());
    return true;
  } catch (const std::exception& e) {
    // On failure the caller always gets a default config, never a partly filled one.
    Config = TEmbeddedConfig{};
    try {
      TLogger::AddLog(DecryptText(stored::app::kTrailerReadFailed) + e.what());
    } catch (const std::exception&) {
      // Logging never fails towards its caller, not even while deciphering its prefix.
    }
    // The failure is reported to the application through this flag; the return value only tells
    // this caller.
    Process().App.TerminateRequested = true;
    return false;
  }
}

void ReadEmbeddedConfig(TEmbeddedConfig& Config) {
  std::filesystem::path exe;
  try {
    exe = platform::ExecutablePath();
  } catch (const std::exception&) {
    // An empty path fails to open below and takes the common failure path.
  }
  ReadEmbeddedConfigFrom(exe, Config);
}

}  // namespace brevlin
