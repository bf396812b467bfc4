#include "archive_fixtures.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace brevlin::testing {
namespace {

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void Le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// RAR 5's variable-length integers: 7 bits per byte, low bits first, high bit "more".
void Vint(std::string& out, std::uint64_t value) {
  do {
    std::uint8_t b = value & 0x7F;
    value >>= 7;
    if (value != 0) b |= 0x80;
    out += static_cast<char>(b);
  } while (value != 0);
}

std::string MakeZip(const std::vector<Member>& members) {
  std::string out;
  std::unique_ptr<archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
  archive_write_set_format_zip(a.get());
  archive_write_open(
      a.get(), &out, nullptr,
      [](archive*, void* user, const void* data, size_t n) -> la_ssize_t {
        static_cast<std::string*>(user)->append(static_cast<const char*>(data), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const Member& m : members) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), m.name.c_str());
    archive_entry_set_perm(e.get(), 0644);
    if (m.link) {
      archive_entry_set_filetype(e.get(), AE_IFLNK);
      archive_entry_set_symlink(e.get(), m.content.c_str());
      archive_write_header(a.get(), e.get());
    } else {
      archive_entry_set_filetype(e.get(), AE_IFREG);
      archive_entry_set_size(e.get(), static_cast<la_int64_t>(m.content.size()));
      archive_write_header(a.get(), e.get());
      archive_write_data(a.get(), m.content.data(), m.content.size());
    }
  }
  archive_write_close(a.get());
  return out;
}

// RAR 4: the marker block, an archive header, per file a file header (method 0x30,
// "store") followed by the data, and the end block. Each header starts with the low
// 16 bits of the CRC-32 of the header from its type byte on.
std::string MakeRar4(const std::vector<Member>& members) {
  std::string out("Rar!\x1A\x07\x00", 7);
  auto block = [&out](std::string body) {  // body: from the type byte on
    out += std::string(2, '\0');
    const std::uint32_t crc = Crc32(body);
    out[out.size() - 2] = static_cast<char>(crc & 0xFF);
    out[out.size() - 1] = static_cast<char>((crc >> 8) & 0xFF);
    out += body;
  };
  std::string main;
  main += '\x73';
  Le(main, 0, 2);   // flags
  Le(main, 13, 2);  // header size
  Le(main, 0, 6);   // reserved
  block(main);
  for (const Member& m : members) {
    std::string name = m.name;
    for (char& c : name) c = c == '/' ? '\\' : c;
    std::string file;
    file += '\x74';
    Le(file, 0x8000, 2);  // flags: sizes follow
    Le(file, 32 + name.size(), 2);
    Le(file, m.content.size(), 4);  // packed size
    Le(file, m.content.size(), 4);  // unpacked size
    file += '\x02';                 // host: Windows, so "\" separates folders
    Le(file, Crc32(m.content), 4);
    Le(file, 0x5A8C0000, 4);  // DOS time
    file += '\x14';           // version needed: 2.0
    file += '\x30';           // method: store
    Le(file, name.size(), 2);
    Le(file, 0x20, 4);  // attributes: archive
    file += name;
    block(file);
    out += m.content;
  }
  out += std::string("\xC4\x3D\x7B\x00\x40\x07\x00", 7);
  return out;
}

// RAR 5: the signature, then headers of CRC-32 (4 bytes), size (vint) and the header
// proper (type, flags, ...): the main header, per file a file header (stored, with a
// data CRC) followed by the data, and the end-of-archive header.
std::string MakeRar5(const std::vector<Member>& members) {
  std::string out("Rar!\x1A\x07\x01\x00", 8);
  auto header = [&out](const std::string& body) {
    std::string sized;
    Vint(sized, body.size());
    sized += body;
    Le(out, Crc32(sized), 4);
    out += sized;
  };
  std::string main;
  Vint(main, 1);  // type: main archive header
  Vint(main, 0);  // header flags
  Vint(main, 0);  // archive flags
  header(main);
  for (const Member& m : members) {
    std::string file;
    Vint(file, 2);    // type: file header
    Vint(file, 0x2);  // header flags: a data area follows
    Vint(file, m.content.size());
    Vint(file, 0x4);  // file flags: data CRC-32 present
    Vint(file, m.content.size());
    Vint(file, 0x20);  // attributes
    Le(file, Crc32(m.content), 4);
    Vint(file, 0);  // compression: version 0, method 0 (store)
    Vint(file, 0);  // host: Windows
    Vint(file, m.name.size());
    file += m.name;
    header(file);
    out += m.content;
  }
  std::string end;
  Vint(end, 5);  // type: end of archive
  Vint(end, 0);
  Vint(end, 0);
  header(end);
  return out;
}

}  // namespace

std::string ArchiveKindName(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Zip:
      return "ZIP";
    case ArchiveKind::Rar4:
      return "RAR 4";
    case ArchiveKind::Rar5:
      return "RAR 5";
  }
  return "?";
}

std::string MakeArchive(ArchiveKind kind, const std::vector<Member>& members) {
  switch (kind) {
    case ArchiveKind::Zip:
      return MakeZip(members);
    case ArchiveKind::Rar4:
      return MakeRar4(members);
    case ArchiveKind::Rar5:
      return MakeRar5(members);
  }
  throw std::logic_error("archive kind");
}

}  // namespace brevlin::testing
