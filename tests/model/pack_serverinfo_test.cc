// brevlin-pack serverinfo / securityfile, run in-process the way the tool's main runs
// them (an exception becomes one line on standard error and exit status 1).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cmd_serverinfo.h"
#include "support/temp_dir.h"

namespace brevlin::pack {
namespace {

// What one run leaves behind: the exit status the tool's main would give, everything written to
// standard output, and the exception's message, if any.
struct Result {
  int status = 0;
  std::string out;
  std::string err;
};

// Builds a fresh app holding only the serverinfo and securityfile commands with the built-in key
// set, then runs one command line with standard input fed from input and standard output captured.
// Both stream buffers are put back after the try block, so they are restored whether the command
// returned or threw.
Result RunPack(std::vector<std::string> args, const std::string& input = "") {
  CLI::App app{"brevlin-pack"};
  app.require_subcommand(1);
  AddServerInfoCommands(app, [] { return KeySet::Builtin(); });
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last-first
  std::istringstream in(input);
  std::ostringstream out;
  auto* old_in = std::cin.rdbuf(in.rdbuf());
  auto* old_out = std::cout.rdbuf(out.rdbuf());
  Result r;
  try {
    app.parse(args);
  } catch (const std::exception& e) {
    r.status = 1;
    // Only what() is kept, with no prefix or newline added, so the tests can check that the
    // message itself is one line.
    r.err = e.what();
  }
  std::cin.rdbuf(old_in);
  std::cout.rdbuf(old_out);
  // Output written before an exception is kept, so a test can check that a failing command printed
  // nothing.
  r.out = out.str();
  return r;
}

// Folder of the reference files full_server_info.xml and full_server_info.json used below.
const std::string kData = BREVLIN_MODEL_TEST_DATA;

TEST(PackServerInfo, DecodeGivesBackEveryValueThatEncodeWasGiven) {
  // Without --envelope, the encoded text has no #ServerInfo# markers and ends with a newline.
  Result encoded = RunPack({"serverinfo", "encode", kData + "/full_server_info.xml"});
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  ASSERT_EQ(encoded.out.back(), '\n');
  EXPECT_EQ(encoded.out.find("#ServerInfo#"), std::string::npos);

  testing::TempDir dir;
  auto text = dir.Write("text.txt", encoded.out);
  Result decoded = RunPack({"serverinfo", "decode", text.string()});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  // Compared as parsed JSON, so key order and spacing in the output don't matter.
  EXPECT_EQ(nlohmann::json::parse(decoded.out),
            nlohmann::json::parse(testing::ReadFile(kData + "/full_server_info.json")));

  // The envelope form, read from standard input inside a page.
  Result wrapped = RunPack({"serverinfo", "encode", "--envelope", kData + "/full_server_info.xml"});
  // rfind from position 0 checks only the start: the envelope form begins with the marker.
  ASSERT_EQ(wrapped.out.rfind("#ServerInfo#", 0), 0u);
  // The argument "-" reads standard input. The page around the envelope must be skipped, and the
  // output must equal the plain form's decode byte for byte.
  Result from_stdin = RunPack({"serverinfo", "decode", "-"}, "<html>\n" + wrapped.out + "</html>\n");
  ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, decoded.out);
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
    // Every failing command must report only through err: status 1, a single line that contains
    // its file argument args[2], and nothing on standard output.
    Result r = RunPack(args);
    EXPECT_EQ(r.status, 1) << args[2];
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(args[2]), std::string::npos) << r.err;  // names the file
    EXPECT_TRUE(r.out.empty());
  }
  // The failed write must not leave a partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
}

TEST(PackSecurityFile, WriteThenReadGivesTheList) {
  testing::TempDir dir;
  auto doc = dir.Write("list.xml",
                       "<TSecurityFiles>"
                       "<TSecurityFile><Name>a</Name><FileName>Data\\x.wzl</FileName><Password>p&amp;1</Password>"
                       "</TSecurityFile>"
                       "<TSecurityFile><FileName>数据\\y.wzl</FileName></TSecurityFile></TSecurityFiles>");
  // The second entry has no Name or Password element, so read gives both back as empty strings;
  // the &amp; entity comes back as &.
  Result written = RunPack({"securityfile", "write", doc.string(), (dir / "list.dat").string()});
  ASSERT_EQ(written.status, 0) << written.err;
  Result read = RunPack({"securityfile", "read", (dir / "list.dat").string()});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(nlohmann::json::parse(read.out), nlohmann::json::parse(R"([
    {"Name": "a", "FileName": "Data\\x.wzl", "Password": "p&1"},
    {"Name": "", "FileName": "数据\\y.wzl", "Password": ""}])"));
}

}  // namespace
}  // namespace brevlin::pack
