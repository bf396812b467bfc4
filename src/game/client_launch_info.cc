/*
 * Builds the launch record, serialises it and reads it back. MakeClientLaunchInfo converts UTF-8
 * inputs to the 8-bit code page and fits each text to its field. LaunchRecordBytes copies the
 * packed struct as it lies in memory. The readers copy 656 checked bytes back into the struct and
 * turn its texts into UTF-8. DecryptLaunchRecord undoes the Base64 and the cipher, producing the
 * bytes the readers take.
 */
#include "game/client_launch_info.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "base/ansi_cut.h"
#include "base/base64.h"
#include "crypto/cipher.h"
#include "platform/codepage.h"

namespace brevlin {

namespace {

template <std::size_t N>
void AssignWhole(TShortString<N>& Field, std::string_view Ansi) {
  // The text is cut to the field's N-byte room between characters before Assign, as the record's
  // texts require.
  Field.Assign(CutAnsiWhole(Ansi, N));
}

template <std::size_t N>
std::string Utf8Of(const TShortString<N>& Field) {
  return platform::AnsiToUtf8(Field.View());
}

void CheckSize(std::span<const std::uint8_t> Record) {
  if (Record.size() != kClientLaunchInfoSize) {
    throw std::invalid_argument("a launch record is " + std::to_string(kClientLaunchInfoSize) + " bytes, not " +
                                std::to_string(Record.size()));
  }
}

TClientLaunchInfo RecordOf(std::span<const std::uint8_t> Record) {
  CheckSize(Record);
  TClientLaunchInfo info;
  // The size check runs first, so memcpy always reads exactly sizeof info (656) bytes.
  std::memcpy(&info, Record.data(), sizeof info);
  return info;
}

// The clients take the resource folder as a folder text, so it always ends with one.
std::string WithTrailingSeparator(std::string Folder) {
  // "C:\Game\res" becomes "C:\Game\res\". An empty folder stays empty instead of becoming a lone
  // separator.
  if (!Folder.empty() && Folder.back() != '\\' && Folder.back() != '/') Folder += '\\';
  return Folder;
}

}  // namespace

TClientLaunchInfo MakeClientLaunchInfo(const TSelectedServer& Server, const TGameSettings& Settings,
                                       const TLaunchRecordInputs& Inputs) {
  TClientLaunchInfo info;
  AssignWhole(info.ServerName, platform::Utf8ToAnsi(Server.Name));
  // Host and key are already 8-bit text, so they skip the code-page conversion that name, folder
  // and security file go through.
  AssignWhole(info.ServerHost, Server.Host);
  AssignWhole(info.ServerKey, Server.Key);
  AssignWhole(info.ResFolder, platform::Utf8ToAnsi(WithTrailingSeparator(Inputs.ResFolder)));
  info.ServerPort = Server.Port;
  info.GameFullScreen = Settings.FullScreen ? 1 : 0;
  info.GameVBlank = Settings.VBlank ? 1 : 0;
  info.GameDo3D = Settings.Do3D ? 1 : 0;
  info.EnableMini = Inputs.EnableMini ? 1 : 0;
  info.ScreenWidth = Settings.ScreenWidth;
  info.ScreenHeight = Settings.ScreenHeight;
  info.LocalPort = Inputs.LocalPort;
  AssignWhole(info.SecurityFile, platform::Utf8ToAnsi(Inputs.SecurityFile));
  return info;
}

std::vector<std::uint8_t> LaunchRecordBytes(const TClientLaunchInfo& Record) {
  std::vector<std::uint8_t> bytes(sizeof Record);
  std::memcpy(bytes.data(), &Record, sizeof Record);
  return bytes;
}

TLaunchRecordFields ReadClientLaunchInfo(std::span<const std::uint8_t> Record) {
  const TClientLaunchInfo info = RecordOf(Record);
  TLaunchRecordFields fields;
  fields.ServerName = Utf8Of(info.ServerName);
  fields.ServerHost = Utf8Of(info.ServerHost);
  fields.ServerKey = Utf8Of(info.ServerKey);
  fields.ResFolder = Utf8Of(info.ResFolder);
  fields.Extra = Utf8Of(info.Extra);
  fields.SecurityFile = Utf8Of(info.SecurityFile);
  fields.ServerPort = info.ServerPort;
  fields.ScreenWidth = info.ScreenWidth;
  fields.ScreenHeight = info.ScreenHeight;
  fields.LocalPort = info.LocalPort;
  fields.GameFullScreen = info.GameFullScreen != 0;
  fields.GameVBlank = info.GameVBlank != 0;
  fields.GameDo3D = info.GameDo3D != 0;
  fields.EnableMini = info.EnableMini != 0;
  return fields;
}

TLaunchResourceLink ReadLaunchResourceLink(std::span<const std::uint8_t> Record) {
  const TClientLaunchInfo info = RecordOf(Record);
  // The record stores the port as a signed 32-bit field, so a record can hold -1 or 70000. Such
  // values are refused here rather than truncated to 16 bits.
  if (info.LocalPort < 0 || info.LocalPort > 65535) {
    throw std::invalid_argument("the launch record's port is out of range");
  }
  return TLaunchResourceLink{info.EnableMini != 0, static_cast<std::uint16_t>(info.LocalPort)};
}

std::vector<std::uint8_t> DecryptLaunchRecord(std::string_view Text, std::string_view LaunchKey) {
  // Bad Base64 throws CipherError here. The length of the deciphered bytes is left for the readers
  // to check.
  return DecryptStream(Base64Decode(Text), LaunchKey);
}

}  // namespace brevlin
