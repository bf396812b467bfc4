// Embedded-file blocks as brevlin-pack writes and reads them. The tool is strict: it
// refuses, naming the file and the field, every record the launcher would skip, refuse or
// misread (an empty file, a name with a folder, a name that leaves the game folder, two
// records for one target, a "zip" name that is no zip file, flags other than 0 and 1, a
// block that does not end with its last record).
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "update/embedded_file_record.h"

namespace brevlin::pack {

struct EmbedInput {
  std::string file;  // the file to embed
  std::string path;  // Path: folder below the game folder, "$..." below the resource folder
  std::string name;  // FileName; empty: the file's own name
  bool zlib = false;
  bool replace = false;
};

// The block's bytes. Throws UsageError.
std::string BuildEmbeddedBlock(const std::vector<EmbedInput>& inputs);

struct ListedRecord {
  EmbeddedFileRecord record;
  std::uint64_t data = 0;  // position of the data in the file
};

// Reads the records between `begin` and `end` of `in`, refusing as above. `what` names
// the file in messages. Throws UsageError.
std::vector<ListedRecord> ReadEmbeddedBlockStrictly(std::istream& in, std::uint64_t begin, std::uint64_t end,
                                                    const std::string& what);

}  // namespace brevlin::pack
