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

const std::string kData = BREVLIN_MODEL_TEST_DATA;

TEST(PackServerInfo, DecodeGivesBackEveryValueThatEncodeWasGiven) {
  ProcessResult encoded = Pack({"serverinfo", "encode", kData + "/full_server_info.xml"});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.err;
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
  ProcessResult from_stdin = Pack({"serverinfo", "decode", "-"}, "<html>\n" + wrapped.out + "</html>\n");
  ASSERT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, decoded.out);

  // Under another keys file's server-info key, only that file reads the text back.
  std::string keys = ReadFile(BREVLIN_KEYS_FILE_FOR_TESTS);
  auto at = keys.find("server_info_key");
  ASSERT_NE(at, std::string::npos);
  keys.insert(keys.find('=', at) + 1, " X");
  auto other_keys = dir.Write("other-keys.ini", keys);
  ProcessResult own = Pack({"--keys", other_keys.string(), "serverinfo", "encode", kData + "/full_server_info.xml"});
  ASSERT_EQ(own.exit_code, 0) << own.err;
  EXPECT_EQ(Pack({"serverinfo", "decode", "-"}, own.out).exit_code, 1);
  EXPECT_EQ(Pack({"--keys", other_keys.string(), "serverinfo", "decode", "-"}, own.out).out, decoded.out);
}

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
  EXPECT_NE(Pack({"serverinfo", "encode", bad_number.string()}).err.find("MaxClient"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
}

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

}  // namespace
}  // namespace brevlin
