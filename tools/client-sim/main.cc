// brevlin-client-sim: a game client as the launcher's local resource server sees it.
// It connects to the server (address and port, or the port of a launch record), asks for
// library parts, files and sounds, prints every notice as a JSON line, reports reloads
// when asked, and can fetch whole libraries or put the service under load.
//
// Started by the launcher it gets the launch record as its only argument, in the game
// folder: it then plays a client that lacks the first image of the first library of the
// version package, and streams it through the server the record names.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <stdexcept>

#include "crypto/keys.h"
#include "game/client_launch_info.h"
#include "game/game_path.h"
#include "sim_runner.h"
#include "want_ranges.h"

namespace {

using brevlin::TMiniResRequest;
using namespace brevlin::sim;

// Errors name the option and the text they are about: `--request "part:X:y": ...`.
std::invalid_argument BadOption(std::string_view Option, const std::string& Text, const std::string& Why) {
  // Formats the message as option, quoted text, colon and reason, for example: --load "x:0": a
  // library needs images.
  return std::invalid_argument(std::string(Option) + " \"" + Text + "\": " + Why);
}

std::int32_t ParseInt(std::string_view Text, std::string_view What, std::string_view Option, const std::string& Whole) {
  // from_chars must consume the whole text: "7" parses, while "7x", "" and " 7" are rejected. A
  // value outside the int32 range fails as out of range, and a leading minus is accepted.
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (ec != std::errc() || end != Text.data() + Text.size()) {
    throw BadOption(Option, Whole, "bad " + std::string(What) + " \"" + std::string(Text) + "\"");
  }
  return value;
}

// "LIB:REST" split at the last colon.
std::pair<std::string, std::string> SplitLast(const std::string& Text, std::string_view Option,
                                              const std::string& Whole, const char* Form) {
  // Splitting at the last colon lets the library name hold colons, so "a:b:3" gives "a:b" and "3".
  const auto colon = Text.rfind(':');
  // A colon at the start or end would leave an empty half, as in ":5" or "lib:".
  if (colon == std::string::npos || colon == 0 || colon + 1 == Text.size()) {
    throw BadOption(Option, Whole, std::string("expected ") + Form);
  }
  return {Text.substr(0, colon), Text.substr(colon + 1)};
}

// part:LIB:INDEX, file:NAME or sound:NAME.
TMiniResRequest ParseRequest(const std::string& Text, bool Important) {
  TMiniResRequest request;
  request.Important = Important;
  // The kind is everything before the first colon. With no colon, the whole text is the kind and
  // rest is empty, which every branch rejects.
  const auto colon = Text.find(':');
  const std::string kind = Text.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : Text.substr(colon + 1);
  if (kind == "part" && !rest.empty()) {
    // For "part:a:b:3", rest is "a:b:3", giving library "a:b" and index 3.
    auto [library, index] = SplitLast(rest, "--request", Text, "part:LIB:INDEX");
    request._Type = brevlin::rqImagePart;
    request.FileName = brevlin::TResName(library);
    // Only the form of the index is checked here, so a negative index passes.
    request.Index = ParseInt(index, "image index", "--request", Text);
  } else if ((kind == "file" || kind == "sound") && !rest.empty()) {
    request._Type = kind == "file" ? brevlin::rqFile : brevlin::rqSound;
    // Everything after the first colon is the name, colons included.
    request.FileName = brevlin::TResName(rest);
  } else {
    throw BadOption("--request", Text, "expected part:LIB:INDEX, file:NAME or sound:NAME");
  }
  return request;
}

TLoadLibrary ParseLoad(const std::string& Text) {
  auto [library, count] = SplitLast(Text, "--load", Text, "LIB:IMAGECOUNT");
  const std::int32_t images = ParseInt(count, "image count", "--load", Text);
  // Counts of zero or below are rejected, so "lib:0" fails.
  if (images < 1) throw BadOption("--load", Text, "a library needs images");
  return {library, images};
}

// The version package the launcher keeps in the game folder: the image count of every
// library. Its password guards the launcher, not the counts, so it is not asked for.
void LoadPackage(brevlin::TMiniResFilePackage& Package, const std::filesystem::path& Path, const std::string& TextKey,
                 std::string_view Who = "--want") {
  // The file is checked first so that a missing package gets a message saying how to produce it,
  // instead of the loader's error.
  if (!std::filesystem::is_regular_file(Path)) {
    throw std::invalid_argument(std::string(Who) + " needs the version package: no " + Path.string() +
                                " (start the launcher or mini-serve first, or give --package)");
  }
  Package.SetTextKey(TextKey);
  // The password check is switched off so the counts can be read without it.
  Package.SetCheckPassword(false);
  try {
    Package.LoadPackageFromFile(Path, {});
  } catch (const std::exception& e) {
    // Loader errors become invalid_argument with the path in front, so main reports them and exits
    // with 2.
    throw std::invalid_argument(Path.string() + ": " + e.what());
  }
}

// The record's fields as one JSON object, texts in UTF-8.
nlohmann::json RecordJson(const brevlin::TLaunchRecordFields& f) {
  return {{"ServerName", f.ServerName},
          {"ServerHost", f.ServerHost},
          {"ServerKey", f.ServerKey},
          {"ResFolder", f.ResFolder},
          {"ServerPort", f.ServerPort},
          {"GameFullScreen", f.GameFullScreen},
          {"GameVBlank", f.GameVBlank},
          {"GameDo3D", f.GameDo3D},
          {"EnableMini", f.EnableMini},
          {"ScreenWidth", f.ScreenWidth},
          {"ScreenHeight", f.ScreenHeight},
          {"LocalPort", f.LocalPort},
          {"Extra", f.Extra},
          {"SecurityFile", f.SecurityFile}};
}

std::vector<std::uint8_t> OpenRecord(const std::string& Text, const std::string& LaunchKey, std::string_view Option) {
  try {
    // Decryption and the link read both throw on a record made with other keys. The link read
    // serves only as a check, and its result is dropped.
    auto record = brevlin::DecryptLaunchRecord(Text, LaunchKey);
    brevlin::ReadLaunchResourceLink(record);  // the size and the port
    return record;
  } catch (const std::exception& e) {
    // Every failure is reported as a bad option, naming where the record came from.
    throw std::invalid_argument(std::string(Option) + ": not a launch record of these keys (" + e.what() + ")");
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"brevlin-client-sim: a game client of the launcher's local resource server (JSON lines on stdout)"};
  // Options are --long only: on Windows "/path" stays a path, not an option.
  app.allow_windows_style_options(false);
  TSimOptions options;
  std::string launchRecord, keysFile, printRecord, startRecord;
  std::vector<std::string> requests, wants, loads;
  // Millisecond defaults: 3 s of silence ends request mode, a fetch gives up after 120 s, a load
  // runs 10 s, and missing images are asked for again after 2 s.
  int quietMs = 3000, stopAfter = 0, timeoutMs = 120000, durationMs = 10000, retryMs = 2000, inFlight = 0;
  std::uint32_t seed = 1;
  bool quiet = false;
  std::string gameDir, packageFile;

  app.add_option("--address", options.Address, "Address of the local resource server")->capture_default_str();
  app.add_option("--port", options.Port, "Port of the local resource server")->capture_default_str();
  app.add_option("--launch-record", launchRecord,
                 "Take the port from a launch record (the client's command-line argument)");
  app.add_option("--print-launch-record", printRecord, "Print the fields of a launch record as JSON and end");
  app.add_option("record", startRecord,
                 "The launch record alone, as the launcher starts a client: stream the first image of the "
                 "version package in the current folder (with BREVLIN_CLIENT_SIM_STAY set in the environment, "
                 "then stay connected until the launcher closes)");
  app.add_option("--keys", keysFile, "Keys file instead of the built-in keys")->check(CLI::ExistingFile);
  app.add_option("--request", requests, "part:LIB:INDEX, file:NAME or sound:NAME (repeatable)");
  app.add_flag("--important", options.Important, "Mark the requests urgent");
  app.add_flag("--report-reload", options.ReportReload, "Report the reload (type 3) after each 10006 notice");
  app.add_option("--quiet-ms", quietMs, "Requests: end after this long without a notice")->capture_default_str();
  app.add_option("--notices", stopAfter, "Requests: end after this many notices");
  app.add_option("--want", wants, "Fetch LIB:IMAGES (IMAGES: INDEX or FIRST-LAST, comma-separated; repeatable)");
  app.add_option("--game-dir", gameDir, "The launcher's game folder: images count once its libraries hold them");
  app.add_option("--package", packageFile,
                 "Fetch: the version package that gives each library's image count (default: "
                 "GAME-DIR/Resource/MiniVer.dat, where the launcher keeps it)");
  app.add_option("--timeout-ms", timeoutMs, "Fetch: give up after this long")->capture_default_str();
  app.add_option("--in-flight", inFlight, "Fetch: wants each client has asked for at a time (0: all at once)")
      ->capture_default_str();
  app.add_option("--load", loads, "Load: random images of LIB:IMAGECOUNT (repeatable)");
  app.add_option("--clients", options.Clients, "Number of clients")->capture_default_str()->check(CLI::Range(1, 4096));
  app.add_option("--duration-ms", durationMs, "Load: how long to run")->capture_default_str();
  app.add_option("--retry-ms", retryMs, "Ask again for an image still missing after this long")->capture_default_str();
  app.add_option("--seed", seed, "Load: seed of the random images")->capture_default_str();
  app.add_flag("--no-notices", quiet, "Do not print each notice");
  // On a parse error or --help, this returns from main with CLI11's exit code before any key is
  // read.
  CLI11_PARSE(app, argc, argv);

  std::mutex printLock;
  // The lock keeps lines from concurrent callers whole.
  options.Print = [&printLock](const nlohmann::json& line) {
    std::lock_guard lock(printLock);
    // dump(-1) writes the object on one line and replaces invalid UTF-8 instead of throwing. endl
    // flushes, so a reader sees each line as it comes.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
  };
  try {
    const brevlin::KeySet keys = keysFile.empty() ? brevlin::KeySet::Builtin() : brevlin::KeySet::FromFile(keysFile);
    options.RecordKey = keys.image_record;
    options.GameDir = gameDir;
    options.RetryAfter = std::chrono::milliseconds(retryMs);
    // Printing a record ends the run before any other option is looked at.
    if (!printRecord.empty()) {
      options.Print(
          RecordJson(brevlin::ReadClientLaunchInfo(OpenRecord(printRecord, keys.launch, "--print-launch-record"))));
      return 0;
    }
    if (!startRecord.empty()) {
      // A client started by the launcher takes nothing but the record.
      if (!requests.empty() || !wants.empty() || !loads.empty() || !launchRecord.empty()) {
        throw std::invalid_argument("a launch record comes without --request, --want, --load or --launch-record");
      }
      const auto fields = brevlin::ReadClientLaunchInfo(OpenRecord(startRecord, keys.launch, "the launch record"));
      // A record with the local server disabled ends quietly, with an event line and status 0.
      if (!fields.EnableMini) {
        options.Print({{"event", "mini-disabled"}});
        return 0;
      }
      // The launcher starts the client in the game folder, so the current folder is taken as the
      // game folder.
      const std::filesystem::path game = std::filesystem::current_path();
      brevlin::TMiniResFilePackage package;
      // The package is looked up under the record's resource folder.
      LoadPackage(package, brevlin::GamePath(game, fields.ResFolder) / "MiniVer.dat", keys.text, "the client");
      std::vector<TWant> first;
      package.EachImage([&first](const std::string& name, brevlin::TImageFilePartInfo& info) {
        if (first.empty() && info.ImageCount() > 0) first.push_back({name, 0});
      });
      if (first.empty()) throw std::invalid_argument("the version package lists no image");
      // The record's port is narrowed to 16 bits.
      options.Port = static_cast<std::uint16_t>(fields.LocalPort);
      options.GameDir = game;
      options.ReportReload = true;
      // The launcher hands its clients nothing but the record; a test that needs clients
      // that keep running (to fill MaxClient, to be told the launcher closes) says so here.
      options.StayConnected = std::getenv("BREVLIN_CLIENT_SIM_STAY") != nullptr;
      return RunFetch(options, first, std::chrono::milliseconds(timeoutMs));
    }
    // A record given this way only supplies the port; a mode is still required below.
    if (!launchRecord.empty()) {
      const brevlin::TLaunchResourceLink link =
          brevlin::ReadLaunchResourceLink(OpenRecord(launchRecord, keys.launch, "--launch-record"));
      if (!link.EnableMini) {
        options.Print({{"event", "mini-disabled"}});
        return 0;
      }
      options.Port = link.LocalPort;
    }
    // Exactly one mode runs per run; giving none, or two or more kinds, fails.
    const int modes = (requests.empty() ? 0 : 1) + (wants.empty() ? 0 : 1) + (loads.empty() ? 0 : 1);
    if (modes != 1) throw std::invalid_argument("give --request, --want or --load (one kind per run)");
    if (!requests.empty()) {
      if (options.Clients != 1) throw std::invalid_argument("--request runs one client");
      std::vector<TMiniResRequest> parsed;
      // --important applies to every request.
      for (const auto& r : requests) parsed.push_back(ParseRequest(r, options.Important));
      options.PrintNotices = !quiet;
      return RunRequests(options, parsed, std::chrono::milliseconds(quietMs), stopAfter);
    }
    if (!wants.empty()) {
      std::vector<TWantRange> ranges;
      for (const auto& w : wants) {
        // All --want values are parsed before --game-dir is checked, so a malformed range is
        // reported first.
        for (auto& r : ParseWantRanges(w)) ranges.push_back(std::move(r));
      }
      if (gameDir.empty()) throw std::invalid_argument("--want needs --game-dir");
      brevlin::TMiniResFilePackage package;
      // Without --package, the package is taken from GAME-DIR/Resource/MiniVer.dat.
      LoadPackage(package,
                  packageFile.empty() ? std::filesystem::path(gameDir) / "Resource" / "MiniVer.dat"
                                      : std::filesystem::path(packageFile),
                  keys.text);
      const TWantPlan plan = PlanWants(ranges, package);
      // The plan's report lines are printed before any fetch starts.
      for (const auto& line : plan.Report) options.Print(line);
      options.ReportReload = true;  // a client that has reloaded a library says so
      options.PrintNotices = !quiet;
      return RunFetch(options, plan.Wants, std::chrono::milliseconds(timeoutMs), inFlight, plan.Absent);
    }
    // Reached only with --load given, since exactly one mode is set.
    std::vector<TLoadLibrary> parsed;
    for (const auto& l : loads) parsed.push_back(ParseLoad(l));
    options.ReportReload = true;
    // Load mode never prints single notices, whatever --no-notices says.
    options.PrintNotices = false;
    return RunLoad(options, parsed, std::chrono::milliseconds(durationMs), seed);
  } catch (const std::exception& e) {
    // Any error, whether from options, keys, records or packages, ends the run with status 2.
    std::cerr << "brevlin-client-sim: " << e.what() << "\n";
    return 2;
  }
}
