/*
 * Decides how a client file is started. IsWindowsExecutable recognises a PE file by its headers,
 * FindWine locates a Wine program, and ClientSpawnRequest builds the request, putting Wine in
 * front of the client when one is given.
 */
#include "game/client_program.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace brevlin {

bool IsWindowsExecutable(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::array<char, 64> dos{};
  // A missing file, or one shorter than 64 bytes, fails the read and counts as not Windows.
  if (!in.read(dos.data(), dos.size()) || dos[0] != 'M' || dos[1] != 'Z') return false;
  std::uint32_t peOffset = 0;
  std::memcpy(&peOffset, dos.data() + 0x3C, sizeof peOffset);  // e_lfanew, little-endian
  std::array<char, 4> signature{};
  // An offset past the end of the file fails the seek or the read, so a truncated header also
  // gives false.
  if (!in.seekg(peOffset) || !in.read(signature.data(), signature.size())) return false;
  return std::memcmp(signature.data(), "PE\0\0", 4) == 0;
}

std::filesystem::path FindWine(const std::filesystem::path& Setting) {
  if (!Setting.empty()) {
    std::error_code ec;
    // A configured path that is not a regular file gives an empty result, without falling back to
    // PATH.
    return std::filesystem::is_regular_file(Setting, ec) ? Setting : std::filesystem::path();
  }
  return platform::FindOnPath("wine");
}

platform::TSpawnRequest ClientSpawnRequest(const std::filesystem::path& Home, const std::string& ClientFileName,
                                           const std::filesystem::path& Client, const std::string& Record,
                                           const std::filesystem::path& Wine) {
  platform::TSpawnRequest request;
  if (Wine.empty()) {
    request.Program = Client;
    request.Arguments = {Record};
  } else {
    request.Program = Wine;
    request.Arguments = {Client.string(), Record};
  }
  // Home is joined as text, so it must end with a separator: "C:\Game\" and "game.exe" give
  // "C:\Game\game.exe <record>".
  request.CommandLine = Home.string() + ClientFileName + " " + Record;
  request.Folder = Home;
  return request;
}

}  // namespace brevlin
