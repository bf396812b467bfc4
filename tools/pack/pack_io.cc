/*
 * File and stream I/O for brevlin-pack: reading a whole file or standard input as bytes, writing
 * standard output, and three ways to write a file: replacing it whole, appending to it, or
 * overwriting part of it in place. Each write reports what it wrote on stderr through
 * ReportWritten, keeping stdout for data. Failures throw UsageError naming the path, which main
 * prints as one line.
 */
#include "pack_io.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "pack_context.h"

namespace brevlin::pack {

std::string ReadStdin() {
  std::ios::sync_with_stdio(false);
  std::string data;
  // Reads 64 KiB at a time until fread returns 0.
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) data.append(buf, n);
  return data;
}

void WriteStdout(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::string ReadWholeFile(const std::string& path) {
  // "-" lets a command take its input from a pipe.
  if (path == "-") return ReadStdin();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot open " + path);
  std::ostringstream s;
  s << in.rdbuf();
  // Only bad() is checked: an empty file reads as an empty string.
  if (in.bad()) throw UsageError("cannot read " + path);
  return s.str();
}

void ReportWritten(std::string_view what) {
  std::fprintf(stderr, "brevlin-pack: wrote %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
}

std::string CountOf(std::int64_t n, std::string_view one, std::string_view many) {
  // Every count other than 1 takes the plural: CountOf(0, "part", "parts") gives "0 parts".
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code status_ec;
  // The error_code form keeps a missing path from throwing. A missing file is neither a folder nor
  // existing, so it takes the temporary-file path below.
  const auto status = std::filesystem::status(path, status_ec);
  if (std::filesystem::is_directory(status)) throw UsageError(path.string() + " is a folder");
  // A device or a pipe (/dev/stdout, a FIFO) is written to: renaming over it would put a
  // plain file in the place of the device.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) throw UsageError("cannot write " + path.string());
    ReportWritten(path.string() + " (" + std::to_string(bytes.size()) + " bytes)");
    return;
  }
  // The temporary file sits next to the target, "out.bin" giving "out.bin.part", so the rename
  // stays on one filesystem; an older ".part" file is truncated.
  auto temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw UsageError("cannot write " + path.string());
    }
  }
  std::error_code ec;
  // The rename replaces an existing target whole; if it fails, the temporary file is removed and
  // the target is left as it was.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw UsageError("cannot write " + path.string());
  }
  ReportWritten(path.string() + " (" + std::to_string(bytes.size()) + " bytes)");
}

void AppendToFile(const std::filesystem::path& path, std::string_view bytes) {
  // is_regular_file is false for a missing path, so this never creates a file.
  if (!std::filesystem::is_regular_file(path)) throw UsageError(path.string() + " is not an existing file");
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw UsageError("cannot append to " + path.string());
  // Closing flushes the remaining buffer, so the stream state is checked again after it.
  out.close();
  if (!out) throw UsageError("cannot append to " + path.string());
  ReportWritten(std::to_string(bytes.size()) + " bytes at the end of " + path.string());
}

void OverwriteInFile(const std::filesystem::path& path, std::uint64_t offset, std::string_view bytes) {
  if (!std::filesystem::is_regular_file(path)) throw UsageError(path.string() + " is not an existing file");
  // Opening with in|out does not truncate, so bytes outside the written range keep their values.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw UsageError("cannot write to " + path.string());
  ReportWritten(std::to_string(bytes.size()) + " bytes at offset " + std::to_string(offset) + " of " + path.string());
}

std::string_view WithoutTrailingLineEnd(std::string_view text) {
  // Drops only one line end: "a\n\n" gives "a\n".
  if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
  if (text.ends_with('\n')) return text.substr(0, text.size() - 1);
  return text;
}

}  // namespace brevlin::pack
