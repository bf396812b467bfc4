#include "update/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <functional>
#include <memory>

#include "base/relative_path.h"

namespace brevlin {
namespace {

struct ReaderDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

constexpr std::size_t kBlock = 1 << 16;

Reader Open(const std::filesystem::path& file) {
  Reader a(archive_read_new());
  if (!a) throw ArchiveError("libarchive cannot start");
  archive_read_support_format_rar(a.get());
  archive_read_support_format_rar5(a.get());
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), file.string().c_str(), kBlock) != ARCHIVE_OK) {
    throw ArchiveError(file.string() + " is no readable archive: " + archive_error_string(a.get()));
  }
  return a;
}

std::string EntryName(archive_entry* entry) {
  const char* utf8 = archive_entry_pathname_utf8(entry);
  const char* raw = archive_entry_pathname(entry);
  return utf8 != nullptr ? utf8 : raw != nullptr ? raw : "";
}

// Calls `visit` for every member in order; `visit` may read the member's data.
void ForEachMember(archive* a, const std::filesystem::path& file,
                   const std::function<void(archive_entry*, const std::string&)>& visit) {
  archive_entry* entry = nullptr;
  while (true) {
    int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) return;
    if (rc < ARCHIVE_WARN) throw ArchiveError(file.string() + ": " + archive_error_string(a));
    visit(entry, EntryName(entry));
  }
}

// A regular file to extract, a folder to skip, or a member that refuses the archive.
bool IsFileMember(archive_entry* entry, const std::string& name) {
  const auto type = archive_entry_filetype(entry);
  if (type == AE_IFDIR) return false;
  if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
    throw ArchiveError("archive member " + name + " is a link or special file");
  }
  return true;
}

}  // namespace

std::vector<std::string> ListArchiveFiles(const std::filesystem::path& archive_file) {
  Reader a = Open(archive_file);
  std::vector<std::string> names;
  ForEachMember(a.get(), archive_file, [&](archive_entry* entry, const std::string& name) {
    if (archive_entry_filetype(entry) != AE_IFDIR) names.push_back(name);
  });
  return names;
}

std::vector<std::string> ExtractArchive(const std::filesystem::path& archive_file,
                                        const std::filesystem::path& folder) {
  // First pass: every name and kind checked before anything is written.
  {
    Reader a = Open(archive_file);
    ForEachMember(a.get(), archive_file, [](archive_entry* entry, const std::string& name) {
      if (IsFileMember(entry, name)) CheckedRelativePath(name);
    });
  }
  std::filesystem::create_directories(folder);
  Reader a = Open(archive_file);
  std::vector<std::string> names;
  std::vector<char> block(kBlock);
  ForEachMember(a.get(), archive_file, [&](archive_entry* entry, const std::string& name) {
    if (!IsFileMember(entry, name)) return;
    const std::filesystem::path relative = CheckedRelativePath(name);
    if (LinkOnTheWay(folder, relative)) throw ArchiveError("archive member " + name + " would pass a link");
    const std::filesystem::path target = folder / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw ArchiveError("cannot create " + target.string());
    while (true) {
      la_ssize_t n = archive_read_data(a.get(), block.data(), block.size());
      if (n < 0) throw ArchiveError(name + ": " + archive_error_string(a.get()));
      if (n == 0) break;
      out.write(block.data(), n);
    }
    if (!out.flush()) throw ArchiveError("cannot write " + target.string());
    names.push_back(name);
  });
  return names;
}

}  // namespace brevlin
