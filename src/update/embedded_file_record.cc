#include "update/embedded_file_record.h"

#include <algorithm>
#include <optional>

#include "platform/codepage.h"

namespace brevlin {
namespace {

constexpr std::size_t kPathAt = 0;
constexpr std::size_t kFileNameAt = 201;
constexpr std::size_t kZLibAt = 402;
constexpr std::size_t kReplaceAt = 403;
constexpr std::size_t kSizeAt = 404;

void PutText(EmbeddedHeader& header, std::size_t at, std::string_view utf8, const char* field) {
  const std::optional<std::string> ansi = platform::Utf8ToAnsiExact(utf8);
  if (!ansi) throw EmbeddedBlockError(std::string(field) + " has no code page 936 form: " + std::string(utf8));
  if (ansi->size() > kEmbeddedTextRoom) {
    throw EmbeddedBlockError(std::string(field) + " is " + std::to_string(ansi->size()) +
                             " bytes in code page 936, more than 200: " + std::string(utf8));
  }
  header[at] = static_cast<std::uint8_t>(ansi->size());
  std::copy(ansi->begin(), ansi->end(), header.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

std::string GetText(std::span<const std::uint8_t, kEmbeddedHeaderSize> header, std::size_t at, const char* field) {
  const std::size_t length = header[at];
  if (length > kEmbeddedTextRoom) {
    throw EmbeddedBlockError(std::string(field) + " claims " + std::to_string(length) + " bytes, more than 200");
  }
  const auto* text = reinterpret_cast<const char*>(header.data() + at + 1);
  return platform::AnsiToUtf8(std::string_view(text, length));
}

}  // namespace

EmbeddedHeader PackEmbeddedHeader(const EmbeddedFileRecord& record) {
  EmbeddedHeader header{};
  PutText(header, kPathAt, record.Path, "Path");
  PutText(header, kFileNameAt, record.FileName, "FileName");
  header[kZLibAt] = record.ZLib ? 1 : 0;
  header[kReplaceAt] = record.Replace ? 1 : 0;
  for (int i = 0; i < 4; ++i) header[kSizeAt + i] = static_cast<std::uint8_t>(record.Size >> (8 * i));
  return header;
}

EmbeddedFileRecord UnpackEmbeddedHeader(std::span<const std::uint8_t, kEmbeddedHeaderSize> header) {
  EmbeddedFileRecord record;
  record.Path = GetText(header, kPathAt, "Path");
  record.FileName = GetText(header, kFileNameAt, "FileName");
  record.ZLib = header[kZLibAt] != 0;
  record.Replace = header[kReplaceAt] != 0;
  for (int i = 0; i < 4; ++i) record.Size |= static_cast<std::uint32_t>(header[kSizeAt + i]) << (8 * i);
  return record;
}

void CheckEmbeddedHeaderStrictly(std::span<const std::uint8_t, kEmbeddedHeaderSize> header) {
  const EmbeddedFileRecord record = UnpackEmbeddedHeader(header);
  if (header[kZLibAt] > 1) throw EmbeddedBlockError("ZLib is " + std::to_string(header[kZLibAt]) + ", not 0 or 1");
  if (header[kReplaceAt] > 1) {
    throw EmbeddedBlockError("Replace is " + std::to_string(header[kReplaceAt]) + ", not 0 or 1");
  }
  // A text that does not survive the way back was not written by a builder.
  for (const auto& [text, field] : {std::pair{&record.Path, "Path"}, std::pair{&record.FileName, "FileName"}}) {
    if (!platform::Utf8ToAnsiExact(*text)) throw EmbeddedBlockError(std::string(field) + " is not code page 936 text");
  }
}

void WalkEmbeddedBlock(std::istream& stream, std::uint64_t block_end,
                       const std::function<void(const EmbeddedFileRecord&, std::uint64_t data)>& each) {
  for (;;) {
    const std::streamoff at = stream.tellg();
    if (at < 0) throw EmbeddedBlockError("cannot tell the position in the embedded-file block");
    const auto position = static_cast<std::uint64_t>(at);
    if (position >= block_end) return;
    if (block_end - position < kEmbeddedHeaderSize) {
      throw EmbeddedBlockError("a record header at " + std::to_string(position) + " runs past the block's end");
    }
    EmbeddedHeader header{};
    if (!stream.read(reinterpret_cast<char*>(header.data()), kEmbeddedHeaderSize)) {
      throw EmbeddedBlockError("cannot read the record header at " + std::to_string(position));
    }
    const std::uint64_t data = position + kEmbeddedHeaderSize;
    const EmbeddedFileRecord record = UnpackEmbeddedHeader(header);
    if (record.Size > block_end - data) {
      throw EmbeddedBlockError("the data of \"" + record.FileName + "\" (" + std::to_string(record.Size) +
                               " bytes at " + std::to_string(data) + ") run past the block's end");
    }
    each(record, data);
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(data + record.Size));
  }
}

}  // namespace brevlin
