// Downloads from an FTP server the test starts on loopback, natively and (through Wine's
// own FTP client) in the Windows build.
#include "platform/ftp_client.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <string>
#include <vector>

#include "base/url_text.h"
#include "support/ftp_test_server.h"
#include "support/temp_dir.h"
#include "support/under_wine.h"

namespace brevlin::platform {
namespace {

using testing::ReadFile;

struct Progress {
  std::uint64_t received;
  std::optional<std::uint64_t> total;
};

class FtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Available()) GTEST_SKIP() << "python3-pyftpdlib is not installed (or no Wine to reach it)";
  }

  FtpOptions Recording() {
    FtpOptions options;
    options.OnProgress = [this](std::uint64_t received, std::optional<std::uint64_t> total) {
      progress_.push_back({received, total});
    };
    return options;
  }

  testing::TempDir root_;
  testing::TempDir local_;
  testing::FtpTestServer server_{root_.path()};
  std::vector<Progress> progress_;
};

// Bytes that a text-mode transfer or a lost block would change: every value, line ends
// of both kinds, and more than one read's worth.
std::string BinaryContent() {
  std::string content;
  for (int i = 0; content.size() < 300000; ++i) content += static_cast<char>((i * 7 + i / 251) & 0xFF);
  content += "\r\n\n\r";
  return content;
}

TEST_F(FtpClientTest, DownloadsTheFileExactlyWithProgressUpToItsSize) {
  const std::string content = BinaryContent();
  root_.Write("patch/f.dat", content);
  struct Case {
    const char* login;
    const char* path;
  };
  for (const Case& c :
       {Case{"player:secret", "/patch/f.dat"}, Case{"", "/patch/f.dat"}, Case{"player:s%65cret", "/patch/f%2Edat"}}) {
    SCOPED_TRACE(std::string(c.login) + " " + c.path);
    progress_.clear();
    const auto file = local_ / "f.dat";
    FtpGetToFile(server_.Url(c.path, c.login), file, Recording());
    EXPECT_EQ(ReadFile(file), content);
    ASSERT_FALSE(progress_.empty());
    for (std::size_t i = 1; i < progress_.size(); ++i) EXPECT_GE(progress_[i].received, progress_[i - 1].received);
    EXPECT_EQ(progress_.back().received, content.size());
    EXPECT_EQ(progress_.back().total, content.size());
  }
}

TEST_F(FtpClientTest, AnEmptyFileIsDownloadedAsAnEmptyFile) {
  root_.Write("empty.dat", "");
  const auto file = local_.Write("empty.dat", "stale");
  FtpGetToFile(server_.Url("/empty.dat"), file);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadFile(file), "");
}

TEST_F(FtpClientTest, AFailedDownloadThrowsNamingTheAddressWithoutItsPasswordAndLeavesNoFile) {
  root_.Write("f.dat", "content");
  // Bound and not listening: a connection there is refused, and nobody else gets the port.
  asio::io_context io;
  asio::ip::tcp::socket closed(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::string dead = "ftp://127.0.0.1:" + std::to_string(closed.local_endpoint().port()) + "/f.dat";
  struct Case {
    const char* what;
    std::string url;
  };
  // The message is read by people (an update item's fail reason, the log): a password in
  // the address stays out of it.
  for (const Case& c : {Case{"missing file", server_.Url("/missing.dat")},
                        Case{"wrong password", server_.Url("/f.dat", "player:wrong")},
                        Case{"unknown user", server_.Url("/f.dat", "nobody:secret")}, Case{"dead address", dead},
                        Case{"not an FTP address", "http://127.0.0.1:1/f.dat"},
                        Case{"not an address", "ftp://player:secret@[bad/f.dat"}}) {
    SCOPED_TRACE(c.what);
    const auto file = local_.Write("f.dat", "an older download");
    try {
      FtpGetToFile(c.url, file);
      ADD_FAILURE() << "no error";
    } catch (const FtpError& e) {
      const std::string text = e.what();
      const std::string shown = UrlWithoutPassword(c.url);
      EXPECT_TRUE(text.ends_with(": " + shown)) << text;
      EXPECT_GT(text.size(), shown.size() + 2) << text;
      EXPECT_EQ(text.find("secret"), std::string::npos) << text;
      EXPECT_EQ(text.find("wrong"), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST_F(FtpClientTest, AFileThatCannotBeCreatedFailsBeforeAnyTransfer) {
  root_.Write("f.dat", "content");
  const auto file = local_ / "no-such-folder" / "f.dat";
  EXPECT_THROW(FtpGetToFile(server_.Url("/f.dat"), file, Recording()), FtpError);
  EXPECT_TRUE(progress_.empty());
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(FtpClientSilenceTest, AServerThatNeverAnswersIsAbandoned) {
  // Wine's WinINet waits its own fixed time for an FTP reply whatever the options say.
  if (testing::UnderWine()) GTEST_SKIP() << "Wine ignores the FTP timeouts";
  testing::TempDir local;
  // Listening, so connections complete, but nobody ever greets them.
  asio::io_context io;
  asio::ip::tcp::acceptor mute(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const std::string url = "ftp://127.0.0.1:" + std::to_string(mute.local_endpoint().port()) + "/f.dat";
  FtpOptions options;
  options.SilenceTimeout = std::chrono::milliseconds(1000);
  const auto file = local.Write("f.dat", "an older download");
  EXPECT_THROW(FtpGetToFile(url, file, options), FtpError);
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace brevlin::platform
