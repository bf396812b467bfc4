// Input and output helpers of brevlin-pack: whole files and standard streams as bytes,
// writing a file so that a failure leaves nothing half-written behind, and the messages
// that tell an operator what a command did or what it failed on.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "pack_context.h"

namespace brevlin::pack {

// Runs `work`, naming `what` (a file or an option) in the message of anything it throws.
template <class Work>
void About(const std::string& what, Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    throw UsageError(what + ": " + e.what());
  }
}

// What a successful command wrote, as one line "brevlin-pack: wrote ..." on stderr:
// standard output stays free for the data and JSON a command prints.
void ReportWritten(std::string_view what);
// "1 part", "3 parts": counts in the texts of ReportWritten.
std::string CountOf(std::int64_t n, std::string_view one, std::string_view many);

std::string ReadStdin();
void WriteStdout(std::string_view bytes);

// The whole file; "-" reads standard input. Throws UsageError naming the file.
std::string ReadWholeFile(const std::string& path);

// Writes to a temporary sibling and renames it over `path` when complete (reported); a
// device or pipe at `path` is written to directly, a folder refused.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Appends bytes to an existing file (reported); throws UsageError when it does not exist.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Writes bytes over an existing file's content from `offset` on, in place (the file keeps
// its permissions); throws UsageError when it does not exist.
void OverwriteInFile(const std::filesystem::path& path, std::uint64_t offset, std::string_view bytes);

// Drops one trailing line end ("\n" or "\r\n"), as left by echo or an editor.
std::string_view WithoutTrailingLineEnd(std::string_view text);

}  // namespace brevlin::pack
