/*
 * Builds the download site from a resources folder in two phases. The plan lists every regular
 * file in sorted order, sorts out libraries from plain files, cuts each library into parts and
 * checks every limit; writing starts only after the whole plan has passed. A library becomes part
 * files (a mark, then each image block after its length) plus a package entry with its part ends
 * and checksum, and every other file is packed whole with its checksum. EncodePackage turns both
 * lists into the version package, and a small probe file is written last. Progress counts source
 * bytes, the same way in both phases.
 */
#include "mini/site_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/bytes.h"
#include "base/text.h"
#include "crypto/md5.h"
#include "imagelib/library_file.h"
#include "imagelib/path_names.h"
#include "imagelib/stream.h"
#include "mini/mini_res_file_info.h"
#include "mini/package_writer.h"
#include "mini/site_format.h"

namespace brevlin {

namespace fs = std::filesystem;

namespace {

// The most a file of Size bytes can take on the site: its prefix, and its zlib stream
// (zlib's worst case for data that does not compress).
std::uint64_t SiteFileBound(std::uint64_t Size) {
  // The same bound as zlib's compressBound, plus the site prefix. A 4096-byte file gives 4096 + 1
  // + 0 + 0 + 13 = 4110 bytes plus kSiteFilePrefixSize.
  return kSiteFilePrefixSize + Size + (Size >> 12) + (Size >> 14) + (Size >> 25) + 13;
}

// Refuses a library whose parts the launcher would not download.
void CheckPartSizes(const std::string& Name, const std::vector<std::int64_t>& BlockSizes,
                    const std::vector<std::int32_t>& PartEnds, const TDownloadLimits& Limits) {
  std::int32_t start = 0;
  for (std::size_t part = 0; part < PartEnds.size(); ++part) {
    // Counted the way the write phase lays out a part: a 4-byte mark, then a 4-byte length before
    // each block. Blocks of 100 and 200 bytes give 4 + 104 + 204 = 312.
    std::uint64_t bytes = 4;
    for (std::int32_t i = start; i <= PartEnds[part]; ++i) bytes += 4 + static_cast<std::uint64_t>(BlockSizes[i]);
    const std::uint64_t limit = PartDownloadLimit(Limits, PartEnds[part] - start + 1);
    if (bytes > limit) {
      throw std::runtime_error(Name + ": part " + std::to_string(part) + " would be " + std::to_string(bytes) +
                               " bytes, more than the launcher downloads (" + std::to_string(limit) +
                               "); cut smaller parts");
    }
    start = PartEnds[part] + 1;
  }
}

struct TPlannedLibrary {
  std::string Name;  // relative, "/" between folders
  fs::path Path;
  std::unique_ptr<TLibraryFile> File;
  std::vector<std::int64_t> BlockSizes;
  std::vector<std::int32_t> PartEnds;
  std::int32_t Absent = 0;
};

struct TPlannedFile {
  std::string Name;
  fs::path Path;
  std::int64_t Size = 0;
};

// Whether `inner` is `outer` or lies below it, after links and "." and ".." are resolved
// (neither folder needs to exist yet).
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path in = fs::weakly_canonical(fs::absolute(inner, ec), ec);
  const fs::path out = fs::weakly_canonical(fs::absolute(outer, ec), ec);
  const fs::path rel = in.lexically_relative(out);
  // An empty result means the paths cannot be related, for example on different roots. Equal paths
  // give "." and count as inside. Out "res/site" under "res" gives "site" and counts as inside;
  // "other" gives "../other" and does not.
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

std::vector<std::int32_t> CutParts(const std::vector<std::int64_t>& BlockSizes, std::int32_t ImagesPerPart,
                                   std::int64_t PartBytes) {
  // With neither limit set, the default byte size applies. A positive ImagesPerPart wins over
  // PartBytes.
  if (ImagesPerPart <= 0 && PartBytes <= 0) PartBytes = kDefaultPartBytes;
  std::vector<std::int32_t> ends;
  const auto count = static_cast<std::int32_t>(BlockSizes.size());
  std::int32_t start = 0;
  std::int64_t bytes = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // By bytes, a part closes at image i when its bytes so far plus this block and the next would
    // pass PartBytes. A single block larger than PartBytes still gets a part of its own. Sizes
    // {40, 40, 40} with limit 100: at i = 0, 80 goes on; at i = 1, 120 closes; the last image
    // always closes, giving ends {1, 2}. No blocks give no ends.
    const bool full = ImagesPerPart > 0 ? i - start + 1 >= ImagesPerPart
                                        : i + 1 < count && bytes + BlockSizes[i] + BlockSizes[i + 1] > PartBytes;
    bytes += BlockSizes[i];
    if (full || i == count - 1) {
      ends.push_back(i);
      start = i + 1;
      bytes = 0;
    }
  }
  return ends;
}

TSiteSummary BuildSite(const TSiteOptions& Options) {
  if (Options.ImagesPerPart < 0 || Options.PartBytes < 0) throw std::runtime_error("part size must be positive");
  std::error_code ec;
  if (!fs::is_directory(Options.Resources, ec)) {
    throw std::runtime_error("resources folder not found: " + PathToUtf8(Options.Resources));
  }
  if (IsSameOrInside(Options.Out, Options.Resources)) {
    throw std::runtime_error("the site folder " + PathToUtf8(Options.Out) + " lies inside the resources folder " +
                             PathToUtf8(Options.Resources) + ": the next build would pack the site into itself");
  }
  // Plan: every file under the folder, in a stable order.
  std::vector<fs::path> paths;
  // Errors stop the walk through ec and are reported after the loop. The sort gives the same order
  // on every build.
  for (auto it = fs::recursive_directory_iterator(Options.Resources, ec); !ec && it != fs::end(it); it.increment(ec)) {
    if (it->is_regular_file()) paths.push_back(it->path());
  }
  if (ec) throw std::runtime_error("cannot list " + PathToUtf8(Options.Resources) + ": " + ec.message());
  std::sort(paths.begin(), paths.end());

  TSiteSummary summary;
  std::vector<TPlannedLibrary> libraries;
  std::vector<TPlannedFile> files;
  std::int64_t total = 0;
  std::map<std::string, std::string> keys;  // part key -> name, to refuse two libraries under one key
  for (const fs::path& path : paths) {
    const std::string name = PathToUtf8(fs::relative(path, Options.Resources));
    if (!SafeRelativePath(name)) throw std::runtime_error("unusable file name: " + name);
    const std::string ext = UpperAscii(ExtractFileExt(name));
    // A .WZX is never published on its own. A warning is given only when no .wzl sits beside it,
    // in lower or upper case.
    if (ext == ".WZX") {
      const std::string stem = ChangeFileExt(PathToUtf8(path), "");
      if (!fs::exists(PathFromUtf8(stem + ".wzl")) && !fs::exists(PathFromUtf8(stem + ".WZL"))) {
        summary.Warnings.push_back(name + ": index without its .wzl, skipped");
      }
      continue;
    }
    // Files of no library format are published whole. The bound checks the largest size they can
    // reach on the site.
    if (FormatOfPath(path) == wNone) {
      files.push_back({name, path, static_cast<std::int64_t>(fs::file_size(path))});
      if (SiteFileBound(static_cast<std::uint64_t>(files.back().Size)) > Options.Limits.File) {
        throw std::runtime_error(name + ": larger than the launcher downloads (" + std::to_string(Options.Limits.File) +
                                 " bytes on the site)");
      }
      total += files.back().Size;
      continue;
    }
    // Libraries are told apart by their upper-cased name without extension. "Data/Hum.wzl" and
    // "Data/hum.data" both give "DATA/HUM" and are refused.
    const std::string key = UpperAscii(ChangeFileExt(name, ""));
    if (auto [it, fresh] = keys.emplace(key, name); !fresh) {
      throw std::runtime_error("two libraries would share one name: " + it->second + " and " + name);
    }
    TPlannedLibrary lib;
    lib.Name = name;
    lib.Path = path;
    lib.File = std::make_unique<TLibraryFile>(path, Options.RecordKey);
    if (lib.File->ImageCount() > kMaxLibraryImages) throw std::runtime_error(name + ": too many images");
    lib.BlockSizes.resize(static_cast<std::size_t>(lib.File->ImageCount()));
    for (std::int32_t i = 0; i < lib.File->ImageCount(); ++i) {
      lib.BlockSizes[static_cast<std::size_t>(i)] = lib.File->BlockSize(i);
      if (lib.File->Entry(i) == kIndexAbsent) ++lib.Absent;
      // Adds the block sizes that done counts later as the blocks are written, so progress ends at
      // total.
      total += lib.BlockSizes[static_cast<std::size_t>(i)];
    }
    if (lib.Absent > 0) {
      summary.Warnings.push_back(name + ": " + std::to_string(lib.Absent) + " images not delivered, published empty");
    }
    // Parts are cut and checked during planning, so a part too large for the launcher stops the
    // build before any file is written.
    lib.PartEnds = CutParts(lib.BlockSizes, Options.ImagesPerPart, Options.PartBytes);
    CheckPartSizes(name, lib.BlockSizes, lib.PartEnds, Options.Limits);
    libraries.push_back(std::move(lib));
  }

  // Write.
  std::int64_t done = 0;
  auto progress = [&](std::string_view what) {
    if (Options.Progress) Options.Progress(done, total, what);
  };
  fs::create_directories(Options.Out, ec);
  if (ec) throw std::runtime_error("cannot create the site folder " + PathToUtf8(Options.Out) + ": " + ec.message());
  std::vector<TPackageLibraryEntry> packageLibs;
  for (TPlannedLibrary& lib : libraries) {
    std::int32_t start = 0;
    for (std::size_t part = 0; part < lib.PartEnds.size(); ++part) {
      std::vector<std::uint8_t> body;
      AppendU32(body, kPartFileMark);
      for (std::int32_t i = start; i <= lib.PartEnds[part]; ++i) {
        const std::vector<std::uint8_t> block = lib.File->Block(i);
        AppendU32(body, static_cast<std::uint32_t>(block.size()));
        body.insert(body.end(), block.begin(), block.end());
        done += static_cast<std::int64_t>(block.size());
      }
      // Named from the library name with the part number appended, as in "Data/Vorgue.wzl3". The
      // number is part 0, 1, 2 in the order of PartEnds.
      const fs::path target = Options.Out / PathFromUtf8(SitePartPath(lib.Name + std::to_string(part)));
      fs::create_directories(target.parent_path());
      WriteWholeFile(target, body);
      summary.Bytes += static_cast<std::int64_t>(body.size());
      ++summary.Parts;
      start = lib.PartEnds[part] + 1;
      progress(lib.Name);
    }
    // One read of the library gives its checksum and, for DATA, the header clients rebuild.
    const std::vector<std::uint8_t> content = ReadWholeFile(lib.Path);
    std::array<std::uint8_t, 96> header{};
    const TWZLDATAFormat format = lib.File->Format();
    if (format == wDATA) {
      // A DATA library shorter than the 96-byte header cannot give one, and the build stops. For
      // WZL the header stays all zero.
      if (content.size() < header.size()) throw EStreamError(lib.Name + ": shorter than a DATA header");
      std::copy_n(content.begin(), header.size(), header.begin());
    }
    const std::string md5 = Md5Hex(content);
    packageLibs.push_back({lib.Name, MakePartInfoBlock(format, md5, lib.File->ImageCount(), lib.PartEnds, header)});
    ++summary.Libraries;
  }
  std::vector<TPackageFileEntry> packageFiles;
  for (const TPlannedFile& file : files) {
    const std::vector<std::uint8_t> content = ReadWholeFile(file.Path);
    const std::string md5 = Md5Hex(content);
    const std::vector<std::uint8_t> body = PackSiteFile(content, md5);
    const fs::path target = Options.Out / PathFromUtf8(file.Name + std::string(kSiteFileSuffix));
    fs::create_directories(target.parent_path());
    WriteWholeFile(target, body);
    packageFiles.push_back({file.Name, md5});
    summary.Bytes += static_cast<std::int64_t>(body.size());
    ++summary.Files;
    // The original size, not the packed one, matching what total counted.
    done += file.Size;
    progress(file.Name);
  }
  const auto package = EncodePackage(packageLibs, packageFiles, Options.Password, Options.TextKey);
  WriteWholeFile(Options.Out / kMiniVerFileName, package);
  const fs::path ping = Options.Out / PathFromUtf8(kSitePingPath);
  fs::create_directories(ping.parent_path());
  const std::string probe = "ok\n";
  WriteWholeFile(ping, AsBytes(probe));
  // Bytes counts what was written to the site: the parts, the packed files, the package and the
  // probe.
  summary.Bytes += static_cast<std::int64_t>(package.size() + probe.size());
  return summary;
}

}  // namespace brevlin
