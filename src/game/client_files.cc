/*
 * Replaces a file whole or not at all. HoldsAlready skips the write when the target already has
 * exactly these bytes. CreateFresh opens a new, randomly named sibling for writing.
 * ReplaceFileContents writes and closes it, marks it executable if asked, then renames it over the
 * target. If any step fails, the sibling is removed and the target is left as it was.
 */
#include "game/client_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace brevlin {

namespace {

bool HoldsAlready(const std::filesystem::path& Target, std::span<const std::uint8_t> Data) {
  std::error_code ec;
  // The size is compared before reading, so a large file that cannot match is never loaded. ec is
  // tested last, because a failed file_size reports through it.
  if (!std::filesystem::is_regular_file(Target, ec) || std::filesystem::file_size(Target, ec) != Data.size() || ec) {
    return false;
  }
  std::ifstream in(Target, std::ios::binary);
  if (!in) return false;
  const std::vector<char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::equal(old.begin(), old.end(), Data.begin(), Data.end(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A new file under a name nobody else uses; null when none could be made.
std::unique_ptr<std::FILE, FileCloser> CreateFresh(const std::filesystem::path& Target, std::filesystem::path& Temp) {
  std::random_device random;
  // Up to eight random names are tried. A name that exists already (EEXIST) leads to another try;
  // any other open error gives up at once.
  for (int attempt = 0; attempt < 8; ++attempt) {
    Temp = Target;
    Temp += "." + std::to_string(random()) + ".tmp";
#ifdef _WIN32
    std::error_code ec;
    // This path has no exclusive-create mode, so existence is checked as a separate step before
    // the open.
    if (std::filesystem::exists(Temp, ec)) continue;
    std::unique_ptr<std::FILE, FileCloser> f(_wfopen(Temp.c_str(), L"wb"));
#else
    // The "x" mode makes fopen fail with EEXIST instead of opening a file that already has this
    // name.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(Temp.c_str(), "wbx"));
#endif
    if (f) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

TReplaceResult ReplaceFileContents(const std::filesystem::path& Target, std::span<const std::uint8_t> Data,
                                   bool Executable) {
  if (HoldsAlready(Target, Data)) return TReplaceResult::rrUnchanged;
  std::filesystem::path temp;
  auto file = CreateFresh(Target, temp);
  if (!file) return TReplaceResult::rrFailed;
  const bool written = std::fwrite(Data.data(), 1, Data.size(), file.get()) == Data.size();
  // release hands the stream to fclose so the deleter does not close it a second time. A failed
  // close counts as a failed write, since buffered bytes may not have reached the file.
  const bool closed = std::fclose(file.release()) == 0;
  std::error_code ec;
  if (written && closed && Executable) {
    using std::filesystem::perms;
    std::filesystem::permissions(
        temp, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, ec);
  }
  if (written && closed && !ec) {
    // std::filesystem::rename replaces an existing file in one step, so the target holds either
    // the old bytes or the new ones.
    std::filesystem::rename(temp, Target, ec);
    if (!ec) return TReplaceResult::rrWritten;
  }
  std::filesystem::remove(temp, ec);
  return TReplaceResult::rrFailed;
}

}  // namespace brevlin
