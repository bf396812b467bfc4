/*
 * Copies server and update items field by field, and stores the protected-file list as a security
 * file: its object XML document, compressed and enciphered, then read back the reverse way. Each
 * overload without a key forwards to its keyed twin with the built-in security-file key. The file
 * methods only move bytes between disk and the stream methods.
 */
#include "model/server_items.h"

#include <fstream>

#include "crypto/keys.h"
#include "model/object_xml.h"
#include "model/server_info_text.h"

namespace brevlin {

void TServerItem::AssignTo(TuCollectionItem& Dest) const {
  // The base part is copied first, then the fields of this class.
  TuCollectionItem::AssignTo(Dest);
  // A destination of another item class receives only the base fields.
  if (auto* server = dynamic_cast<TServerItem*>(&Dest)) {
    server->FPort = FPort;
    server->FHost = FHost;
    server->FServerName = FServerName;
    server->FGroupName = FGroupName;
    server->FKey = FKey;
    server->FDisplayName = FDisplayName;
    server->FServerImageIndex = FServerImageIndex;
  }
}

void TUpdateItem::AssignTo(TuCollectionItem& Dest) const {
  TuCollectionItem::AssignTo(Dest);
  if (auto* update = dynamic_cast<TUpdateItem*>(&Dest)) {
    update->FUrl = FUrl;
    update->FCode = FCode;
    update->FZip = FZip;
    update->FFileName = FFileName;
    update->FPath = FPath;
    update->FUPKind = FUPKind;
    update->FDownType = FDownType;
  }
}

void TSecurityFiles::SaveToStream(Bytes& Stream) const { SaveToStream(Stream, KeySet::Builtin().security_file); }

void TSecurityFiles::SaveToStream(Bytes& Stream, std::string_view Key) const {
  // Appends to Stream, keeping whatever bytes it already held.
  Bytes sealed = SealDocument(object_xml::WriteCollectionDocument(*this), Key);
  Stream.insert(Stream.end(), sealed.begin(), sealed.end());
}

void TSecurityFiles::SaveToFile(const std::filesystem::path& FileName) const {
  SaveToFile(FileName, KeySet::Builtin().security_file);
}

void TSecurityFiles::SaveToFile(const std::filesystem::path& FileName, std::string_view Key) const {
  Bytes bytes;
  SaveToStream(bytes, Key);
  std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check lets a failed final flush also raise the error.
  out.close();
  if (!out) throw std::runtime_error("cannot write the security file " + FileName.string());
}

void TSecurityFiles::LoadFromStream(std::span<const std::uint8_t> Stream) {
  LoadFromStream(Stream, KeySet::Builtin().security_file);
}

void TSecurityFiles::LoadFromStream(std::span<const std::uint8_t> Stream, std::string_view Key) {
  // OpenSealedDocument throws on bad bytes before ReadCollectionDocument is reached.
  object_xml::ReadCollectionDocument(OpenSealedDocument(Stream, Key), *this);
}

void TSecurityFiles::LoadFromFile(const std::filesystem::path& FileName) {
  LoadFromFile(FileName, KeySet::Builtin().security_file);
}

void TSecurityFiles::LoadFromFile(const std::filesystem::path& FileName, std::string_view Key) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the security file " + FileName.string());
  // Reads the whole file into memory before deciphering it.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoadFromStream(bytes, Key);
}

}  // namespace brevlin
