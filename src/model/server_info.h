// The server information: everything the operator publishes about one deployment (web
// pages, game servers, update files, protected files, game display defaults,
// micro-client settings, the launcher's current version). It is loaded from the
// server-info text (see server_info_text.h) and lives in the application object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/read_notes.h"
#include "model/server_info_types.h"
#include "model/server_items.h"

namespace brevlin {

// The resource folder used when the published one is empty.
inline constexpr std::string_view kDefaultResFolder = "Resource\\";

class TServerInfo {
 public:
  TServerInfo();
  TServerInfo(const TServerInfo&) = delete;
  TServerInfo& operator=(const TServerInfo&) = delete;

  // Resets what every load publishes afresh (pages, servers, update files, micro-client
  // addresses, display defaults). Keeps the security files, the resource folder, the
  // launcher version, the client settings, the shortcut flag and the account-form options.
  void Clear();

  // Copies every published property of Source, collections item by item.
  void Assign(const TServerInfo& Source);

  // Loads a server-info text (all five layers). An empty or all-blank payload leaves the
  // model untouched. Throws ServerInfoError (or CipherError); a failure before the XML
  // is read leaves the model as it was, one while reading it keeps what was read so far.
  // Without a key: the built-in server-info key. `Notes` hears of what the load passes
  // over or adjusts.
  void LoadFromString(std::string_view Source);
  void LoadFromString(std::string_view Source, std::string_view Key, const object_xml::ReadNotes& Notes = {});
  // Loads from the Base64-decoded bytes (cipher, zlib and XML layers).
  void LoadFromStream(std::span<const std::uint8_t> Stream);
  void LoadFromStream(std::span<const std::uint8_t> Stream, std::string_view Key,
                      const object_xml::ReadNotes& Notes = {});
  // Reads the object XML document itself (no cipher, no zlib) after Clear. Throws
  // ServerInfoError for a document that is not well-formed or too large (model
  // untouched), a bad number or a collection beyond its cap.
  void LoadFromXml(std::string_view Document, const object_xml::ReadNotes& Notes = {});
  // The object XML of the whole model, in the written form.
  std::string SaveToXml() const;

  // Counts of update items by DownType, whatever their Enable.
  std::size_t GetFileCount() const { return FUpdateItems.Count(); }
  std::size_t GetSysFileCount() const { return CountUpdates(dtSystem); }
  std::size_t GetBgFileCount() const { return CountUpdates(dtBackground); }
  std::size_t GetDownIfNeedFileCount() const { return CountUpdates(dtDownIfNeed); }

  const std::string& LoginURL() const { return FLoginURL; }
  void SetLoginURL(std::string Value) { FLoginURL = std::move(Value); }
  const std::string& PayURL() const { return FPayURL; }
  void SetPayURL(std::string Value) { FPayURL = std::move(Value); }
  const std::string& HomeURL() const { return FHomeURL; }
  void SetHomeURL(std::string Value) { FHomeURL = std::move(Value); }
  const std::string& ContactURL() const { return FContactURL; }
  void SetContactURL(std::string Value) { FContactURL = std::move(Value); }
  bool EnabledMini() const { return FEnabledMini; }
  void SetEnabledMini(bool Value) { FEnabledMini = Value; }
  // Micro-client resource site addresses, one per line.
  const std::string& MiniURL() const { return FMiniURL; }
  void SetMiniURL(std::string Value) { FMiniURL = std::move(Value); }
  const std::string& MiniPwd() const { return FMiniPwd; }
  void SetMiniPwd(std::string Value) { FMiniPwd = std::move(Value); }
  // Relative to the game folder, with the Windows separator as published.
  const std::string& ResFolder() const { return FResFolder; }
  void SetResFolder(std::string Value);

  TServerList& ServerList() { return FServerList; }
  const TServerList& ServerList() const { return FServerList; }
  TUpdateItems& UpdateItems() { return FUpdateItems; }
  const TUpdateItems& UpdateItems() const { return FUpdateItems; }
  TSecurityFiles& SecurityFiles() { return FSecurityFiles; }
  const TSecurityFiles& SecurityFiles() const { return FSecurityFiles; }

  TDisplaySize DisplaySize() const { return FDisplaySize; }
  void SetDisplaySize(TDisplaySize Value) { FDisplaySize = Value; }
  bool Do3D() const { return FDo3D; }
  void SetDo3D(bool Value) { FDo3D = Value; }
  bool VBlank() const { return FVBlank; }
  void SetVBlank(bool Value) { FVBlank = Value; }
  bool CreateShortCut() const { return FCreateShortCut; }
  void SetCreateShortCut(bool Value) { FCreateShortCut = Value; }
  bool FullScreen() const { return FFullScreen; }
  void SetFullScreen(bool Value) { FFullScreen = Value; }
  bool ClassicsUI() const { return FClassicsUI; }
  void SetClassicsUI(bool Value) { FClassicsUI = Value; }

  // The launcher's current version: where to download it (empty: no self-update).
  const std::string& LoginVerURL() const { return FLoginVerURL; }
  void SetLoginVerURL(std::string Value) { FLoginVerURL = std::move(Value); }
  const std::string& LoginVerFile() const { return FLoginVerFile; }
  void SetLoginVerFile(std::string Value) { FLoginVerFile = std::move(Value); }
  const std::string& LoginVerMD5() const { return FLoginVerMD5; }
  void SetLoginVerMD5(std::string Value) { FLoginVerMD5 = std::move(Value); }
  TupDownKind LoginVerKind() const { return FLoginVerKind; }
  void SetLoginVerKind(TupDownKind Value) { FLoginVerKind = Value; }
  bool LoginVerZip() const { return FLoginVerZip; }
  void SetLoginVerZip(bool Value) { FLoginVerZip = Value; }

  bool AutoClientType() const { return FAutoClientType; }
  void SetAutoClientType(bool Value) { FAutoClientType = Value; }
  std::uint8_t ClientType() const { return FClientType; }
  void SetClientType(std::uint8_t Value) { FClientType = Value; }
  // Most game clients that may run at once.
  std::uint8_t MaxClient() const { return FMaxClient; }
  void SetMaxClient(std::uint8_t Value) { FMaxClient = Value; }
  std::uint8_t AssistantKind() const { return FAssistantKind; }
  void SetAssistantKind(std::uint8_t Value) { FAssistantKind = Value; }
  // File name of the game client inside the game folder.
  const std::string& ClientFileName() const { return FClientFileName; }
  void SetClientFileName(std::string Value) { FClientFileName = std::move(Value); }

  // The sixteen account-form options are loaded and kept; the account dialogs apply
  // fixed rules and do not read them.
  bool IDLetterNum() const { return FIDLetterNum; }
  bool IDFirstLetter() const { return FIDFirstLetter; }
  bool IDShowName() const { return FIDShowName; }
  bool IDNameReq() const { return FIDNameReq; }
  bool IDShowBirth() const { return FIDShowBirth; }
  bool IDBirthReq() const { return FIDBirthReq; }
  bool IDShowQS() const { return FIDShowQS; }
  bool IDQSReq() const { return FIDQSReq; }
  bool IDShowMail() const { return FIDShowMail; }
  bool IDMailReq() const { return FIDMailReq; }
  bool IDShowQQ() const { return FIDShowQQ; }
  bool IDQQReq() const { return FIDQQReq; }
  bool IDShowID() const { return FIDShowID; }
  bool IDIDReq() const { return FIDIDReq; }
  bool IDShowMobile() const { return FIDShowMobile; }
  bool IDMobileReq() const { return FIDMobileReq; }

  // The published properties in declared order (the element names of the text format).
  // A text property with a setter rule is visited as visit(name, field, rule).
  template <class Self, class Visitor>
  static void VisitPublished(Self& self, Visitor&& visit) {
    visit("LoginURL", self.FLoginURL);
    visit("PayURL", self.FPayURL);
    visit("HomeURL", self.FHomeURL);
    visit("ContactURL", self.FContactURL);
    visit("EnabledMini", self.FEnabledMini);
    visit("MiniURL", self.FMiniURL);
    visit("MiniPwd", self.FMiniPwd);
    visit("ResFolder", self.FResFolder, &ResFolderOrDefault);
    visit("ServerList", self.FServerList);
    visit("UpdateItems", self.FUpdateItems);
    visit("SecurityFiles", self.FSecurityFiles);
    visit("DisplaySize", self.FDisplaySize);
    visit("Do3D", self.FDo3D);
    visit("VBlank", self.FVBlank);
    visit("CreateShortCut", self.FCreateShortCut);
    visit("FullScreen", self.FFullScreen);
    visit("ClassicsUI", self.FClassicsUI);
    visit("LoginVerURL", self.FLoginVerURL);
    visit("LoginVerFile", self.FLoginVerFile);
    visit("LoginVerMD5", self.FLoginVerMD5);
    visit("LoginVerKind", self.FLoginVerKind);
    visit("LoginVerZip", self.FLoginVerZip);
    visit("AutoClientType", self.FAutoClientType);
    visit("ClientType", self.FClientType);
    visit("MaxClient", self.FMaxClient);
    visit("AssistantKind", self.FAssistantKind);
    visit("ClientFileName", self.FClientFileName);
    visit("IDLetterNum", self.FIDLetterNum);
    visit("IDFirstLetter", self.FIDFirstLetter);
    visit("IDShowName", self.FIDShowName);
    visit("IDNameReq", self.FIDNameReq);
    visit("IDShowBirth", self.FIDShowBirth);
    visit("IDBirthReq", self.FIDBirthReq);
    visit("IDShowQS", self.FIDShowQS);
    visit("IDQSReq", self.FIDQSReq);
    visit("IDShowMail", self.FIDShowMail);
    visit("IDMailReq", self.FIDMailReq);
    visit("IDShowQQ", self.FIDShowQQ);
    visit("IDQQReq", self.FIDQQReq);
    visit("IDShowID", self.FIDShowID);
    visit("IDIDReq", self.FIDIDReq);
    visit("IDShowMobile", self.FIDShowMobile);
    visit("IDMobileReq", self.FIDMobileReq);
  }

  // The setter rule of ResFolder: an empty folder becomes "Resource\".
  static std::string ResFolderOrDefault(std::string Value);

 private:
  std::size_t CountUpdates(TutDownType Type) const;

  std::string FLoginURL;
  std::string FPayURL;
  std::string FHomeURL;
  std::string FContactURL;
  bool FEnabledMini = false;
  std::string FMiniURL;
  std::string FMiniPwd;
  std::string FResFolder;
  TServerList FServerList{this};
  TUpdateItems FUpdateItems{this};
  TSecurityFiles FSecurityFiles{this};
  TDisplaySize FDisplaySize = ds1024;
  bool FDo3D = true;
  bool FVBlank = true;
  bool FCreateShortCut = true;
  bool FFullScreen = false;
  bool FClassicsUI = true;
  std::string FLoginVerURL;
  std::string FLoginVerFile;
  std::string FLoginVerMD5;
  TupDownKind FLoginVerKind = dkHttp;
  bool FLoginVerZip = false;
  bool FAutoClientType = true;
  std::uint8_t FClientType = 0;
  std::uint8_t FMaxClient = 3;
  std::uint8_t FAssistantKind = 0;
  std::string FClientFileName = "Client.dat";
  bool FIDLetterNum = false;
  bool FIDFirstLetter = false;
  bool FIDShowName = true;
  bool FIDNameReq = false;
  bool FIDShowBirth = true;
  bool FIDBirthReq = false;
  bool FIDShowQS = true;
  bool FIDQSReq = false;
  bool FIDShowMail = true;
  bool FIDMailReq = false;
  bool FIDShowQQ = true;
  bool FIDQQReq = false;
  bool FIDShowID = true;
  bool FIDIDReq = false;
  bool FIDShowMobile = true;
  bool FIDMobileReq = false;
};

}  // namespace brevlin
