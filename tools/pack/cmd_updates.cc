// brevlin-pack updates run: the launcher's own update manager on a published server
// information, outside the launcher, so an operator sees what players will meet: which
// items update, which fail and why.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "model/server_info.h"
#include "model/server_info_text.h"
#include "model/server_info_types.h"
#include "pack_io.h"
#include "platform/http_client.h"
#include "site_progress.h"
#include "update/update_manager.h"

namespace brevlin::pack {
namespace {

// Filled by CLI11 through a shared pointer and read only by Run; update_class defaults to "all",
// which runs both classes.
struct UpdatesArgs {
  std::string source;
  std::string game_dir;
  std::string update_class = "all";
  bool dry_run = false;
  UpdateHosts hosts;
};

// The progress bar on a terminal; the status texts stay with the launcher.
class BarHandler : public IUpdateHandler {
 public:
  void Print(TMessageType, std::string_view) override {}
  void PrintEx(const TUpdateItem&, std::string_view) override {}
  void DoFileBegin() override {}
  void DoFileEnd() override {}
  // The only hook that does anything: each progress report redraws the bar with the item's file
  // name. A Total of 0 shows a full bar.
  void DoProgress(const TUpdateItem& Item, std::int32_t Total, std::int32_t Position) override {
    bar_.Update(Position, Total, Item.FileName());
  }
  void DoBeginUpdateItem(const TUpdateItem&, std::int32_t) override {}
  void DoEndUpdateItem(const TUpdateItem&, std::int32_t) override {}
  void DoBeginUpdateClass(std::int32_t) override {}
  void Finish() { bar_.Finish(); }

 private:
  TProgressBar bar_;
};

std::string ReadSource(const std::string& source) {
  if (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0) {
    std::string text;
    platform::HttpClient().Get(source, text);
    return text;
  }
  return ReadWholeFile(source);
}

// "refused" shows only for an item that was not needed; a needed item that was refused still shows
// "update" here, and its result column shows "refused".
std::string_view DecisionName(const TUpdateItemOutcome& o) {
  if (o.result == TUpdateItemOutcome::urRefused && !o.needed) return "refused";
  return o.needed ? "update" : "current";
}

// urWouldUpdate, an item that would update but was not downloaded, shows as "not run"; "?" covers
// any value outside the listed cases.
std::string_view ResultName(TUpdateItemOutcome::Result r) {
  switch (r) {
    case TUpdateItemOutcome::urCurrent:
      return "current";
    case TUpdateItemOutcome::urWouldUpdate:
      return "not run";
    case TUpdateItemOutcome::urInstalled:
      return "installed";
    case TUpdateItemOutcome::urFailed:
      return "failed";
    case TUpdateItemOutcome::urRefused:
      return "refused";
  }
  return "?";
}

// Parses the source once and then runs one update manager per chosen class, system before
// background. Outcomes are collected and printed only after the bar is finished, so the bar's line
// on stderr ends before the JSON lines appear.
void Run(const UpdatesArgs& args, PackContext& ctx) {
  const std::string text = ReadSource(args.source);
  TServerInfo info;
  About(args.source, [&] {
    // The payload check runs before LoadFromString, so a text with no server information fails
    // with this message; About prefixes it with the source.
    if (ServerInfoPayload(text).empty()) throw UsageError("holds no server information");
    info.LoadFromString(text, ctx.Keys().server_info);
  });
  std::vector<TutDownType> classes;
  if (args.update_class == "system" || args.update_class == "all") classes.push_back(dtSystem);
  if (args.update_class == "background" || args.update_class == "all") classes.push_back(dtBackground);

  BarHandler handler;
  int not_done = 0;
  std::vector<nlohmann::json> lines;
  for (TutDownType type : classes) {
    // Each class gets a fresh manager, but all of them share one handler, so one bar spans both
    // classes.
    TUpdateManager manager(info, &handler, args.hosts);
    manager.SetHomePath(args.game_dir);
    manager.SetDryRun(args.dry_run);
    manager.OnItemDone = [&](const TUpdateItem& item, const TUpdateItemOutcome& outcome) {
      // Only failed and refused items count toward the exit status; "current", "installed" and
      // "not run" do not.
      if (outcome.result == TUpdateItemOutcome::urFailed || outcome.result == TUpdateItemOutcome::urRefused) {
        ++not_done;
      }
      lines.push_back({{"name", item.FileName()},
                       {"class", kDownTypeNames[type]},
                       {"source", kDownKindNames[item.DownKind()]},
                       {"decision", DecisionName(outcome)},
                       {"bytes", outcome.bytes},
                       {"result", ResultName(outcome.result)},
                       {"reason", outcome.reason}});
    };
    manager.DownloadBy(type);
  }
  handler.Finish();
  for (const nlohmann::json& line : lines) {
    // A dump with indent -1 puts each item on one compact line. The replace handler puts a
    // replacement character in place of invalid UTF-8 in a name or reason, so dump does not throw.
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }
  std::cout.flush();
  // Thrown only after every line is printed, so the listing is complete even when the command
  // fails. For example, with two failures the message is "2 update item(s) failed or were
  // refused".
  if (not_done > 0) throw UsageError(std::to_string(not_done) + " update item(s) failed or were refused");
}

}  // namespace

// The shared pointer keeps the options alive inside the callback after this function returns; ctx
// is captured by reference, so it must outlive parsing.
void AddUpdatesCommands(CLI::App& app, PackContext& ctx) {
  CLI::App* group = app.add_subcommand("updates", "Check a published update list the way the launcher runs it");
  // Makes "updates" on its own a parse error: it needs the "run" subcommand.
  group->require_subcommand(1);
  auto args = std::make_shared<UpdatesArgs>();
  CLI::App* run = group->add_subcommand(
      "run",
      "Run the update manager on a server-information text into a game folder: a progress bar on a terminal, then "
      "one JSON line per item (name, class, source, decision, bytes, result, reason); exit status 1 when an item "
      "failed or was refused");
  run->add_option("SERVERINFO", args->source, "The server-information text or page: a file or an http(s) address")
      ->required();
  run->add_option("--game-dir", args->game_dir, "The game folder to update")->required()->check(CLI::ExistingDirectory);
  run->add_option("--class", args->update_class, "Which items: system, background or all")
      ->check(CLI::IsMember({"system", "background", "all"}));
  run->add_flag("--dry-run", args->dry_run, "Only decide which items need an update; download nothing");
  run->add_option("--netdisk360-host", args->hosts.NetDisk360, "Host of the 360 net-disk share-download service");
  run->add_option("--album-host", args->hosts.Album, "Host of the photo-album picture-detail pages");
  // An error thrown by Run, UsageError included, leaves app.parse and reaches main's catch blocks.
  run->callback([&ctx, args] { Run(*args, ctx); });
}

}  // namespace brevlin::pack
