/*
 * Checks the server-info model TServerInfo: its Create defaults, loading from page text or plain
 * XML, Clear, writing back to XML, Assign, and the server-list, update-item and security-file
 * collections it holds. Most tests compare whole snapshots from ServerInfoToJson, one key per
 * published property, with expected values. A load runs in steps: find the #ServerInfo# envelope,
 * open the sealed text, count the markup, then run Clear and read the elements in order. The tests
 * fix what each step leaves when it fails. Numbers outside their range are clamped, numbers that
 * don't parse end the load, and collections are capped.
 */
#include "model/server_info.h"

#include <gtest/gtest.h>

#include <set>

#include "crypto/keys.h"
#include "model/server_info_json.h"
#include "model/server_info_limits.h"
#include "model/server_info_text.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using Json = nlohmann::ordered_json;

// A document in which every property differs from its Create value, as the load test checks.
std::string FullDocument() { return testing::ReadFile(BREVLIN_MODEL_TEST_DATA "/full_server_info.xml"); }

// Gives sealed text under the built-in server-info key. LoadFromString accepts it with or without
// #ServerInfo# markers around it.
std::string Seal(std::string_view xml) { return SealServerInfoDocument(xml, KeySet::Builtin().server_info, false); }

// Wraps element text in the root element, so a test can load a document holding only the elements
// it checks.
std::string Doc(std::string_view body) { return "<TServerInfo>" + std::string(body) + "</TServerInfo>"; }

Json Snapshot(const TServerInfo& info) { return ServerInfoToJson(info); }

// The values Create gives every published property.
const Json kCreateValues = Json::parse(R"({
  "LoginURL": "", "PayURL": "", "HomeURL": "", "ContactURL": "", "EnabledMini": false, "MiniURL": "",
  "MiniPwd": "", "ResFolder": "", "ServerList": [], "UpdateItems": [], "SecurityFiles": [],
  "DisplaySize": "ds1024", "Do3D": true, "VBlank": true, "CreateShortCut": true, "FullScreen": false,
  "ClassicsUI": true, "LoginVerURL": "", "LoginVerFile": "", "LoginVerMD5": "", "LoginVerKind": "dkHttp",
  "LoginVerZip": false, "AutoClientType": true, "ClientType": 0, "MaxClient": 3, "AssistantKind": 0,
  "ClientFileName": "Client.dat",
  "IDLetterNum": false, "IDFirstLetter": false, "IDShowName": true, "IDNameReq": false, "IDShowBirth": true,
  "IDBirthReq": false, "IDShowQS": true, "IDQSReq": false, "IDShowMail": true, "IDMailReq": false,
  "IDShowQQ": true, "IDQQReq": false, "IDShowID": true, "IDIDReq": false, "IDShowMobile": true,
  "IDMobileReq": false})");

// The properties Clear resets (to their Create values); every other one keeps its value.
const std::set<std::string> kClearedByClear = {
    "UpdateItems", "ServerList", "LoginURL", "PayURL", "HomeURL",     "ContactURL",  "MiniPwd",      "MiniURL",
    "ClassicsUI",  "FullScreen", "VBlank",   "Do3D",   "DisplaySize", "EnabledMini", "AssistantKind"};

TEST(ServerInfoModel, CreateGivesTheDefaultOfEveryProperty) {
  TServerInfo info;
  EXPECT_EQ(Snapshot(info), kCreateValues);
  // 43 is the number of entries in kCreateValues.
  EXPECT_EQ(Snapshot(info).size(), 43u);  // every published property is present

  TServerItem server;
  EXPECT_EQ(server.ImageIndex(), -1);
  // The item's own ImageIndex hides the base class's: called through TServerItem it gives -1,
  // through TuCollectionItem it gives 8.
  EXPECT_EQ(server.TuCollectionItem::ImageIndex(), 8);
  EXPECT_EQ(server.Port(), 0);
  EXPECT_TRUE(server.Enable());
  EXPECT_TRUE(server.Active());
  EXPECT_FALSE(server.Selectable());
  TUpdateItem update;
  EXPECT_FALSE(update.Zip());
  EXPECT_EQ(update.DownKind(), dkHttp);
  EXPECT_EQ(update.DownType(), dtSystem);
  EXPECT_EQ(info.ServerList().ImageIndex(), 7);
  EXPECT_TRUE(info.ServerList().FillToTreeView());
  // The server list's owner is the model that holds it.
  EXPECT_EQ(info.ServerList().GetOwner(), &info);
}

TEST(ServerInfoModel, LoadsEveryPropertyOfAFullTextThroughAllLayers) {
  TServerInfo info;
  // The sealed text sits between two #ServerInfo# markers inside a page, with markup and line ends
  // on both sides.
  info.LoadFromString("<html><body>\r\n#ServerInfo#" + Seal(FullDocument()) + "#ServerInfo#\r\n</body></html>");

  EXPECT_EQ(info.LoginURL(), "http://news.example.test/login.html?a=1&b=2");
  EXPECT_EQ(info.MiniURL(), "http://res1.example.test/\nhttp://res2.example.test");
  EXPECT_EQ(info.ResFolder(), "Data\\Res\\");
  EXPECT_EQ(info.DisplaySize(), ds800);
  EXPECT_EQ(info.LoginVerKind(), dkAlbum);
  EXPECT_EQ(info.MaxClient(), 5);
  EXPECT_TRUE(info.IDMobileReq());
  ASSERT_EQ(info.ServerList().Count(), 2u);
  const TServerItem& s1 = info.ServerList().Items(0);
  EXPECT_EQ(s1.Name(), "s1");
  EXPECT_EQ(s1.GroupName(), "电信区");
  EXPECT_EQ(s1.DisplayName(), "电信一区");
  EXPECT_EQ(s1.Host(), "127.0.0.1");
  EXPECT_EQ(s1.Port(), 7000);
  EXPECT_EQ(s1.Key(), "K1");
  EXPECT_EQ(s1.ImageIndex(), 2);
  EXPECT_FALSE(s1.Enable());
  // The second server has no ImageIndex element, so it keeps -1 from the item's Create value.
  EXPECT_EQ(info.ServerList().Items(1).ImageIndex(), -1);  // missing element keeps the item default
  ASSERT_EQ(info.UpdateItems().Count(), 1u);
  const TUpdateItem& u = info.UpdateItems().Items(0);
  EXPECT_EQ(u.DownKind(), dkFtp);
  EXPECT_EQ(u.DownType(), dtBackground);
  EXPECT_TRUE(u.Zip());
  EXPECT_EQ(u.Path(), "$Map\\");
  ASSERT_EQ(info.SecurityFiles().Count(), 1u);
  EXPECT_EQ(info.SecurityFiles().Items(0).Password(), "p<w>d");

  // Every property differs from its Create value in the full document.
  Json loaded = Snapshot(info);
  // Every property changes here, so the Clear, missing-element and Assign tests below see a change
  // in each one.
  for (auto& [name, value] : kCreateValues.items()) EXPECT_NE(loaded[name], value) << name;
}

TEST(ServerInfoModel, ClearResetsItsPropertiesAndKeepsTheOthers) {
  TServerInfo info;
  info.LoadFromXml(FullDocument());
  Json before = Snapshot(info);
  // Each property either goes back to its Create value, if listed in kClearedByClear, or keeps the
  // loaded value.
  info.Clear();
  Json after = Snapshot(info);
  for (auto& [name, value] : after.items()) {
    if (kClearedByClear.count(name)) {
      EXPECT_EQ(value, kCreateValues[name]) << name;
    } else {
      EXPECT_EQ(value, before[name]) << name;
    }
  }
}

TEST(ServerInfoModel, AMissingElementKeepsTheClearValueElseThePreviousOne) {
  TServerInfo info;
  info.LoadFromXml(FullDocument());
  Json previous = Snapshot(info);
  // A load runs Clear first, so a document holding only PayURL still resets every cleared
  // property. Properties outside kClearedByClear keep what the full document set.
  info.LoadFromString(Seal(Doc("<PayURL>http://pay2.example.test/</PayURL>")));
  Json after = Snapshot(info);
  for (auto& [name, value] : after.items()) {
    if (name == "PayURL") {
      EXPECT_EQ(value, "http://pay2.example.test/");
    } else if (kClearedByClear.count(name)) {
      EXPECT_EQ(value, kCreateValues[name]) << name;
    } else {
      EXPECT_EQ(value, previous[name]) << name;  // e.g. SecurityFiles, ResFolder, MaxClient
    }
  }
}

TEST(ServerInfoModel, ElementNamesMatchInAnyCaseAndTheFirstOneWins) {
  TServerInfo info;
  // Element names are compared without regard to case. The first loginurl beats LOGINURL, the
  // Unknown element is skipped, and an item element under a collection is read whatever its own
  // name is.
  info.LoadFromXml(
      Doc("<loginurl>first</loginurl><LOGINURL>second</LOGINURL><maxCLIENT>7</maxCLIENT>"
          "<Unknown>x</Unknown>"
          "<serverlist>(TServerList)<anything><displayname>D</displayname><HOST>h</HOST><port>1</port></anything>"
          "</serverlist>"));
  EXPECT_EQ(info.LoginURL(), "first");
  EXPECT_EQ(info.MaxClient(), 7);
  ASSERT_EQ(info.ServerList().Count(), 1u);
  EXPECT_EQ(info.ServerList().Items(0).DisplayName(), "D");
  EXPECT_EQ(info.ServerList().Items(0).Host(), "h");
  EXPECT_EQ(info.ServerList().Items(0).Port(), 1);
}

TEST(ServerInfoModel, BooleansAndEnumerationsGoByValueName) {
  struct Case {
    const char* element;
    const char* property;
    Json expected;
  };
  // A value is set only when the text is one of the value names. Text that names none, such as
  // "no", "1", "ds640" or "2", leaves the Create value in place without an error. The kind names
  // are taken as spelled, including dt360NetDisk next to dkBAIDUNetDisk.
  for (const Case& c :
       {Case{"<FullScreen>True</FullScreen>", "FullScreen", true}, Case{"<Do3D>False</Do3D>", "Do3D", false},
        Case{"<Do3D>no</Do3D>", "Do3D", true},  // no such name: unchanged
        Case{"<Do3D>1</Do3D>", "Do3D", true}, Case{"<DisplaySize>dsNormal</DisplaySize>", "DisplaySize", "dsNormal"},
        Case{"<DisplaySize>ds640</DisplaySize>", "DisplaySize", "ds1024"},
        Case{"<DisplaySize>2</DisplaySize>", "DisplaySize", "ds1024"},
        Case{"<LoginVerKind>dt360NetDisk</LoginVerKind>", "LoginVerKind", "dt360NetDisk"},
        Case{"<LoginVerKind>dkBAIDUNetDisk</LoginVerKind>", "LoginVerKind", "dkBAIDUNetDisk"}}) {
    TServerInfo info;
    info.LoadFromXml(Doc(c.element));
    EXPECT_EQ(Snapshot(info)[c.property], c.expected) << c.element;
  }
}

TEST(ServerInfoModel, ANumberThatDoesNotParseEndsTheLoadKeepingWhatWasRead) {
  // Each is text the number reader rejects: empty, trailing letters, a space inside the digits, a
  // space after the sign, hexadecimal, and exponent form.
  for (const char* bad : {"<MaxClient>abc</MaxClient>", "<MaxClient></MaxClient>", "<MaxClient>3x</MaxClient>",
                          "<MaxClient>- 1</MaxClient>", "<ClientType>0x10</ClientType>",
                          "<ServerList>(TServerList)<TServerItem><Port>70 00</Port></TServerItem></ServerList>",
                          "<ServerList>(TServerList)<TServerItem><Port>1e3</Port></TServerItem></ServerList>"}) {
    TServerInfo info;
    EXPECT_THROW(info.LoadFromString(
                     Seal(Doc(std::string("<LoginURL>read</LoginURL>") + bad + "<AssistantKind>9</AssistantKind>"))),
                 ServerInfoError)
        << bad;
    EXPECT_EQ(info.LoginURL(), "read") << bad;  // properties before the bad one are set
    EXPECT_EQ(info.AssistantKind(), 0) << bad;  // the ones after it are not
  }
}

// One slip in a number must not leave every player without a server list: the value is
// taken at the nearest end of its property's range and the load goes on.
TEST(ServerInfoModel, ANumberOutOfItsRangeIsTakenAtTheNearestBound) {
  struct Case {
    std::string element;
    std::int64_t max_client, client_type, port;
  };
  const std::string item_start = "<ServerList>(TServerList)<TServerItem><Port>";
  const std::string item_end = "</Port></TServerItem></ServerList>";
  // Each case gives the expected MaxClient, ClientType and port. MaxClient and ClientType are held
  // to 0..255, so 256 gives 255 and -1 gives 0. Port is held to the 32-bit signed range:
  // 4294967296 gives 2147483647 and -2147483649 gives -2147483648. Spaces around the number and a
  // leading plus sign are accepted.
  const std::vector<Case> cases = {
      Case{"<MaxClient>256</MaxClient>", 255, 0, 1},
      Case{"<MaxClient>-1</MaxClient>", 0, 0, 1},
      Case{"<MaxClient> 255 </MaxClient>", 255, 0, 1},
      Case{"<MaxClient>+7</MaxClient>", 7, 0, 1},
      Case{"<ClientType>99999999999999999999999999</ClientType>", 3, 255, 1},
      Case{"<ClientType>-99999999999999999999999999</ClientType>", 3, 0, 1},
      Case{item_start + "4294967296" + item_end, 3, 0, 2147483647},
      Case{item_start + "-2147483649" + item_end, 3, 0, -2147483648LL},
      Case{item_start + "-5" + item_end, 3, 0, -5},  // in range: kept as it is
  };
  for (const Case& c : cases) {
    TServerInfo info;
    std::string body = c.element;
    // Cases without a server list get one item with port 1, so the port check always has an item
    // to read.
    if (body.find("ServerList") == std::string::npos) body += item_start + "1" + item_end;
    info.LoadFromString(Seal(Doc("<LoginURL>read</LoginURL>" + body + "<AssistantKind>9</AssistantKind>")));
    EXPECT_EQ(info.MaxClient(), c.max_client) << c.element;
    EXPECT_EQ(info.ClientType(), c.client_type) << c.element;
    ASSERT_EQ(info.ServerList().Count(), 1u) << c.element;
    EXPECT_EQ(info.ServerList().Items(0).Port(), c.port) << c.element;
    EXPECT_EQ(info.AssistantKind(), 9) << c.element;  // the load went on
  }
}

TEST(ServerInfoModel, ACollectionLoadsOnlyUnderItsOwnClassName) {
  // Loads the full document first, so each case starts with one server and one security file. It
  // then loads the body, which runs Clear before anything is read.
  auto load = [](std::string_view body) {
    auto info = std::make_unique<TServerInfo>();
    info->LoadFromXml(FullDocument());  // one server list entry set and one security file
    info->LoadFromXml(Doc(body));
    return info;
  };
  const char* item = "<TSecurityFile><FileName>new</FileName></TSecurityFile>";
  // The server list is emptied by Clear whatever its element holds.
  EXPECT_EQ(
      load("<ServerList>(TUpdateItems)<TServerItem><Host>h</Host></TServerItem></ServerList>")->ServerList().Count(),
      0u);
  // Security files survive Clear, so a wrong class name keeps the previous list.
  for (std::string text : {"(TUpdateItems)", "(tsecurityfiles)", "", "TSecurityFiles", "(TSecurityFiles"}) {
    auto info = load("<SecurityFiles>" + text + item + "</SecurityFiles>");
    ASSERT_EQ(info->SecurityFiles().Count(), 1u) << text;
    EXPECT_EQ(info->SecurityFiles().Items(0).FileName(), "Data\\Prguse.wzl") << text;
  }
  auto info = load(std::string("<SecurityFiles>\n  (TSecurityFiles)\n  ") + item + item + "</SecurityFiles>");
  ASSERT_EQ(info->SecurityFiles().Count(), 2u);
  EXPECT_EQ(info->SecurityFiles().Items(1).FileName(), "new");
  // The right class name with no items gives an empty list, replacing the previous one.
  EXPECT_EQ(load("<SecurityFiles>(TSecurityFiles)</SecurityFiles>")->SecurityFiles().Count(), 0u);
}

// Joins part to itself times times; a times of 0 gives an empty string.
std::string Repeat(std::string_view part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += part;
  return out;
}

// A few hundred KB of text can inflate to millions of items; beyond the cap the whole
// text is refused, and the message names the collection.
TEST(ServerInfoModel, ACollectionBeyondItsCapIsRefused) {
  struct Case {
    const char* element;
    const char* class_text;
  };
  for (const Case& c : {Case{"ServerList", "(TServerList)"}, Case{"UpdateItems", "(TUpdateItems)"},
                        Case{"SecurityFiles", "(TSecurityFiles)"}}) {
    // Builds a document whose collection holds the given number of empty <i/> items under the
    // right class name.
    auto collection = [&](std::size_t items) {
      return Doc(std::string("<") + c.element + ">" + c.class_text + Repeat("<i/>", items) + "</" + c.element + ">");
    };
    TServerInfo info;
    // Exactly kMaxCollectionItems items load. One more throws, and the message must name the
    // collection element.
    info.LoadFromXml(collection(kMaxCollectionItems));
    EXPECT_EQ(Snapshot(info)[c.element].size(), kMaxCollectionItems) << c.element;
    try {
      info.LoadFromXml(collection(kMaxCollectionItems + 1));
      ADD_FAILURE() << c.element << " beyond the cap was loaded";
    } catch (const ServerInfoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.element), std::string::npos) << e.what();
    }
  }
}

// What decides the size of the XML tree is counted before the tree is built: tags and
// attributes, whatever they name (elements the launcher passes over cost memory too).
TEST(ServerInfoModel, ADocumentWithMoreMarkupThanTheCapIsRefused) {
  const std::size_t room = kMaxDocumentMarkup - 2;  // the root element's two tags
  TServerInfo info;
  // Each ' a=''' counts once and the <x/> tag once. So room - 1 attributes plus the tag fill the
  // cap exactly, while room attributes exceed it by one.
  EXPECT_NO_THROW(info.LoadFromXml(Doc("<x" + Repeat(" a=''", room - 1) + "/>")));
  EXPECT_THROW(info.LoadFromXml(Doc("<x" + Repeat(" a=''", room) + "/>")), ServerInfoError);
  // room + 1 empty elements exceed the cap by one as well.
  EXPECT_THROW(info.LoadFromXml(Doc(Repeat("<x/>", room + 1))), ServerInfoError);
  EXPECT_THROW(info.LoadFromString(Seal(Doc("<LoginURL>x</LoginURL>" + Repeat("<x/>", room + 1)))), ServerInfoError);
  EXPECT_EQ(info.LoginURL(), "");  // refused before anything was read
}

TEST(ServerInfoModel, AnEmptyResFolderElementGivesTheDefaultFolder) {
  TServerInfo fresh;
  fresh.LoadFromXml(Doc("<LoginURL>x</LoginURL>"));
  EXPECT_EQ(fresh.ResFolder(), "");  // no element: the Create value stays
  for (const char* element : {"<ResFolder></ResFolder>", "<ResFolder/>", "<resfolder></resfolder>"}) {
    TServerInfo info;
    info.LoadFromXml(Doc(element));
    EXPECT_EQ(info.ResFolder(), "Resource\\") << element;
  }
  TServerInfo info;
  info.LoadFromXml(Doc("<ResFolder>Mine\\</ResFolder>"));
  // With no ResFolder element, the folder set by the earlier load stays, because Clear does not
  // reset it.
  info.LoadFromXml(Doc("<LoginURL>x</LoginURL>"));
  EXPECT_EQ(info.ResFolder(), "Mine\\");
  // The setter applies the same rule: empty text becomes Resource\\.
  info.SetResFolder("");
  EXPECT_EQ(info.ResFolder(), "Resource\\");
  info.LoadFromXml(Doc("<ResFolder>  </ResFolder>"));
  EXPECT_EQ(info.ResFolder(), "  ");  // texts are taken as they are
}

TEST(ServerInfoModel, CountsUpdateItemsByTypeWhateverTheirEnable) {
  TServerInfo info;
  info.LoadFromXml(
      Doc("<UpdateItems>(TUpdateItems)<I><DownType>dtSystem</DownType></I>"
          "<I><DownType>dtSystem</DownType><Enable>False</Enable></I><I><DownType>dtBackground</DownType></I>"
          "</UpdateItems>"));
  // The counts go by DownType alone. The disabled dtSystem item still counts, and the fourth count
  // is 0 for these two types.
  EXPECT_EQ(info.GetFileCount(), 3u);
  EXPECT_EQ(info.GetSysFileCount(), 2u);
  EXPECT_EQ(info.GetBgFileCount(), 1u);
  EXPECT_EQ(info.GetDownIfNeedFileCount(), 0u);
}

TEST(ServerInfoModel, AFailureBeforeTheXmlLeavesTheModelAsItWas) {
  TServerInfo info;
  info.LoadFromXml(FullDocument());
  Json before = Snapshot(info);
  std::string good = Seal(Doc("<LoginURL>x</LoginURL>"));
  std::string other_key = SealServerInfoDocument(Doc("<LoginURL>x</LoginURL>"), "another key", false);
  std::string not_xml = Seal("<TServerInfo><LoginURL>x</TServerInfo>");
  for (const std::string& text :
       {std::string("not base64 at all!"), good.substr(0, good.size() / 2), std::string("QUJD"), other_key, not_xml}) {
    EXPECT_ANY_THROW(info.LoadFromString(text)) << text;
    EXPECT_EQ(Snapshot(info), before) << text;
  }
}

TEST(ServerInfoModel, ABlankTextLeavesTheModelUntouched) {
  TServerInfo info;
  info.LoadFromXml(FullDocument());
  Json before = Snapshot(info);
  // Empty text, whitespace only, and markers with only whitespace between them all count as no
  // text: no error and no change.
  for (const char* text : {"", "   \r\n\t ", "page #ServerInfo#  \t  #ServerInfo# page"}) {
    EXPECT_NO_THROW(info.LoadFromString(text)) << text;
    EXPECT_EQ(Snapshot(info), before) << text;
  }
}

TEST(ServerInfoModel, WrittenFormReadsBack) {
  TServerInfo info;
  info.LoadFromXml(FullDocument());
  TServerInfo copy;
  // SaveToXml output, loaded into a fresh model, must give the same snapshot.
  copy.LoadFromXml(info.SaveToXml());
  EXPECT_EQ(Snapshot(copy), Snapshot(info));
}

TEST(ServerInfoModel, AssignCopiesEveryPublishedPropertyAndSharesNothing) {
  TServerInfo info;
  info.LoadFromXml(FullDocument());  // every property differs from its Create value
  TServerInfo copy;
  // This stale item must be replaced by the copy, not kept next to it.
  copy.ServerList().Add().SetHost("stale");
  copy.Assign(info);
  EXPECT_EQ(Snapshot(copy), Snapshot(info));
  // The source is changed after Assign, yet the copy keeps two servers and the old password, so
  // Assign copied the collections and their items instead of sharing them.
  info.Clear();
  info.SecurityFiles().Items(0).SetPassword("changed");
  EXPECT_EQ(copy.ServerList().Count(), 2u);
  EXPECT_EQ(copy.SecurityFiles().Items(0).Password(), "p<w>d");
}

TEST(ServerInfoCollections, InsertDeleteFindAndAssign) {
  TServerInfo info;
  TServerList& list = info.ServerList();
  list.Add().SetName("b");
  list.Insert(0).SetName("a");
  list.Add().SetName("C");
  EXPECT_EQ(list.Items(0).Name(), "a");
  // FindByName ignores case: "c" finds the item named "C".
  EXPECT_EQ(list.FindByName("c"), &list.Items(2));
  TuCollectionItem* found = nullptr;
  EXPECT_FALSE(list.TryGetByName("d", found));
  // Deleting index 1 leaves a and C, so index 2 is past the end. Insert at a position beyond Count
  // throws as well.
  list.Delete(1);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_THROW(list.Items(2), std::out_of_range);
  EXPECT_THROW(list.Insert(5), std::out_of_range);

  TServerItem& from = list.Items(0);
  from.SetHost("h");
  from.SetPort(7000);
  from.SetImageIndex(4);
  from.SetEnable(false);
  from.SetActive(false);
  TServerItem to;
  // AssignTo copies into the target: name, host, port, image index and Enable come across.
  from.AssignTo(to);
  EXPECT_EQ(to.Name(), "a");
  EXPECT_EQ(to.Host(), "h");
  EXPECT_EQ(to.Port(), 7000);
  EXPECT_EQ(to.ImageIndex(), 4);
  EXPECT_FALSE(to.Enable());
  EXPECT_TRUE(to.Active());  // not copied

  TUpdateItem update;
  update.SetDownKind(dkAlbum);
  update.SetCode("c");
  TUpdateItem update_copy;
  update.AssignTo(update_copy);
  EXPECT_EQ(update_copy.DownKind(), dkAlbum);
  EXPECT_EQ(update_copy.Code(), "c");
}

}  // namespace
}  // namespace brevlin
