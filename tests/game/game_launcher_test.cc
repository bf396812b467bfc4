// The start button with real client processes and the client watch: the files written,
// the record the client gets, the maximum number of clients, the micro-client switch, and
// every way a start stops.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "crypto/keys.h"
#include "fakes.h"
#include "game/client_launch_info.h"
#include "game/client_program.h"
#include "game/game_launcher.h"
#include "stored/game_texts.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

using namespace brevlin::testing;

// A client that notes its arguments and folder, then runs until "stop.<its pid>" or
// "stop.all" appears in its folder.
constexpr std::string_view kWaitingClient =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$#\" \"$PWD\" \"$@\" > \"started.$$.tmp\" && mv \"started.$$.tmp\" \"started.$$\"\n"
    "while [ ! -e \"stop.$$\" ] && [ ! -e stop.all ]; do sleep 0.02; done\n";

std::vector<std::uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The smallest file the loader takes for a Windows program: an MZ header pointing at a
// PE signature.
std::vector<std::uint8_t> WindowsProgram(std::uint32_t peAt = 0x40) {
  // 0x80 zero bytes: "MZ" at offset 0, the four-byte little-endian PE offset at 0x3C, and the
  // signature written there only when it fits; with the default 0x40, bytes 0x3C to 0x3F read 40
  // 00 00 00.
  std::vector<std::uint8_t> bytes(0x80, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<std::uint8_t>(peAt >> (8 * i));
  // With peAt 0x1000 nothing is written, leaving an offset that points past the end of the file.
  if (peAt + 4 <= bytes.size()) std::memcpy(bytes.data() + peAt, "PE\0\0", 4);
  return bytes;
}

std::string Text(std::string_view stored, const std::string& name = {}) {
  // Stored texts are decrypted, and the first "%s" is replaced by the name, e.g. "client.sh" for
  // kClientNotReplaced.
  std::string text = DecryptText(stored);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

class GameLaunchTest : public ::testing::Test {
 protected:
  GameLaunchTest() {
    // Appending "" gives the home path a trailing separator.
    state_.HomePath = home_.path() / "";
    state_.Selected = {"一区", "key-1", "127.0.0.1", 7000};
    state_.SecurityFilePath = "/tmp/security.lst";
    info_.SetClientFileName("client.sh");
    // MaxClient 1 unless a test sets another limit.
    info_.SetMaxClient(1);
    info_.SetResFolder("");  // the default, "Resource\\"
    resources_[TLauncherResource::lrZenthFile] = AsBytes(kWaitingClient);
    resources_[TLauncherResource::lrSoundFile] = AsBytes("sounds");
    resources_[TLauncherResource::lrFilterDat] = AsBytes("filter");
    resources_[TLauncherResource::lrDxDll32] = AsBytes("dx");
  }

  ~GameLaunchTest() override {
    // stop.all makes every waiting client exit; watching until the list is empty keeps any client
    // from outliving the temporary folders.
    home_.Write("stop.all", "");
    WatchUntil([this] { return state_.ClientProcessList.empty(); });
  }

  TGameLauncher Launcher() {
    // Every call builds a fresh TGameLauncher over the same fixture members, so what persists
    // between calls lives in state_; resources are served as spans into resources_, looked up with
    // at().
    return TGameLauncher(state_, info_, host_, service_, {launcher_.path(), wine_, [this](TLauncherResource r) {
                                                            return std::span<const std::uint8_t>(resources_.at(r));
                                                          }});
  }

  // Runs the watch as the backdrop's timer would until `done` holds.
  template <class Pred>
  bool WatchUntil(Pred done) {
    // A twenty-second deadline, with one WatchClients call every ten milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Launcher().WatchClients();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // What the client with this entry noted: argument count, folder, arguments.
  std::vector<std::string> Started(const std::string& entry) {
    // The client writes started.$$.tmp and then renames it, so once started.<pid> exists its
    // content is complete.
    const auto file = home_ / ("started." + entry);
    // Watching while waiting keeps ended clients reaped.
    EXPECT_TRUE(WatchUntil([&] { return std::filesystem::exists(file); })) << entry;
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TLaunchRecordFields Record(const std::string& entry) {
    const auto lines = Started(entry);
    // The client notes its argument count, its folder and then its arguments, so the record is the
    // last line; it is decrypted with the built-in launch key.
    if (lines.size() < 3) {
      ADD_FAILURE() << "the client noted no record";
      return {};
    }
    return ReadClientLaunchInfo(DecryptLaunchRecord(lines.back(), KeySet::Builtin().launch));
  }

  void End(const std::string& entry) { home_.Write("stop." + entry, ""); }

  TempDir home_, launcher_, tools_;
  std::filesystem::path wine_;
  LauncherState state_;
  TServerInfo info_;
  FakeLaunchHost host_;
  FakeResourceService service_;
  std::map<TLauncherResource, std::vector<std::uint8_t>> resources_;
};

TEST_F(GameLaunchTest, AStartWritesTheFilesAndHandsTheClientItsRecordAlone) {
  Launcher().StartGame();

  ASSERT_EQ(state_.ClientProcessList.size(), 1u);
  EXPECT_TRUE(host_.prints.empty());
  // With MaxClient 1 the start minimizes the launcher and then hides it, because this start fills
  // the last slot.
  EXPECT_EQ(host_.events, (std::vector<std::string>{"minimize", "hide"}));
  EXPECT_EQ(ReadFile(home_ / "Wav" / "sound2.lst"), "sounds");
  EXPECT_EQ(ReadFile(home_ / "Data" / "Filter.dat"), "filter");
  EXPECT_EQ(ReadFile(launcher_ / "d3dx9_33.dll"), "dx");
  EXPECT_EQ(state_.ClientFileName, "client.sh");

  const auto noted = Started(state_.ClientProcessList[0]);
  ASSERT_EQ(noted.size(), 3u);
  EXPECT_EQ(noted[0], "1");  // the record is the only argument
  EXPECT_EQ(std::filesystem::path(noted[1]), home_.path());
  const TLaunchRecordFields record = Record(state_.ClientProcessList[0]);
  EXPECT_EQ(record.ServerName, "一区");
  EXPECT_EQ(record.ServerHost, "127.0.0.1");
  EXPECT_EQ(record.ServerKey, "key-1");
  EXPECT_EQ(record.ServerPort, 7000);
  EXPECT_EQ(record.ResFolder, "Resource\\");
  // The local port comes from the fake service's default 10555, and the screen size is 1024x768
  // since nothing sets another.
  EXPECT_EQ(record.LocalPort, 10555);
  EXPECT_EQ(record.ScreenWidth, 1024);
  EXPECT_EQ(record.ScreenHeight, 768);
  EXPECT_EQ(record.SecurityFile, "/tmp/security.lst");
}

TEST_F(GameLaunchTest, AClientDoesNotKeepTheLaunchersSocketsOpen) {
  asio::io_context io;
  auto acceptor =
      std::make_unique<asio::ip::tcp::acceptor>(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const auto endpoint = acceptor->local_endpoint();
  Launcher().StartGame();
  ASSERT_EQ(state_.ClientProcessList.size(), 1u);
  Started(state_.ClientProcessList[0]);
  acceptor.reset();  // the launcher closes its server while the client runs
  // A launcher started again must be able to listen there.
  asio::ip::tcp::acceptor again(io);
  again.open(endpoint.protocol());
  // reuse_address keeps leftover connection states from blocking the bind, so a failure can only
  // mean that the client still holds the socket.
  again.set_option(asio::socket_base::reuse_address(true));
  asio::error_code ec;
  again.bind(endpoint, ec);
  EXPECT_FALSE(ec) << ec.message();
}

TEST_F(GameLaunchTest, MaxClientZeroRefusesEveryStart) {
  info_.SetMaxClient(0);
  Launcher().StartGame();
  Launcher().StartGame();
  EXPECT_TRUE(state_.ClientProcessList.empty());
  ASSERT_EQ(host_.boxes.size(), 2u);
  // Each refused start shows the box, and neither start touches the windows.
  EXPECT_EQ(host_.boxes[0], std::make_pair(Text(stored::game::kTooManyCaption), Text(stored::game::kTooManyText)));
  EXPECT_TRUE(host_.events.empty());
}

TEST_F(GameLaunchTest, MaxClientOneHidesTheLauncherUntilTheClientEnds) {
  Launcher().StartGame();
  ASSERT_EQ(state_.ClientProcessList.size(), 1u);
  const std::string first = state_.ClientProcessList[0];
  // A second start at MaxClient 1 shows the too-many box and leaves the list and the window events
  // as they were.
  Launcher().StartGame();  // refused while the first runs
  EXPECT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(state_.ClientProcessList, std::vector<std::string>{first});
  EXPECT_EQ(host_.events, (std::vector<std::string>{"minimize", "hide"}));

  End(first);
  // Once the client ends, the watch drops it and shows the launcher again.
  ASSERT_TRUE(WatchUntil([this] { return state_.ClientProcessList.empty(); }));
  EXPECT_EQ(host_.events.back(), "show");

  Launcher().StartGame();  // the slot is free again
  EXPECT_EQ(state_.ClientProcessList.size(), 1u);
  EXPECT_EQ(host_.boxes.size(), 1u);
}

TEST_F(GameLaunchTest, MaxClientTwoShowsTheLauncherWheneverOneOfTwoEnds) {
  info_.SetMaxClient(2);
  Launcher().StartGame();
  Launcher().StartGame();  // the client file is unchanged and stays in use
  ASSERT_EQ(state_.ClientProcessList.size(), 2u);
  // Each start minimizes, but only the start that fills the last of two slots hides the launcher.
  EXPECT_EQ(host_.events, (std::vector<std::string>{"minimize", "minimize", "hide"}));
  const std::string first = state_.ClientProcessList[0], second = state_.ClientProcessList[1];
  // Waiting until the second client runs ensures that only the first one ends.
  Started(second);

  End(first);
  ASSERT_TRUE(WatchUntil([this] { return state_.ClientProcessList.size() == 1; }));
  EXPECT_EQ(state_.ClientProcessList, std::vector<std::string>{second});
  EXPECT_EQ(host_.events.back(), "show");
  // The running client stays through further ticks.
  Launcher().WatchClients();
  EXPECT_EQ(state_.ClientProcessList, std::vector<std::string>{second});

  End(second);
  ASSERT_TRUE(WatchUntil([this] { return state_.ClientProcessList.empty(); }));
  EXPECT_EQ(std::count(host_.events.begin(), host_.events.end(), "show"), 2);
}

TEST_F(GameLaunchTest, TheWatchDropsEntriesThatNameNoClientAndKeepsRunningOnes) {
  info_.SetMaxClient(3);
  Launcher().StartGame();
  const std::string running = state_.ClientProcessList[0];
  // "0" must never be taken for "any child": that would reap the running client unseen.
  state_.ClientProcessList = {"0", running, "not a number", "99999999999"};
  host_.events.clear();
  // From the last entry: dropping "99999999999" leaves three entries, no free slot at MaxClient 3;
  // dropping "not a number" leaves two, shown; the running client is kept; dropping "0" leaves
  // one, shown again.
  Launcher().WatchClients();
  EXPECT_EQ(state_.ClientProcessList, std::vector<std::string>{running});
  // Walked from the last entry: three left of MaxClient 3 is no free slot yet.
  EXPECT_EQ(host_.events, (std::vector<std::string>{"show", "show"}));
  Launcher().WatchClients();
  EXPECT_EQ(state_.ClientProcessList, std::vector<std::string>{running});
  // The running client was left alone and wrote its three lines.
  EXPECT_EQ(Started(running).size(), 3u);
}

TEST_F(GameLaunchTest, TheMicroClientIsOnOnlyWithAVersionPackage) {
  struct Case {
    bool enabled, onDisk, readBefore;
    bool want;
  };
  // Enabled with no file and none read: off; file on disk: loaded and on; read earlier: on without
  // loading; disabled: off, although the file is still loaded when it has not been read.
  const Case cases[] = {
      {true, false, false, false},
      {true, true, false, true},
      {true, false, true, true},
      {false, true, false, false},
  };
  // Clients are signalled but never reaped inside the loop, so four entries must fit.
  info_.SetMaxClient(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.enabled << c.onDisk << c.readBefore);
    info_.SetEnabledMini(c.enabled);
    // Each case starts without the Resource folder.
    std::filesystem::remove_all(home_ / "Resource");
    if (c.onDisk) home_.Write("Resource/MiniVer.dat", "package");
    service_.package_read = c.readBefore;
    service_.loads.clear();
    Launcher().StartGame();
    ASSERT_FALSE(state_.ClientProcessList.empty());
    EXPECT_EQ(Record(state_.ClientProcessList.back()).EnableMini, c.want);
    EXPECT_EQ(service_.loads, c.readBefore ? std::vector<std::filesystem::path>{}
                                           : std::vector<std::filesystem::path>{home_ / "Resource" / "MiniVer.dat"});
    End(state_.ClientProcessList.back());
  }
}

TEST_F(GameLaunchTest, ALocalServerThatCannotListenIsReportedAndTheStartGoesOn) {
  for (const bool canListen : {false, true}) {
    SCOPED_TRACE(canListen);
    host_.prints.clear();
    // Not listening makes the start call StartListening; only when the service still does not
    // listen is one error printed, and the client starts either way.
    service_.listening = false;
    service_.can_listen = canListen;
    Launcher().StartGame();
    EXPECT_EQ(state_.ClientProcessList.size(), 1u);
    if (canListen) {
      EXPECT_TRUE(host_.prints.empty());
    } else {
      EXPECT_EQ(host_.prints,
                (std::vector<std::pair<TMessageType, std::string>>{{mtError, Text(stored::game::kNoClientChannel)}}));
    }
    End(state_.ClientProcessList[0]);
    ASSERT_TRUE(WatchUntil([this] { return state_.ClientProcessList.empty(); }));
  }
}

TEST_F(GameLaunchTest, AStartThatCannotGoOnSaysWhyAndStartsNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::pair<TMessageType, std::string> want;
  };
  const Case cases[] = {
      {"the client file cannot be replaced",
       [this] { std::filesystem::create_directories(home_ / "client.sh" / "busy"); },
       {mtError, Text(stored::game::kClientNotReplaced, "client.sh")}},
      {"no client file is named",
       [this] {
         // Both the configured name and the name kept from an earlier start are cleared.
         info_.SetClientFileName("");
         state_.ClientFileName.clear();
       },
       {mtError, Text(stored::game::kClientMissing)}},
      {"the client is no program",
       [this] { resources_[TLauncherResource::lrZenthFile] = AsBytes("no program\n"); },
       {mtError, Text(stored::game::kCreateFailed) + "Error:" + std::to_string(ENOEXEC)}},
      {"a Windows client without Wine",
       [this] {
         info_.SetClientFileName("client.exe");
         resources_[TLauncherResource::lrZenthFile] = WindowsProgram();
         // A Wine path that does not exist.
         wine_ = tools_ / "no-wine-here";
       },
       {mtError, Text(stored::game::kWineMissing, "client.exe")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case from a clean game folder and the fixture's launcher.
    for (const auto& e : std::filesystem::directory_iterator(home_.path())) std::filesystem::remove_all(e.path());
    info_.SetClientFileName("client.sh");
    state_.ClientFileName.clear();
    resources_[TLauncherResource::lrZenthFile] = AsBytes(kWaitingClient);
    wine_.clear();
    // Resetting host_ clears earlier prints, boxes and events.
    host_ = {};
    c.arrange();
    Launcher().StartGame();
    EXPECT_EQ(host_.prints, (std::vector<std::pair<TMessageType, std::string>>{c.want}));
    EXPECT_TRUE(state_.ClientProcessList.empty());
    // A start that stops neither lists a client nor minimizes or hides the launcher.
    EXPECT_TRUE(host_.events.empty());
  }
}

TEST_F(GameLaunchTest, AWindowsClientRunsThroughWineWithTheSameArgument) {
  info_.SetClientFileName("client.exe");
  resources_[TLauncherResource::lrZenthFile] = WindowsProgram();
  // The waiting script stands in for Wine, so it notes Wine's own arguments: the client path
  // first, then the record.
  wine_ = tools_.Write("wine", kWaitingClient);
  std::filesystem::permissions(wine_, std::filesystem::perms::owner_all);
  Launcher().StartGame();
  ASSERT_EQ(state_.ClientProcessList.size(), 1u) << (host_.prints.empty() ? "" : host_.prints[0].second);
  const auto noted = Started(state_.ClientProcessList[0]);
  ASSERT_EQ(noted.size(), 4u);
  // Two arguments: noted[2] is the client's path and the record stays on the last line.
  EXPECT_EQ(noted[0], "2");
  EXPECT_EQ(std::filesystem::path(noted[2]), home_ / "client.exe");
  EXPECT_EQ(Record(state_.ClientProcessList[0]).ServerName, "一区");
}

TEST(ClientProgram, OnlyAnMzHeaderPointingAtAPeSignatureIsAWindowsProgram) {
  TempDir dir;
  auto bytes = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
  auto noPe = WindowsProgram();
  // Spoils the first byte of the PE signature.
  noPe[0x40] = 'N';
  struct Case {
    const char* what;
    std::string content;
    bool want;
  };
  const Case cases[] = {
      {"a PE program", bytes(WindowsProgram()), true},
      {"MZ without PE", bytes(noPe), false},
      {"PE offset beyond the end", bytes(WindowsProgram(0x1000)), false},
      {"an ELF program",
       "\x7F"
       "ELF" +
           std::string(60, '\0'),
       false},
      {"a script", std::string(kWaitingClient), false},
      {"shorter than a DOS header", "MZ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWindowsExecutable(dir.Write("file", c.content)), c.want) << c.what;
  }
  // A missing file answers false rather than throwing.
  EXPECT_FALSE(IsWindowsExecutable(dir / "missing"));
}

}  // namespace
}  // namespace brevlin
