// brevlin-pack serverinfo and securityfile as an operator runs them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "pack_process.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::ExpectOneLineError;
using testing::Pack;
using testing::ProcessResult;
using testing::ReadFile;

// The data folder comes from a compile definition; both full_server_info files are read from it.
const std::string kData = BREVLIN_MODEL_TEST_DATA;

// Encoding full_server_info.xml must print one line ending in '\n', with no envelope marker and an
// empty stderr. Decoding it must give JSON equal to full_server_info.json. The later blocks check
// the envelope form read from stdin inside a page, and the binding of the text to the keys file it
// was made with.
TEST(PackServerInfo, DecodeGivesBackEveryValueThatEncodeWasGiven) {
  ProcessResult encoded = Pack({"serverinfo", "encode", kData + "/full_server_info.xml"});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
  EXPECT_TRUE(encoded.err.empty()) << encoded.err;
  ASSERT_FALSE(encoded.out.empty());
  EXPECT_EQ(encoded.out.back(), '\n');
  EXPECT_EQ(encoded.out.find("#ServerInfo#"), std::string::npos);

  testing::TempDir dir;
  auto text = dir.Write("text.txt", encoded.out);
  ProcessResult decoded = Pack({"serverinfo", "decode", text.string()});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_EQ(nlohmann::json::parse(decoded.out), nlohmann::json::parse(ReadFile(kData + "/full_server_info.json")));

  // The envelope form, read from standard input inside a page.
  ProcessResult wrapped = Pack({"serverinfo", "encode", "--envelope", kData + "/full_server_info.xml"});
  ASSERT_EQ(wrapped.out.rfind("#ServerInfo#", 0), 0u);
  // "-" makes decode read stdin. The envelope sits between HTML lines, so decode must find it
  // inside other text.
  ProcessResult from_stdin = Pack({"serverinfo", "decode", "-"}, "<html>\n" + wrapped.out + "</html>\n");
  ASSERT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, decoded.out);

  // Under another keys file's server-info key, only that file reads the text back.
  std::string keys = ReadFile(BREVLIN_KEYS_FILE_FOR_TESTS);
  auto at = keys.find("server_info_key");
  ASSERT_NE(at, std::string::npos);
  // " X" is inserted just after the '=' of the server_info_key line, so that file's key value
  // differs from the default file's.
  keys.insert(keys.find('=', at) + 1, " X");
  auto other_keys = dir.Write("other-keys.ini", keys);
  ProcessResult own = Pack({"--keys", other_keys.string(), "serverinfo", "encode", kData + "/full_server_info.xml"});
  ASSERT_EQ(own.exit_code, 0) << own.err;
  // Text made under the other keys must fail to decode with the default keys, and decode to the
  // same JSON with the other keys file.
  EXPECT_EQ(Pack({"serverinfo", "decode", "-"}, own.out).exit_code, 1);
  EXPECT_EQ(Pack({"--keys", other_keys.string(), "serverinfo", "decode", "-"}, own.out).out, decoded.out);
}

// Each command must fail with one line naming its path; args[2] is the first path argument in
// every list. stdout must stay empty. The inputs are a non-numeric number, unclosed XML, a missing
// file, an envelope around undecodable text, whitespace only, and bad XML given to securityfile
// write, which must not create out.dat.
TEST(PackServerInfo, BadInputIsOneLineAndStatusOne) {
  testing::TempDir dir;
  auto bad_number = dir.Write("bad.xml", "<TServerInfo><MaxClient>abc</MaxClient></TServerInfo>");
  auto broken = dir.Write("broken.xml", "<TServerInfo><LoginURL>x</TServerInfo>");
  auto junk = dir.Write("junk.txt", "#ServerInfo#AAAAAAAAAAAAAAAAAAAA#ServerInfo#");
  auto blank = dir.Write("blank.txt", " \r\n");
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"serverinfo", "encode", bad_number.string()},
                                             {"serverinfo", "encode", broken.string()},
                                             {"serverinfo", "encode", (dir / "missing.xml").string()},
                                             {"serverinfo", "decode", junk.string()},
                                             {"serverinfo", "decode", blank.string()},
                                             {"securityfile", "read", junk.string()},
                                             {"securityfile", "write", broken.string(), (dir / "out.dat").string()}}) {
    ProcessResult r = Pack(args);
    ExpectOneLineError(r, args[2]);  // names the file
    EXPECT_TRUE(r.out.empty()) << args[2];
  }
  // A separate run checks that the bad-number message also names the element MaxClient.
  EXPECT_NE(Pack({"serverinfo", "encode", bad_number.string()}).err.find("MaxClient"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
}

// Wraps body in the TServerInfo root element that every case here needs.
std::string Doc(std::string_view body) { return "<TServerInfo>" + std::string(body) + "</TServerInfo>"; }

// Splits on '\n' without keeping an empty piece after a final newline, but keeps unterminated
// trailing text. For example, "a\nb\n" and "a\nb" both give {"a","b"}, and "" gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Whatever the launcher would pass over or adjust is named: by default the document is
// refused, with --lenient it is published with a warning for each.
TEST(PackServerInfo, EncodeNamesEverythingTheLauncherWouldPassOver) {
  // Each body holds exactly one problem. By default encode must exit 1 with empty stdout and two
  // stderr lines: the problem line, naming every entry of named and the document's path, then a
  // verdict mentioning --lenient. With --lenient it must exit 0, print the text, and give one
  // warning naming the same entries.
  struct Case {
    std::string body;
    std::vector<std::string> named;  // each must appear in the problem's line
  };
  // Element paths count children from 1, as in TServerItem[2]. A Port of -4294967296 is reported
  // together with -2147483648. A case-variant duplicate, an unknown top-level Port, an attribute,
  // markup inside a value and stray text are each named.
  const std::vector<Case> cases = {
      {"<ServerList><TServerItem><Host>h</Host></TServerItem></ServerList>", {"ServerList", "(TServerList)"}},
      {"<ServerList>(TServerLists)<TServerItem/></ServerList>", {"ServerList", "(TServerList)"}},
      {"<SecurityFiles/>", {"SecurityFiles", "(TSecurityFiles)"}},
      {"<EnableMini>True</EnableMini>", {"EnableMini", "EnabledMini"}},
      {"<DisplaySize>800x600</DisplaySize>", {"DisplaySize", "800x600", "ds800"}},
      {"<FullScreen>1</FullScreen>", {"FullScreen", "\"1\"", "True"}},
      {"<LoginVerZip></LoginVerZip>", {"LoginVerZip", "True"}},
      {"<MaxClient>256</MaxClient>", {"MaxClient", "256", "255"}},
      {"<ServerList>(TServerList)<TServerItem/><TServerItem><Port>-4294967296</Port></TServerItem></ServerList>",
       {"ServerList/TServerItem[2]/Port", "-2147483648"}},
      {"<ServerList>(TServerList)<TServerItem><Prot>7000</Prot></TServerItem></ServerList>",
       {"ServerList/TServerItem[1]/Prot", "Port"}},
      {"<UpdateItems>(TUpdateItems)<a/><b><DownType>dtNever</DownType></b></UpdateItems>",
       {"UpdateItems/b[2]/DownType", "dtNever", "dtDownIfNeed"}},
      {"<LoginURL>a</LoginURL><loginurl>b</loginurl>", {"loginurl", "LoginURL"}},
      {"<Port>7000</Port>", {"Port"}},
      {"<LoginURL href=\"x\">a</LoginURL>", {"LoginURL", "href"}},
      {"<LoginURL>a<b>bold</b></LoginURL>", {"LoginURL/b"}},
      {"<ServerList>(TServerList)<TServerItem>stray<Host>h</Host></TServerItem></ServerList>",
       {"ServerList/TServerItem[1]", "text"}},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    auto doc = dir.Write("doc.xml", Doc(c.body)).string();
    ProcessResult refused = Pack({"serverinfo", "encode", doc});
    EXPECT_EQ(refused.exit_code, 1) << c.body;
    EXPECT_TRUE(refused.out.empty()) << c.body;
    std::vector<std::string> lines = Lines(refused.err);
    ASSERT_EQ(lines.size(), 2u) << c.body << "\n" << refused.err;  // the problem, then the verdict
    for (const std::string& name : c.named)
      EXPECT_NE(lines[0].find(name), std::string::npos) << name << " in " << lines[0];
    EXPECT_NE(lines[0].find(doc), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("--lenient"), std::string::npos) << lines[1];

    ProcessResult lenient = Pack({"serverinfo", "encode", "--lenient", doc});
    EXPECT_EQ(lenient.exit_code, 0) << c.body << lenient.err;
    EXPECT_FALSE(lenient.out.empty()) << c.body;
    std::vector<std::string> warnings = Lines(lenient.err);
    ASSERT_EQ(warnings.size(), 1u) << c.body << "\n" << lenient.err;
    EXPECT_NE(warnings[0].find("warning"), std::string::npos) << warnings[0];
    for (const std::string& name : c.named) EXPECT_NE(warnings[0].find(name), std::string::npos) << warnings[0];
  }
}

// Three problems in one document give three problem lines and a verdict, four lines in all. Each
// named entry must appear in exactly one problem line, and the verdict must contain "3 ". With
// --lenient the three lines are warnings, and decoding shows MaxClient 300 read as 255,
// EnabledMini left false, and Enable "yes" read as true.
TEST(PackServerInfo, EncodeNamesEveryProblemOfADocumentAndLenientPublishesWhatTheLauncherReads) {
  testing::TempDir dir;
  auto doc = dir.Write("doc.xml", Doc("<EnableMini>True</EnableMini><MaxClient>300</MaxClient>"
                                      "<ServerList>(TServerList)<TServerItem><Host>h</Host><Port>7000</Port>"
                                      "<Enable>yes</Enable></TServerItem></ServerList>"))
                 .string();
  ProcessResult refused = Pack({"serverinfo", "encode", doc});
  EXPECT_EQ(refused.exit_code, 1);
  std::vector<std::string> lines = Lines(refused.err);
  ASSERT_EQ(lines.size(), 4u) << refused.err;  // one line per problem, then the verdict
  for (const char* named : {"EnableMini", "MaxClient", "ServerList/TServerItem[1]/Enable"}) {
    // lines.end() - 1 leaves out the verdict, so a name repeated there does not count.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end() - 1,
                            [&](const std::string& line) { return line.find(named) != std::string::npos; }),
              1)
        << named << " in " << refused.err;
  }
  EXPECT_NE(lines[3].find("3 "), std::string::npos) << refused.err;

  ProcessResult lenient = Pack({"serverinfo", "encode", "--lenient", doc});
  ASSERT_EQ(lenient.exit_code, 0) << lenient.err;
  EXPECT_EQ(Lines(lenient.err).size(), 3u) << lenient.err;
  ProcessResult decoded = Pack({"serverinfo", "decode", "-"}, lenient.out);
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  auto json = nlohmann::json::parse(decoded.out);
  EXPECT_EQ(json["MaxClient"], 255);
  EXPECT_EQ(json["EnabledMini"], false);
  EXPECT_EQ(json["ServerList"][0]["Enable"], true);
}

// What ends or refuses the launcher's load is refused whatever the options.
TEST(PackServerInfo, WhatTheLauncherRefusesIsRefusedEvenWhenLenient) {
  // A MaxClient that is not a number, and a ServerList of 10,001 items, one more than the 10000
  // the help states, must be refused even with --lenient. Each gives a single line on stderr and
  // nothing on stdout.
  testing::TempDir dir;
  std::string items = "<ServerList>(TServerList)";
  for (int i = 0; i < 10'001; ++i) items += "<i/>";
  items += "</ServerList>";
  for (const std::string& body : {std::string("<MaxClient>abc</MaxClient>"), items}) {
    auto doc = dir.Write("doc.xml", Doc(body)).string();
    ProcessResult r = Pack({"serverinfo", "encode", "--lenient", doc});
    EXPECT_EQ(r.exit_code, 1) << body.substr(0, 40);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
  }
}

// The encode help must name every top-level key of the full JSON and every key of the first
// element of each of the three collections. It must also state the collection markers, the 10000
// limit, --lenient, example enumeration values and the "0 to 255" range.
TEST(PackServerInfo, EncodeHelpListsEveryPropertyAndTheCollectionRule) {
  ProcessResult help = Pack({"serverinfo", "encode", "--help"});
  ASSERT_EQ(help.exit_code, 0) << help.err;
  auto full = nlohmann::ordered_json::parse(ReadFile(kData + "/full_server_info.json"));
  std::vector<std::string> names;
  for (auto& [name, value] : full.items()) names.push_back(name);
  for (const char* list : {"ServerList", "UpdateItems", "SecurityFiles"}) {
    for (auto& [name, value] : full[list][0].items()) names.push_back(name);
  }
  for (const std::string& name : names) EXPECT_NE(help.out.find(name), std::string::npos) << name;
  for (const char* rule : {"(TServerList)", "(TUpdateItems)", "(TSecurityFiles)", "10000", "--lenient", "ds800",
                           "dkAlbum", "dtDownIfNeed", "0 to 255"}) {
    EXPECT_NE(help.out.find(rule), std::string::npos) << rule;
  }
}

// The README's example is a complete document that the launcher reads without a
// passed-over element.
TEST(PackServerInfo, TheReadmeExampleEncodesCleanly) {
  // The README path comes from a compile definition. The test takes the first xml code block after
  // the "## Building a launcher" heading; start += 7 skips the seven characters of "```xml\n".
  std::string readme = ReadFile(BREVLIN_README);
  auto section = readme.find("## Building a launcher");
  ASSERT_NE(section, std::string::npos);
  auto start = readme.find("```xml\n", section);
  ASSERT_NE(start, std::string::npos);
  start += 7;
  auto end = readme.find("```", start);
  testing::TempDir dir;
  auto doc = dir.Write("example.xml", readme.substr(start, end - start)).string();
  ProcessResult encoded = Pack({"serverinfo", "encode", doc});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
  // An empty stderr means no warning either, so every element of the example is one the launcher
  // reads.
  EXPECT_TRUE(encoded.err.empty()) << encoded.err;
  ProcessResult decoded = Pack({"serverinfo", "decode", "-"}, encoded.out);
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  auto json = nlohmann::json::parse(decoded.out);
  EXPECT_GE(json["ServerList"].size(), 1u);
  EXPECT_GE(json["UpdateItems"].size(), 1u);
  EXPECT_GE(json["SecurityFiles"].size(), 1u);
}

// Writing and reading a list must turn "&amp;" back into "&", keep the non-ASCII path, and read a
// missing Name or Password as "". read takes the binary file on stdin through "-".
TEST(PackSecurityFile, WriteThenReadGivesTheList) {
  testing::TempDir dir;
  auto doc = dir.Write("list.xml",
                       "<TSecurityFiles>"
                       "<TSecurityFile><Name>a</Name><FileName>Data\\x.wzl</FileName><Password>p&amp;1</Password>"
                       "</TSecurityFile>"
                       "<TSecurityFile><FileName>数据\\y.wzl</FileName></TSecurityFile></TSecurityFiles>");
  ProcessResult written = Pack({"securityfile", "write", doc.string(), (dir / "list.dat").string()});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  ProcessResult read = Pack({"securityfile", "read", "-"}, ReadFile(dir / "list.dat"));
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(nlohmann::json::parse(read.out), nlohmann::json::parse(R"([
    {"Name": "a", "FileName": "Data\\x.wzl", "Password": "p&1"},
    {"Name": "", "FileName": "数据\\y.wzl", "Password": ""}])"));
}

// Each document must make write fail with one line naming the document's path and the entry, and
// out.dat must not be created. Entries are counted from 1, and an entry with a Name is also named
// by it, as in "entry 2" with "\"second\"". Afterwards an empty TSecurityFiles is accepted and
// reads back as "[]\n".
TEST(PackSecurityFile, WriteRefusesADocumentThatIsNoFileListAndNamesTheEntry) {
  testing::TempDir dir;
  struct Case {
    const char* what;
    const char* document;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"a server-information document",
       "<TServerInfo><LoginURL>http://a/</LoginURL><ServerList>(TServerList)<TServerItem/></ServerList></TServerInfo>",
       {"TServerInfo", "TSecurityFiles"}},
      {"an entry without its file name",
       "<TSecurityFiles><TSecurityFile><FileName>a.wzl</FileName></TSecurityFile>"
       "<TSecurityFile><Name>second</Name><Password>p</Password></TSecurityFile></TSecurityFiles>",
       {"entry 2", "\"second\"", "FileName"}},
      {"a misspelt file name element",
       "<TSecurityFiles><TSecurityFile><FilePath>a.wzl</FilePath></TSecurityFile></TSecurityFiles>",
       {"entry 1", "FileName"}},
      {"an empty file name",
       "<TSecurityFiles><TSecurityFile><FileName></FileName></TSecurityFile></TSecurityFiles>",
       {"entry 1", "FileName"}},
  };
  for (const Case& c : cases) {
    auto doc = dir.Write("list.xml", c.document);
    ProcessResult r = Pack({"securityfile", "write", doc.string(), (dir / "out.dat").string()});
    EXPECT_EQ(r.exit_code, 1) << c.what;
    // This checks a single line, not the "brevlin-pack: " prefix that ExpectOneLineError also
    // requires.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": " << r.err;
    for (const std::string& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(doc.string()), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.dat")) << c.what;
  }

  // An empty list is a list.
  auto empty = dir.Write("empty.xml", "<TSecurityFiles/>");
  ProcessResult r = Pack({"securityfile", "write", empty.string(), (dir / "out.dat").string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Pack({"securityfile", "read", (dir / "out.dat").string()}).out, "[]\n");
}

}  // namespace
}  // namespace brevlin
