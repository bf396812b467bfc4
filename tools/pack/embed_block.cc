/*
 * Builds the launcher's embedded-file block from operator inputs and reads one back, refusing what
 * the launcher would mishandle. Each input becomes a header from PackEmbeddedHeader followed by
 * its data, zlib-compressed when asked. CheckedTarget checks a record's name, folder and size and
 * yields a lower-case target key; AddTarget collects these keys in a set, so a second record for
 * the same target is refused when writing and when reading. Every error passes through About, so
 * its message names the input file or the record's position.
 */
#include "embed_block.h"

#include <filesystem>
#include <set>

#include "base/relative_path.h"
#include "base/text.h"
#include "base/zlib_codec.h"
#include "pack_context.h"
#include "pack_io.h"

namespace brevlin::pack {
namespace {

namespace fs = std::filesystem;

// The folder and name as the launcher joins them below the game folder ("$" marks the
// resource folder), in lower case for finding two records with one target (Windows
// names ignore case). Throws UsageError naming the field.
std::string CheckedTarget(const EmbeddedFileRecord& record) {
  // Any slash or backslash counts, so a name such as "sub/a.txt" is refused here before the path
  // checks run.
  if (record.FileName.find_first_of("/\\") != std::string::npos) {
    throw UsageError("FileName \"" + record.FileName +
                     "\" has a folder, of which the launcher keeps only the last name (use --path)");
  }
  if (const auto fault = RelativePathFault(record.FileName)) {
    throw UsageError("FileName \"" + ShowControls(record.FileName) + "\": " + *fault);
  }
  // The leading "$" is stripped before the folder is checked and comes back as a "$/" prefix of
  // the key, so "$img" and "img" give different targets.
  const bool in_resources = record.Path.starts_with('$');
  fs::path folder;
  try {
    folder =
        CheckedRelativeFolder(in_resources ? std::string_view(record.Path).substr(1) : std::string_view(record.Path));
  } catch (const UnsafePathError& e) {
    throw UsageError(std::string("Path: ") + e.what());
  }
  // Size is checked here, so a caller must set Size before AddTarget.
  if (record.Size == 0) throw UsageError("Size is 0: the launcher writes nothing for an empty file");
  // Example: Path "$Data" and FileName "Logo.PNG" give "$/data/logo.png"; Path "Data" gives
  // "/data/logo.png".
  return LowerAscii(std::string(in_resources ? "$/" : "/") + Utf8OfPath(folder / PathOfUtf8(record.FileName)));
}

// The launcher hands a file whose path below the game folder contains "zip" to the zip
// library.
bool NamedAsZip(const EmbeddedFileRecord& record) {
  // A case-sensitive substring search over folder and name: "zipped/a.txt" counts, "ZIP/a.txt"
  // does not.
  return (record.Path + "/" + record.FileName).find("zip") != std::string::npos;
}

// Accepts a zip's local-file header or its end-of-central-directory record, the only record an
// empty zip has.
bool LooksLikeZip(std::string_view data) {
  return data.starts_with(std::string_view("PK\x03\x04", 4)) || data.starts_with(std::string_view("PK\x05\x06", 4));
}

void AddTarget(std::set<std::string>& targets, const EmbeddedFileRecord& record) {
  if (!targets.insert(CheckedTarget(record)).second) {
    throw UsageError("a second record for Path \"" + record.Path + "\" FileName \"" + record.FileName + "\"");
  }
}

}  // namespace

// Inputs go into the block in the given order, each as a header followed at once by its data; the
// first bad input throws and no block is returned.
std::string BuildEmbeddedBlock(const std::vector<EmbedInput>& inputs) {
  std::string block;
  std::set<std::string> targets;
  for (const EmbedInput& input : inputs) {
    About(input.file, [&] {
      const std::string content = ReadWholeFile(input.file);
      EmbeddedFileRecord record;
      record.Path = input.path;
      record.FileName = input.name.empty() ? Utf8OfPath(PathOfUtf8(input.file).filename()) : input.name;
      record.ZLib = input.zlib;
      record.Replace = input.replace;
      // The zip check looks at the file as read, before any compression.
      if (NamedAsZip(record) && !LooksLikeZip(content)) {
        throw UsageError("FileName \"" + record.FileName +
                         "\": the launcher unpacks a file whose path contains \"zip\", " + "and this is no zip file");
      }
      std::string data = content;
      if (input.zlib) {
        const Bytes packed = ZlibCompress({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
        data.assign(packed.begin(), packed.end());
      }
      // The header's size field is 32 bits, and it holds the stored size, which is the compressed
      // size when zlib is set.
      if (data.size() > UINT32_MAX) throw UsageError("Size: more than 4 GiB - 1 bytes");
      record.Size = static_cast<std::uint32_t>(data.size());
      // Comes after Size is set, because CheckedTarget refuses a Size of 0.
      AddTarget(targets, record);
      const EmbeddedHeader header = PackEmbeddedHeader(record);
      block.append(reinterpret_cast<const char*>(header.data()), header.size());
      block += data;
    });
  }
  return block;
}

// Applies the same checks as BuildEmbeddedBlock to each record the walk yields, and also checks
// the header bytes strictly. The nested About calls give messages of the form "<what>: record at
// <offset>: <reason>", where the offset is where the record's header starts.
std::vector<ListedRecord> ReadEmbeddedBlockStrictly(std::istream& in, std::uint64_t begin, std::uint64_t end,
                                                    const std::string& what) {
  std::vector<ListedRecord> records;
  std::set<std::string> targets;
  About(what, [&] {
    in.seekg(static_cast<std::streamoff>(begin));
    WalkEmbeddedBlock(in, end, [&](const EmbeddedFileRecord& record, std::uint64_t data) {
      About("record at " + std::to_string(data - kEmbeddedHeaderSize), [&] {
        EmbeddedHeader header{};
        // The header sits directly before the data, so its offset is the data position minus
        // kEmbeddedHeaderSize.
        in.seekg(static_cast<std::streamoff>(data - kEmbeddedHeaderSize));
        in.read(reinterpret_cast<char*>(header.data()), header.size());
        CheckEmbeddedHeaderStrictly(header);
        AddTarget(targets, record);
      });
      // A record is listed only after its checks pass; the first failure throws, so the caller
      // gets every record or none.
      records.push_back({record, data});
    });
  });
  return records;
}

}  // namespace brevlin::pack
