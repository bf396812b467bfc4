// The items of the server information and their collections: game servers
// (TServerItem in TServerList), update files (TUpdateItem in TUpdateItems) and the
// protected files handed to the game client (TSecurityFile in TSecurityFiles).
//
// Each class lists its published properties once, in VisitPublished: it calls
// visit(name, field) for every property in declared order. The object XML reader and
// writer and the JSON output walk that list, so a property exists in all of them or in
// none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "model/collection.h"
#include "model/server_info_error.h"
#include "model/server_info_types.h"

namespace brevlin {

// One game server: a login gate reachable over TCP, listed under a group.
class TServerItem : public TuCollectionItem {
 public:
  std::string_view ClassName() const override { return "TServerItem"; }

  const std::string& GroupName() const { return FGroupName; }
  void SetGroupName(std::string Value) { FGroupName = std::move(Value); }
  const std::string& ServerName() const { return FServerName; }
  void SetServerName(std::string Value) { FServerName = std::move(Value); }
  // Shown in the server tree and combobox; handed to the game client.
  const std::string& DisplayName() const { return FDisplayName; }
  void SetDisplayName(std::string Value) { FDisplayName = std::move(Value); }
  // Dotted IPv4 address or host name of the login gate.
  const std::string& Host() const { return FHost; }
  void SetHost(std::string Value) { FHost = std::move(Value); }
  std::int32_t Port() const { return FPort; }
  void SetPort(std::int32_t Value) { FPort = Value; }
  // Handed to the game client with the selected server.
  const std::string& Key() const { return FKey; }
  void SetKey(std::string Value) { FKey = std::move(Value); }
  // The server's own tree image (-1: none); used only when below the image count. It is
  // not the binding image of the base class, which a server item leaves at its default.
  std::int32_t ImageIndex() const { return FServerImageIndex; }
  void SetImageIndex(std::int32_t Value) override { FServerImageIndex = Value; }
  // Set when the player selects the server; never reset.
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }

  // A server without a host or with a port of 0 or less cannot be selected.
  bool Selectable() const { return !FHost.empty() && FPort > 0; }

  void AssignTo(TuCollectionItem& Dest) const override;

  template <class Self, class Visitor>
  static void VisitPublished(Self& self, Visitor&& visit) {
    visit("Name", self.FName);
    visit("GroupName", self.FGroupName);
    visit("ServerName", self.FServerName);
    visit("DisplayName", self.FDisplayName);
    visit("Host", self.FHost);
    visit("Port", self.FPort);
    visit("Key", self.FKey);
    visit("ImageIndex", self.FServerImageIndex);
    visit("Enable", self.FEnable);
  }

 private:
  std::string FGroupName;
  std::string FServerName;
  std::string FDisplayName;
  std::string FHost;
  std::int32_t FPort = 0;
  std::string FKey;
  std::int32_t FServerImageIndex = -1;
  bool FActive = true;
};

// One file kept up to date from the operator's web space.
class TUpdateItem : public TuCollectionItem {
 public:
  std::string_view ClassName() const override { return "TUpdateItem"; }

  const std::string& Url() const { return FUrl; }
  void SetUrl(std::string Value) { FUrl = std::move(Value); }
  // Expected MD5 as 32 hexadecimal digits (any case); empty: the file only has to exist.
  const std::string& Code() const { return FCode; }
  void SetCode(std::string Value) { FCode = std::move(Value); }
  bool Zip() const { return FZip; }
  void SetZip(bool Value) { FZip = Value; }
  // Target folder relative to the game folder ("$..." relative to the resource folder).
  const std::string& Path() const { return FPath; }
  void SetPath(std::string Value) { FPath = std::move(Value); }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string Value) { FFileName = std::move(Value); }
  TupDownKind DownKind() const { return FUPKind; }
  void SetDownKind(TupDownKind Value) { FUPKind = Value; }
  TutDownType DownType() const { return FDownType; }
  void SetDownType(TutDownType Value) { FDownType = Value; }

  void AssignTo(TuCollectionItem& Dest) const override;

  template <class Self, class Visitor>
  static void VisitPublished(Self& self, Visitor&& visit) {
    visit("Name", self.FName);
    visit("Url", self.FUrl);
    visit("Code", self.FCode);
    visit("Zip", self.FZip);
    visit("Path", self.FPath);
    visit("FileName", self.FFileName);
    visit("DownKind", self.FUPKind);
    visit("DownType", self.FDownType);
    visit("Enable", self.FEnable);
  }

 private:
  std::string FUrl;
  std::string FCode;
  bool FZip = false;
  std::string FPath;
  std::string FFileName;
  TupDownKind FUPKind = dkHttp;
  TutDownType FDownType = dtSystem;
};

// One protected file of the game client and its password.
class TSecurityFile : public TuCollectionItem {
 public:
  std::string_view ClassName() const override { return "TSecurityFile"; }

  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string Value) { FFileName = std::move(Value); }
  const std::string& Password() const { return FPassword; }
  void SetPassword(std::string Value) { FPassword = std::move(Value); }

  template <class Self, class Visitor>
  static void VisitPublished(Self& self, Visitor&& visit) {
    visit("Name", self.FName);
    visit("FileName", self.FFileName);
    visit("Password", self.FPassword);
  }

 private:
  std::string FFileName;
  std::string FPassword;
};

class TServerList final : public TuTypedCollection<TServerItem> {
 public:
  using TuTypedCollection::TuTypedCollection;
  std::string_view ClassName() const override { return "TServerList"; }
};

class TUpdateItems final : public TuTypedCollection<TUpdateItem> {
 public:
  using TuTypedCollection::TuTypedCollection;
  std::string_view ClassName() const override { return "TUpdateItems"; }
};

// The protected-file list. Its file form (the security file the game client reads) is
// the object XML of the list, zlib-compressed, enciphered under the security-file key.
class TSecurityFiles final : public TuTypedCollection<TSecurityFile> {
 public:
  using TuTypedCollection::TuTypedCollection;
  std::string_view ClassName() const override { return "TSecurityFiles"; }

  // Appends the security file bytes to Stream. Without a key: the built-in one.
  void SaveToStream(Bytes& Stream) const;
  void SaveToStream(Bytes& Stream, std::string_view Key) const;
  // Writes the same bytes to FileName (replacing it). Throws std::runtime_error.
  void SaveToFile(const std::filesystem::path& FileName) const;
  void SaveToFile(const std::filesystem::path& FileName, std::string_view Key) const;

  // Replaces the items with those of a security file. Throws ServerInfoError (or
  // CipherError) on bytes that are no security file under the key; the list is then
  // left as it was.
  void LoadFromStream(std::span<const std::uint8_t> Stream);
  void LoadFromStream(std::span<const std::uint8_t> Stream, std::string_view Key);
  void LoadFromFile(const std::filesystem::path& FileName);
  void LoadFromFile(const std::filesystem::path& FileName, std::string_view Key);
};

}  // namespace brevlin
