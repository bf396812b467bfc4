// Unpacking the files embedded in the launcher into the game folder at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "update/embedded_file_record.h"

namespace brevlin {

struct EmbeddedExtractContext {
  std::filesystem::path HomePath;  // the game folder
  std::string ResFolder;           // the resource folder below the game folder (UTF-8), for "$" paths
  // Unpacks a zip file with its folders into a folder, replacing existing files (the
  // update archives' extraction). Empty: zip files stay packed, and that is logged.
  std::function<void(const std::filesystem::path& zip, const std::filesystem::path& folder)> Unzip;
};

enum class EmbeddedOutcome {
  Written,  // the file was written (and unpacked, for a zip file)
  Kept,     // the file exists and the record does not ask to replace it
  Empty,    // Size 0: nothing to write
  InUse,    // the existing file could not be deleted
  Refused,  // the name would leave the game folder
  Failed,   // writing, inflating or unpacking failed
};

struct EmbeddedFileResult {
  EmbeddedFileRecord Record;
  std::filesystem::path Target;  // empty when the name was refused or Size is 0
  EmbeddedOutcome Outcome = EmbeddedOutcome::Failed;
  std::string Message;  // what went to the log, for InUse, Refused and Failed
};

// Reads the records from the stream's position (the block's start) up to `block_end`
// (the trailer's position) and writes each file below the game folder: folder := Path
// below the game folder ("$x" below ResFolder/x), created with parents; target := folder
// + the last component of FileName; written when missing or when Replace is set, the old
// file deleted first (a file that stays is in use: logged, left alone). ZLib data are
// inflated; a target whose path below the game folder contains "zip" is then unpacked
// into its folder. Names that could leave the game folder are refused. A failure of one
// record is logged and the next record is read; a damaged block (a record running past
// its end) is logged and ends the walk. Never throws for what the file holds.
std::vector<EmbeddedFileResult> ExtractEmbeddedFiles(std::istream& AStream, std::uint64_t block_end,
                                                     const EmbeddedExtractContext& context);

// Logs "<zip><separator><folder>" and unpacks the zip file into `ADestDir` through
// context.Unzip; the zip file stays. Throws what the unpacking throws, or
// EmbeddedBlockError when there is no unpacker.
void UnzipEmbeddedFile(const std::filesystem::path& AZipFile, const std::filesystem::path& ADestDir,
                       const EmbeddedExtractContext& context);

}  // namespace brevlin
