// brevlin-pack mini-serve: the launcher's micro-client resource service on its own. It
// fetches the version package from the site, starts the download workers, the merge
// thread and the local server, and serves game clients (brevlin-client-sim, or the real
// client) until SIGINT or SIGTERM. An operator checks a resource site with it; the tests
// drive the service from outside through it.
//
// Standard output: JSON lines ("listening", "package", "stopped"); -v adds the service's
// debug traces on standard error.
#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "commands.h"
#include "imagelib/path_names.h"
#include "listen_failure.h"
#include "mini/download_manager.h"
#include "mini/mini_ver_download.h"

namespace brevlin::pack {
namespace {

// Service defaults: the local server's address and port constants, a Resource/ folder, 12 normal
// and 4 urgent download workers, and no traces.
struct MiniServeOptions {
  std::string site;
  std::string password;
  std::string home;
  std::string address = kLocalServerAddress;
  std::uint16_t port = kLocalServerPort;
  std::string res_folder = "Resource/";
  int threads = 12;
  int important_threads = 4;
  int verbose = 0;
};

// The static mutex keeps whole lines apart when several threads print. Invalid UTF-8 is replaced
// instead of throwing, and endl flushes each line so a reader sees it as soon as it is written.
void PrintLine(const nlohmann::json& line) {
  static std::mutex lock;
  std::lock_guard guard(lock);
  std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

// After the closing notice has gone out (or a second has passed), the loop stops.
void StopWhenSent(asio::io_context& io, TDownLoaderManager& manager, std::shared_ptr<asio::steady_timer> timer,
                  int triesLeft) {
  // Checks the send queues every 10 ms. Started with 100 tries, it stops the loop after about one
  // second even if a client never reads.
  if (manager.PendingSends() == 0 || triesLeft == 0) {
    io.stop();
    return;
  }
  // The timer is reused and kept alive by the shared_ptr that each wait handler holds. The wait's
  // error is ignored, so a cancelled wait also uses up a try.
  timer->expires_after(std::chrono::milliseconds(10));
  timer->async_wait(
      [&io, &manager, timer, triesLeft](std::error_code) { StopWhenSent(io, manager, timer, triesLeft - 1); });
}

void RunMiniServe(const MiniServeOptions& o) {
  std::string site = o.site;
  // A trailing slash lets the site and the version file name join into one address.
  if (!site.ends_with('/')) site += '/';
  const std::filesystem::path home = PathFromUtf8(o.home);
  std::error_code homeError;
  // With the error_code form, a folder that cannot be made is reported as a usage error instead of
  // an exception.
  std::filesystem::create_directories(home, homeError);
  if (homeError) throw UsageError("--home " + o.home + ": " + homeError.message());
  std::string_view folder = o.res_folder;
  while (folder.ends_with('/') || folder.ends_with('\\')) folder.remove_suffix(1);
  // A folder that SafeRelativePath does not accept gives no value, and it is refused here.
  const auto resFolder = SafeRelativePath(folder);
  if (!resFolder) throw UsageError("--res-folder must be a relative folder inside the game folder");

  asio::io_context io;
  std::mutex traceLock;
  TMiniServiceOptions options;
  options.HomeFolder = home;
  options.Fetchers = MakeHttpResourceFetcher;
  options.Address = o.address;
  options.Port = o.port;
  // Traces are set up only with -v. Each is stamped with the time since start in milliseconds to
  // three decimals, so 1234567 microseconds prints as [mini 1234.567].
  if (o.verbose > 0) {
    const auto started = std::chrono::steady_clock::now();
    options.Trace = [&traceLock, started](std::string_view text, int) {
      const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
      std::lock_guard lock(traceLock);
      // setfill persists on the stream, so it is set back to a space after the stamp.
      std::cerr << "[mini " << ms.count() / 1000 << '.' << std::setw(3) << std::setfill('0') << ms.count() % 1000
                << "] " << text << std::setfill(' ') << '\n';
    };
  }
  TDownLoaderManager manager(io, options);
  manager.SetResURL(site);
  manager.SetPassWord(o.password);

  std::string failure;  // main loop only
  TMiniVerDownload package(manager, MakeHttpResourceFetcher());
  package.DownLoadMiniClientVerFile(site, home / *resFolder / kMiniVerFileName, o.password,
                                    [&](bool loaded, const std::string& error) {
                                      // The callback only posts its work to io, so failure, the
                                      // stop and the manager are touched on the loop thread.
                                      asio::post(io, [&, loaded, error] {
                                        if (!loaded) {
                                          // A failure with an empty error text is reported as a
                                          // password mismatch.
                                          failure = "no usable version package at " + site + kMiniVerFileName + ": " +
                                                    (error.empty() ? "the password does not match" : error);
                                          io.stop();
                                          return;
                                        }
                                        // Every image entry counts as a library, and the remaining
                                        // FileMD5 entries count as files.
                                        std::size_t libraries = 0, files = 0;
                                        manager.WithResVerPack([&](TMiniResFilePackage& pack) {
                                          pack.EachImage([&](const std::string&, TImageFilePartInfo&) { ++libraries; });
                                          files = pack.FileMD5().size() - libraries;
                                        });
                                        PrintLine({{"event", "package"}, {"libraries", libraries}, {"files", files}});
                                      });
                                    });
  // The workers start before the local server opens.
  manager.StartWork(o.threads, o.important_threads);
  if (!manager.StartSocekt()) {
    // When listening fails, the address and port are probed and the result shapes the message.
    throw UsageError(tools::ListenFailureText(o.address, o.port, tools::ProbeListen(o.address, o.port), "--address"));
  }
  // The manager's port is printed, not the option, which matters with --port 0.
  PrintLine({{"event", "listening"}, {"address", o.address}, {"port", manager.Port()}, {"site", site}});

  // Only the first SIGINT or SIGTERM is handled, because the wait is not armed again.
  asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](std::error_code ec, int) {
    if (ec) return;
    // As the launcher does when it closes: every client hears that it goes.
    manager.BoardCastIdent(kNoticeLauncherClosing);
    // The notice reaches the loop after this handler: look at the queues behind it.
    asio::post(io, [&] { StopWhenSent(io, manager, std::make_shared<asio::steady_timer>(io), 100); });
  });
  // run returns once StopWhenSent or a package failure calls stop.
  io.run();
  // A failure recorded on the loop is raised only after the loop has stopped.
  if (!failure.empty()) throw UsageError(failure);
  // The final line counts the clients and the finished downloads.
  PrintLine(
      {{"event", "stopped"}, {"clients", manager.ClientCount()}, {"downloads", manager.DownLoadDoneList().size()}});
}

}  // namespace

void AddMiniServeCommands(CLI::App& app, PackContext& ctx) {
  (void)ctx;
  auto o = std::make_shared<MiniServeOptions>();
  CLI::App* cmd =
      app.add_subcommand("mini-serve",
                         "Run the micro-client resource service alone (package, workers, merge, local server) until "
                         "SIGINT or SIGTERM");
  cmd->add_option("--site", o->site, "Resource site address (MiniVer.dat and the parts lie below it)")->required();
  cmd->add_option("--password", o->password, "Password of the version package")->required();
  cmd->add_option("--home", o->home, "Game folder the libraries, files and sounds are written to")->required();
  cmd->add_option("--address", o->address, "Address the local server listens on")->capture_default_str();
  // 0 asks for any free port.
  cmd->add_option("--port", o->port, "Port the local server listens on (0: any free one)")->capture_default_str();
  cmd->add_option("--res-folder", o->res_folder, "Resource folder inside the game folder (for MiniVer.dat)")
      ->capture_default_str();
  // At least one normal worker is needed; urgent workers may be zero.
  cmd->add_option("--threads", o->threads, "Normal download workers")->capture_default_str()->check(CLI::Range(1, 256));
  cmd->add_option("--important-threads", o->important_threads, "Urgent download workers")
      ->capture_default_str()
      ->check(CLI::Range(0, 256));
  cmd->add_flag("-v,--verbose", o->verbose, "Print the service's debug traces on stderr");
  cmd->callback([o] { RunMiniServe(*o); });
}

}  // namespace brevlin::pack
