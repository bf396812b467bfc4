#include "update/embedded_files.h"

#include <zlib.h>

#include <fstream>
#include <memory>
#include <system_error>

#include "base/relative_path.h"
#include "crypto/keys.h"
#include "log/logger.h"
#include "stored/embedded_texts.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBuffer = 1 << 20;
constexpr std::string_view kInUse = "释放内嵌资源错误:文件被占用无法操作。";

class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string_view LastComponent(std::string_view name) {
  const std::size_t last = name.find_last_of("/\\");
  return last == std::string_view::npos ? name : name.substr(last + 1);
}

// Path below the game folder for a record: "$x" is x below the resource folder.
fs::path RelativeFolder(const EmbeddedFileRecord& record, const std::string& res_folder) {
  if (!record.Path.starts_with('$')) return CheckedRelativeFolder(record.Path);
  return CheckedRelativeFolder(res_folder) / CheckedRelativeFolder(std::string_view(record.Path).substr(1));
}

void ReadExactly(std::istream& in, char* buffer, std::size_t size) {
  if (!in.read(buffer, static_cast<std::streamsize>(size))) throw WriteError("the launcher file ends early");
}

void Store(std::ofstream& out, const char* data, std::size_t size, const fs::path& target) {
  if (!out.write(data, static_cast<std::streamsize>(size))) throw WriteError("cannot write " + Utf8OfPath(target));
}

void CopyData(std::istream& in, std::uint32_t size, std::ofstream& out, const fs::path& target) {
  const auto buffer = std::make_unique<char[]>(kCopyBuffer);
  for (std::uint32_t left = size; left > 0;) {
    const std::size_t chunk = std::min<std::size_t>(left, kCopyBuffer);
    ReadExactly(in, buffer.get(), chunk);
    Store(out, buffer.get(), chunk, target);
    left -= static_cast<std::uint32_t>(chunk);
  }
}

// Streams through zlib so that a large file never sits in memory whole. Bytes after the
// stream's end are ignored, as by the in-memory inflater.
void InflateData(std::istream& in, std::uint32_t size, std::ofstream& out, const fs::path& target) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw WriteError("zlib cannot start");
  const std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
  const auto input = std::make_unique<char[]>(kCopyBuffer);
  const auto output = std::make_unique<char[]>(kCopyBuffer);
  int status = Z_OK;
  for (std::uint32_t left = size; status != Z_STREAM_END;) {
    if (z.avail_in == 0) {
      if (left == 0) throw WriteError("the zlib stream is cut short");
      const std::size_t chunk = std::min<std::size_t>(left, kCopyBuffer);
      ReadExactly(in, input.get(), chunk);
      left -= static_cast<std::uint32_t>(chunk);
      z.next_in = reinterpret_cast<Bytef*>(input.get());
      z.avail_in = static_cast<uInt>(chunk);
    }
    z.next_out = reinterpret_cast<Bytef*>(output.get());
    z.avail_out = static_cast<uInt>(kCopyBuffer);
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      throw WriteError(std::string("the zlib stream is damaged: ") +
                       (z.msg ? z.msg : "error " + std::to_string(status)));
    }
    Store(out, output.get(), kCopyBuffer - z.avail_out, target);
  }
}

// A target left half written would be kept on the next start (no Replace): it goes.
void WriteTarget(std::istream& in, const EmbeddedFileRecord& record, const fs::path& target) {
  try {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw WriteError("cannot create " + Utf8OfPath(target));
    if (record.ZLib) {
      InflateData(in, record.Size, out, target);
    } else {
      CopyData(in, record.Size, out, target);
    }
    out.close();
    if (!out) throw WriteError("cannot write " + Utf8OfPath(target));
  } catch (...) {
    std::error_code ignored;
    fs::remove(target, ignored);
    throw;
  }
}

bool Exists(const fs::path& file) {
  std::error_code error;
  return fs::exists(fs::symlink_status(file, error));
}

EmbeddedFileResult ExtractOne(std::istream& in, const EmbeddedFileRecord& record,
                              const EmbeddedExtractContext& context) {
  EmbeddedFileResult result{record, {}, EmbeddedOutcome::Empty, {}};
  if (record.Size == 0) return result;
  const auto fail = [&](EmbeddedOutcome outcome, std::string message) {
    result.Outcome = outcome;
    result.Message = std::move(message);
    TLogger::AddLog(result.Message, llMessage);
    return result;
  };
  const std::string failed_prefix = DecryptText(stored::embedded::kEmbeddedFileFailed);
  fs::path relative;
  try {
    const std::string_view name = LastComponent(record.FileName);
    relative = RelativeFolder(record, context.ResFolder) / CheckedRelativePath(name);
  } catch (const UnsafePathError& error) {
    return fail(EmbeddedOutcome::Refused, failed_prefix + error.what() + "(" + record.FileName + ")");
  }
  result.Target = context.HomePath / relative;
  try {
    fs::create_directories(result.Target.parent_path());
    if (Exists(result.Target)) {
      if (!record.Replace) {
        result.Outcome = EmbeddedOutcome::Kept;
        return result;
      }
      std::error_code ignored;
      fs::remove(result.Target, ignored);
      if (Exists(result.Target)) return fail(EmbeddedOutcome::InUse, std::string(kInUse) + record.FileName);
    }
    WriteTarget(in, record, result.Target);
    // Only the part below the game folder counts: a game folder named "unzipped" would
    // otherwise send every file to the zip library.
    if (Utf8OfPath(relative).find("zip") != std::string::npos) {
      UnzipEmbeddedFile(result.Target, result.Target.parent_path(), context);
    }
  } catch (const std::exception& error) {
    return fail(EmbeddedOutcome::Failed, failed_prefix + error.what() + "(" + record.FileName + ")");
  }
  result.Outcome = EmbeddedOutcome::Written;
  return result;
}

}  // namespace

std::vector<EmbeddedFileResult> ExtractEmbeddedFiles(std::istream& AStream, std::uint64_t block_end,
                                                     const EmbeddedExtractContext& context) {
  std::vector<EmbeddedFileResult> results;
  try {
    WalkEmbeddedBlock(AStream, block_end, [&](const EmbeddedFileRecord& record, std::uint64_t data) {
      AStream.clear();
      AStream.seekg(static_cast<std::streamoff>(data));
      results.push_back(ExtractOne(AStream, record, context));
    });
  } catch (const EmbeddedBlockError& error) {
    TLogger::AddLog(DecryptText(stored::embedded::kEmbeddedBlockDamaged) + error.what(), llMessage);
  }
  return results;
}

void UnzipEmbeddedFile(const fs::path& AZipFile, const fs::path& ADestDir, const EmbeddedExtractContext& context) {
  TLogger::AddLog(Utf8OfPath(AZipFile) + static_cast<char>(fs::path::preferred_separator) + Utf8OfPath(ADestDir),
                  llMessage);
  if (!context.Unzip) throw EmbeddedBlockError("no zip support to unpack " + Utf8OfPath(AZipFile));
  context.Unzip(AZipFile, ADestDir);
}

}  // namespace brevlin
