// Input and output helpers of brevlin-pack: whole files and standard streams as bytes,
// and writing a file so that a failure leaves nothing half-written behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace brevlin::pack {

std::string ReadStdin();
void WriteStdout(std::string_view bytes);

// The whole file; "-" reads standard input. Throws UsageError naming the file.
std::string ReadWholeFile(const std::string& path);

// Writes to a temporary sibling and renames it over `path` when complete.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Appends bytes to an existing file; throws UsageError when it does not exist.
void AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Writes bytes over an existing file's content from `offset` on, in place (the file keeps
// its permissions); throws UsageError when it does not exist.
void OverwriteInFile(const std::filesystem::path& path, std::uint64_t offset, std::string_view bytes);

// Drops one trailing line end ("\n" or "\r\n"), as left by echo or an editor.
std::string_view WithoutTrailingLineEnd(std::string_view text);

}  // namespace brevlin::pack
