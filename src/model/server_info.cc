/*
 * Implements TServerInfo's reset, copy, save and load chain. LoadFromString extracts and
 * Base64-decodes the payload, LoadFromStream unseals it with a key, and LoadFromXml parses and
 * reads the object XML. SaveToXml writes the same published properties back.
 */
#include "model/server_info.h"

#include <algorithm>

#include "crypto/keys.h"
#include "model/object_xml.h"
#include "model/published_assign.h"
#include "model/server_info_text.h"

namespace brevlin {

TServerInfo::TServerInfo() = default;

std::string TServerInfo::ResFolderOrDefault(std::string Value) {
  // SetResFolder and a load both apply this rule; the load reaches it through the ResFolder entry
  // of VisitPublished, so an empty element yields "Resource\".
  return Value.empty() ? std::string(kDefaultResFolder) : Value;
}

void TServerInfo::SetResFolder(std::string Value) { FResFolder = ResFolderOrDefault(std::move(Value)); }

void TServerInfo::Clear() {
  FUpdateItems.Clear();
  FServerList.Clear();
  FLoginURL.clear();
  FPayURL.clear();
  FHomeURL.clear();
  FContactURL.clear();
  FMiniPwd.clear();
  FMiniURL.clear();
  // These values match the member initialisers, so a cleared model shows the declared defaults.
  FClassicsUI = true;
  FFullScreen = false;
  FVBlank = true;
  FDo3D = true;
  FDisplaySize = ds1024;
  FEnabledMini = false;
  FAssistantKind = 0;
}

void TServerInfo::Assign(const TServerInfo& Source) {
  // Copying onto itself is skipped because AssignPublished clears each collection before refilling
  // it from the source, which would then be empty.
  if (&Source != this) AssignPublished(Source, *this);
}

void TServerInfo::LoadFromString(std::string_view Source) { LoadFromString(Source, KeySet::Builtin().server_info); }

void TServerInfo::LoadFromString(std::string_view Source, std::string_view Key, const object_xml::ReadNotes& Notes) {
  std::string payload = ServerInfoPayload(Source);
  // An empty payload returns before any decoding, so the model stays as it was.
  if (payload.empty()) return;
  LoadFromStream(DecodeServerInfoBase64(payload), Key, Notes);
}

void TServerInfo::LoadFromStream(std::span<const std::uint8_t> Stream) {
  LoadFromStream(Stream, KeySet::Builtin().server_info);
}

void TServerInfo::LoadFromStream(std::span<const std::uint8_t> Stream, std::string_view Key,
                                 const object_xml::ReadNotes& Notes) {
  LoadFromXml(OpenSealedDocument(Stream, Key), Notes);
}

void TServerInfo::LoadFromXml(std::string_view Document, const object_xml::ReadNotes& Notes) {
  pugi::xml_document doc;
  object_xml::ParseDocument(doc, Document);
  // Clear runs only after the parse succeeds, so a rejected document keeps the old model.
  Clear();
  object_xml::ReadObject(doc.document_element(), *this, Notes);
}

std::string TServerInfo::SaveToXml() const {
  pugi::xml_document doc;
  object_xml::AddDeclaration(doc);
  object_xml::WriteObject(doc.append_child("TServerInfo"), *this);
  return object_xml::DocumentText(doc);
}

std::size_t TServerInfo::CountUpdates(TutDownType Type) const {
  auto items = FUpdateItems.All();
  return static_cast<std::size_t>(
      std::count_if(items.begin(), items.end(), [Type](const TUpdateItem& item) { return item.DownType() == Type; }));
}

}  // namespace brevlin
