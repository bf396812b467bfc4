// brevlin-pack as an operator runs it: real process, stdin/stdout, exit codes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <thread>

#include "pack_process.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::ExpectOneLineError;
using testing::Pack;
using testing::ProcessResult;
using testing::ReadFile;

// Two separate processes with the default keys: encrypt's stdout is passed unchanged as decrypt's
// stdin, so decrypt must accept whatever line ending encrypt adds. The text is non-ASCII, so the
// check also covers multi-byte UTF-8 surviving the round trip.
TEST(PackText, EncryptThenDecryptGivesTheTextBack) {
  ProcessResult enc = Pack({"text", "encrypt"}, "服务器列表\n");
  // ASSERT rather than EXPECT: a failed encrypt leaves enc.out unusable as decrypt input, so the
  // test stops here and shows stderr.
  ASSERT_EQ(enc.exit_code, 0) << enc.err;
  ProcessResult dec = Pack({"text", "decrypt"}, enc.out);
  ASSERT_EQ(dec.exit_code, 0) << dec.err;
  EXPECT_EQ(dec.out, "服务器列表\n");

  // The same key text is given on both sides. "abc" goes in without a newline and comes back as
  // "abc\n", so the test expects decrypt's output to end in a newline.
  ProcessResult other = Pack({"text", "encrypt", "--key-text", "K"}, "abc");
  // Only stdout is compared here; a failure on either side shows up as a mismatch against "abc\n",
  // not through the exit code.
  EXPECT_EQ(Pack({"text", "decrypt", "--key-text", "K"}, other.out).out, "abc\n");
}

// Each call must exit 1 with one "brevlin-pack: " line, which must contain the second argument
// when one is given. The inputs are a character outside Base64, empty stdin, well-formed Base64
// too short to decrypt, a group given without its action, and a --keys path that does not exist.
TEST(PackText, BadInputIsAOneLineError) {
  ExpectOneLineError(Pack({"text", "decrypt"}, "not*base64"), "Base64");
  ExpectOneLineError(Pack({"text", "decrypt"}, ""));
  ExpectOneLineError(Pack({"text", "decrypt"}, "QUJD"), "too short");
  ExpectOneLineError(Pack({"text"}));
  ExpectOneLineError(Pack({"--keys", "/nonexistent/keys.ini", "text", "encrypt"}));
}

// "JIpA\n" fixes the exact encoding of "abc", trailing newline included. The second half checks
// that arbitrary bytes survive a round trip.
TEST(PackSixbit, EncodesAndDecodesBytes) {
  ProcessResult enc = Pack({"sixbit", "encode"}, "abc");
  EXPECT_EQ(enc.out, "JIpA\n");
  // The explicit length 5 keeps the leading NUL; the C-string constructor would stop at it and
  // give an empty string.
  std::string bytes("\x00\x01\xfe\xff\x57", 5);
  // encode's stdout, newline and all, becomes decode's stdin. So decode must accept that newline
  // and must print the raw bytes with nothing appended.
  ProcessResult round = Pack({"sixbit", "decode"}, Pack({"sixbit", "encode"}, bytes).out);
  EXPECT_EQ(round.exit_code, 0);
  EXPECT_EQ(round.out, bytes);
}

// Covers the top-level help and one action from each of three groups. Each must exit 0 and print
// "Usage" on stdout; args.front() identifies the failing case.
TEST(PackHelp, EverySubcommandHasHelp) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"text", "encrypt", "--help"}, {"sixbit", "decode", "--help"}, {"trailer", "write", "--help"}}) {
    ProcessResult r = Pack(args);
    EXPECT_EQ(r.exit_code, 0) << args.front();
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
  }
}

// Every command that writes a file must report on stderr in exactly one line. The line begins
// "brevlin-pack: wrote " and contains what was written: both files of a wzl library, the image
// count of a data library, the launcher that got a trailer, or the security list.
TEST(PackOutput, EveryCommandThatWritesAFileSaysSoInOneLine) {
  testing::TempDir dir;
  const auto launcher = dir.Write("launcher.bin", "PROGRAM-BYTES");
  const auto config = dir.Write("config.json", R"({"ConfigTitle":"T"})");
  const auto list = dir.Write("list.xml",
                              "<TSecurityFiles><TSecurityFile><FileName>a.wzl</FileName></TSecurityFile>"
                              "</TSecurityFiles>");
  // These outputs do not exist yet, because lib synth creates them. The wzl case expects the
  // message to name a sibling .wzx beside the .wzl.
  const std::string wzl = (dir / "a.wzl").string(), data = (dir / "a.data").string();
  const std::string security = (dir / "list.dat").string();
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case& c : {
           Case{{"lib", "synth", "--format", "wzl", "--images", "4", wzl}, wzl + " and " + (dir / "a.wzx").string()},
           Case{{"lib", "synth", "--format", "data", "--images", "4", data}, data + " (4 images)"},
           Case{{"trailer", "write", config.string(), launcher.string()}, launcher.string()},
           Case{{"securityfile", "write", list.string(), security}, security},
       }) {
    ProcessResult r = Pack(c.args);
    ASSERT_EQ(r.exit_code, 0) << c.args[0] << " " << c.args[1] << ": " << r.err;
    // rfind(prefix, 0) only tries position 0, so it returns 0 exactly when err starts with the
    // prefix.
    EXPECT_EQ(r.err.rfind("brevlin-pack: wrote ", 0), 0u) << r.err;
    // The first newline being the last character means stderr holds a single line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

#ifndef _WIN32
// An output that is a device or a pipe stays one: the bytes go into it, nothing is renamed
// over it; a folder is refused and left as it was.
TEST(PackOutput, ADeviceOrPipeIsWrittenToAndAFolderRefused) {
  // POSIX only. A named pipe as the output must receive the bytes directly and still be a pipe
  // afterwards, and a folder as the output must be refused.
  testing::TempDir dir;
  const auto list = dir.Write("list.xml", "<TSecurityFiles/>");
  const auto fifo = dir / "out.fifo";
  // Mode 0600 lets only the test's user open the pipe. The ASSERT stops the test if the pipe
  // cannot be made.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // The reader must be running before Pack starts, because opening a FIFO blocks until its other
  // end is opened. Without the reader, the writing process would hang; join waits until ReadFile
  // has seen end-of-file.
  std::thread reader([&] { received = ReadFile(fifo); });
  ProcessResult r = Pack({"securityfile", "write", list.string(), fifo.string()});
  reader.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(received.empty());
  // The path is still a FIFO, and no "out.fifo.part" file is left beside it. Together these show
  // nothing was staged under another name and renamed over the pipe.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.fifo.part"));

  std::filesystem::create_directory(dir / "folder");
  // The folder case reuses r. It must fail naming "is a folder" and leave the directory in place.
  r = Pack({"securityfile", "write", list.string(), (dir / "folder").string()});
  ExpectOneLineError(r, "is a folder");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}
#endif

// Each test gets a fresh temporary directory holding a 13-byte "launcher.bin". dir is declared
// before launcher, so it is constructed first and launcher's initializer can write into it.
class PackTrailer : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::filesystem::path launcher = dir.Write("launcher.bin", "PROGRAM-BYTES");
};

// All nine keys are given non-default values, including non-ASCII text and a boolean. Write
// appends 1408 bytes behind the 13 program bytes and leaves those bytes untouched. Read then
// prints JSON equal to the input.
TEST_F(PackTrailer, WriteThenReadGivesEveryValueBack) {
  nlohmann::json config = {{"ConfigTitle", "龙城"},
                           {"ServerListURL", "local"},
                           {"ServerListURL1", "http://a/1"},
                           {"ServerListURL2", "http://a/2"},
                           {"UseShield", true},
                           {"ShieldInfoURL", "http://s/1"},
                           {"ShieldInfoURL1", "http://s/2"},
                           {"SkinSize", 5},
                           {"SkinOffset", 8}};
  auto cfg = dir.Write("config.json", config.dump());
  // Here SkinOffset 8 plus SkinSize 5 ends exactly at byte 13, the end of the program bytes, so
  // the skin range is accepted.
  ProcessResult w = Pack({"trailer", "write", cfg.string(), launcher.string()});
  ASSERT_EQ(w.exit_code, 0) << w.err;
  EXPECT_EQ(std::filesystem::file_size(launcher), 13u + 1408u);
  EXPECT_EQ(ReadFile(launcher).substr(0, 13), "PROGRAM-BYTES");

  ProcessResult r = Pack({"trailer", "read", launcher.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out), config);
}

// Only ConfigTitle is given, yet read prints all nine keys. The missing ones hold "", false or 0
// according to their type.
TEST_F(PackTrailer, MissingKeysTakeTheirEmptyValues) {
  auto cfg = dir.Write("config.json", R"({"ConfigTitle":"T"})");
  ASSERT_EQ(Pack({"trailer", "write", cfg.string(), launcher.string()}).exit_code, 0);
  auto j = nlohmann::json::parse(Pack({"trailer", "read", launcher.string()}).out);
  EXPECT_EQ(j["ConfigTitle"], "T");
  EXPECT_EQ(j["ServerListURL"], "");
  EXPECT_EQ(j["UseShield"], false);
  EXPECT_EQ(j["SkinOffset"], 0);
  EXPECT_EQ(j.size(), 9u) << "exactly the nine keys";
}

// Each bad config must fail with one line naming the offending key or problem, and the launcher
// must stay 13 bytes, so no partial trailer was appended. 4294967296 is 2^32, one past the 32-bit
// unsigned range. Against the 13 program bytes, offset 10 plus size 4 reaches 14 and offset 14
// starts past the end; both are refused.
TEST_F(PackTrailer, BadConfigurationsWriteNothing) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  for (Case c :
       {Case{R"({"ConfigTitle":")"
             "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
             R"("})",
             "ConfigTitle"},
        {R"({"Title":"x"})", "Title"},
        {R"({"UseShield":"yes"})", "UseShield"},
        {R"({"SkinSize":1.5})", "SkinSize"},
        {R"({"SkinSize":4294967296})", "SkinSize"},
        {R"({"ConfigTitle":"한국"})", "ConfigTitle"},         // no code page 936 form
        {R"({"SkinOffset":10,"SkinSize":4})", "SkinOffset"},  // beyond the 13 bytes
        {R"({"SkinOffset":14})", "SkinOffset"},
        {R"({"SkinOffset":-1})", "SkinOffset"},
        {R"({"SkinSize":-5})", "SkinSize"},
        {R"([1,2])", "object"},
        {R"({"ConfigTitle":)", "JSON"}}) {
    auto cfg = dir.Write("bad.json", c.json);
    ExpectOneLineError(Pack({"trailer", "write", cfg.string(), launcher.string()}), c.mentions);
    // c.json in the failure message identifies which case appended bytes.
    EXPECT_EQ(std::filesystem::file_size(launcher), 13u) << c.json;
  }
  // A valid config but a target that does not exist: write must fail and must not create the file.
  auto good = dir.Write("good.json", "{}");
  ExpectOneLineError(Pack({"trailer", "write", good.string(), (dir / "absent").string()}));
  EXPECT_FALSE(std::filesystem::exists(dir / "absent"));
}

// Each file must make read fail with "no valid configuration trailer", name the file, and print
// nothing on stdout. The last case keeps a real trailer but drops the 13 bytes its skin (offset 0,
// size 13) pointed at.
TEST_F(PackTrailer, ReadingAFileWithoutAValidTrailerFails) {
  // Offset 0 and size 13 cover exactly "PROGRAM-BYTES", so the write below succeeds and sealed
  // holds a valid trailer.
  auto good = dir.Write("c.json", R"({"ConfigTitle":"T","SkinOffset":0,"SkinSize":13})");
  auto with_trailer = dir.Write("with-trailer.bin", "PROGRAM-BYTES");
  ASSERT_EQ(Pack({"trailer", "write", good.string(), with_trailer.string()}).exit_code, 0);
  // sealed is 13 + 1408 bytes; substr(13) keeps the trailer alone, so no bytes are left in front
  // of it for the skin.
  std::string sealed = ReadFile(with_trailer);
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {
      {"shorter than a trailer", "PROGRAM-BYTES"},
      {"program bytes only", std::string(5000, '\x90')},
      {"a trailer whose skin lies outside the file", sealed.substr(13)},  // the program bytes cut away
  };
  for (const Case& c : cases) {
    auto file = dir.Write("case.bin", c.content);
    ProcessResult r = Pack({"trailer", "read", file.string()});
    ExpectOneLineError(r, "no valid configuration trailer");
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
  }
  // A path that does not exist is also a one-line error.
  ExpectOneLineError(Pack({"trailer", "read", (dir / "none").string()}));
}

// A second write must replace the trailer, not stack a new one. The size stays 13 + 1408 rather
// than 13 + 2 × 1408, and read shows the second title.
TEST_F(PackTrailer, WritingAgainReplacesTheTrailer) {
  auto first = dir.Write("first.json", R"({"ConfigTitle":"First","SkinOffset":0,"SkinSize":13})");
  auto second = dir.Write("second.json", R"({"ConfigTitle":"Second","SkinOffset":0,"SkinSize":13})");
  ASSERT_EQ(Pack({"trailer", "write", first.string(), launcher.string()}).exit_code, 0);
  ProcessResult again = Pack({"trailer", "write", second.string(), launcher.string()});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(std::filesystem::file_size(launcher), 13u + 1408u);
  EXPECT_EQ(ReadFile(launcher).substr(0, 13), "PROGRAM-BYTES");
  EXPECT_EQ(nlohmann::json::parse(Pack({"trailer", "read", launcher.string()}).out)["ConfigTitle"], "Second");

  // The skin is measured against the file without its old trailer.
  auto too_far = dir.Write("far.json", R"({"SkinOffset":0,"SkinSize":14})");
  // SkinSize 14 is refused although the file is now 1421 bytes long, because only the 13 bytes in
  // front of the old trailer count. The failed write leaves the "Second" trailer readable.
  ExpectOneLineError(Pack({"trailer", "write", too_far.string(), launcher.string()}), "SkinSize");
  EXPECT_EQ(nlohmann::json::parse(Pack({"trailer", "read", launcher.string()}).out)["ConfigTitle"], "Second");
}

// A keys file with a different key_a must be given with --keys to both write and read. Read with
// the default keys then finds no valid trailer.
TEST_F(PackTrailer, AnotherKeysFileIsUsedForWriteAndRead) {
  std::string keys = ReadFile(BREVLIN_KEYS_FILE_FOR_TESTS);
  auto pos = keys.find("key_a = ");
  // 8 is the length of "key_a = " and 36 the length of the value that follows it in the test keys
  // file. The new value is also 36 characters, so exactly the old value is overwritten.
  keys.replace(pos, 8 + 36, "key_a = 00000000-1111-2222-3333-444444444444");
  auto other = dir.Write("other.ini", keys);
  auto cfg = dir.Write("c.json", R"({"ConfigTitle":"Other"})");
  ASSERT_EQ(Pack({"--keys", other.string(), "trailer", "write", cfg.string(), launcher.string()}).exit_code, 0);
  auto j = nlohmann::json::parse(Pack({"--keys", other.string(), "trailer", "read", launcher.string()}).out);
  EXPECT_EQ(j["ConfigTitle"], "Other");
  // This read uses no --keys. It must report no valid trailer rather than print wrongly decoded
  // values, so stdout must stay empty.
  ProcessResult builtin = Pack({"trailer", "read", launcher.string()});
  ExpectOneLineError(builtin, "no valid configuration trailer");
  EXPECT_TRUE(builtin.out.empty()) << builtin.out;
}

}  // namespace
}  // namespace brevlin
