// brevlin-pack minipack list|merge: what a version package holds, and merging a site's
// part files into local libraries exactly as the launcher does.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.h"
#include "imagelib/path_names.h"
#include "imagelib/stream.h"
#include "mini/mini_res_file_info.h"
#include "mini/part_merger.h"
#include "pack_io.h"
#include "utf8_escape.h"

namespace brevlin::pack {

namespace fs = std::filesystem;

namespace {

struct PackageArgs {
  std::string package, password, out;
  std::vector<std::string> parts;
  bool verbose = false;
};

// Loads the package; a package that does not accept the password is an error here.
void Load(TMiniResFilePackage& pack, const PackageArgs& a, const PackContext& ctx) {
  // The argument is taken as UTF-8 and turned into a filesystem path before the existence check,
  // so non-ASCII package names reach the filesystem as the user typed them.
  const fs::path path = PathFromUtf8(a.package);
  if (!fs::is_regular_file(path)) throw UsageError("no such file: " + a.package);
  // The text key is set on the package before the load below runs, so it is in place when
  // LoadPackageFromFile reads the file.
  pack.SetTextKey(ctx.Keys().text);
  About(a.package, [&] { pack.LoadPackageFromFile(path, a.password); });
}

// Prints the whole JSON even when the password is rejected (inited false) and only fails
// afterwards, so whatever did load can still be seen.
void List(const PackageArgs& a, const PackContext& ctx) {
  TMiniResFilePackage pack;
  Load(pack, a, ctx);
  nlohmann::json libs = nlohmann::json::array();
  std::set<std::string> libNames;
  // Each library becomes one object, and any format other than wWZL and wDATA shows as "none".
  // part_ranges holds one [StartIndex, EndIndex] pair per part, so a part with StartIndex 0 and
  // EndIndex 499 shows as [0,499].
  pack.EachImage([&](const std::string& name, TImageFilePartInfo& info) {
    nlohmann::json ranges = nlohmann::json::array();
    for (const auto& r : info.Parts()) ranges.push_back({r.StartIndex, r.EndIndex});
    // nlohmann::json's dump throws on strings that are not valid UTF-8, so names are escaped
    // first; the help text says such bytes show as \xNN.
    libs.push_back({{"name", EscapeInvalidUtf8(name)},
                    {"format", info.Format() == wWZL    ? "wzl"
                               : info.Format() == wDATA ? "data"
                                                        : "none"},
                    {"images", info.ImageCount()},
                    {"parts", info.PartCount()},
                    {"part_ranges", ranges},
                    {"md5", info.MD5()}});
    // Library names are collected so the files section below can leave them out.
    libNames.insert(name);
  });
  nlohmann::json files = nlohmann::json::array();
  // Any FileMD5 entry whose name is a library is skipped, so each library is listed once, under
  // libraries, and files holds only the other entries.
  for (const auto& [name, md5] : pack.FileMD5()) {
    if (!libNames.contains(name)) files.push_back({{"name", EscapeInvalidUtf8(name)}, {"md5", md5}});
  }
  nlohmann::json j = {{"inited", pack.Inited()}, {"libraries", libs}, {"files", files}};
  std::cout << j.dump(2) << "\n";
  // Thrown after the JSON is written, so the command exits with an error while stdout still shows
  // inited false.
  if (!pack.Inited()) throw UsageError("the package does not accept this password");
}

// The request name of a part file of the site: <folder>/<Base>/<Base>.<ext><n> stands for
// the library <folder>/<Base>.<ext> and part n, requested as <folder>/<Base>.<ext><n>.
std::string RequestNameOf(const fs::path& part, const fs::path& siteRoot) {
  // Both paths are made absolute first so that relative arguments compare on equal terms. Example:
  // root /s and part /s/data/Hum/Hum.wzl3 give rel data/Hum/Hum.wzl3, file Hum.wzl3, folder
  // data/Hum/, base Hum, and the request name data/Hum.wzl3.
  const std::string rel = PathToUtf8(fs::relative(fs::absolute(part), fs::absolute(siteRoot)));
  const std::string file = ExtractFileName(rel);
  const std::string folder = ExtractFilePath(rel);  // ends with "<Base>/"
  const std::string base = ChangeFileExt(file, "");
  // A part outside the root gives a rel starting with "..". The size test keeps the substr in
  // range before the folder is compared with "<Base>/"; a part lying directly at data/Hum.wzl3 has
  // folder data/ and is refused.
  if (rel.starts_with("..") || folder.size() < base.size() + 1 ||
      folder.substr(folder.size() - base.size() - 1) != base + "/") {
    throw UsageError("not a part file of the site: " + ShownPath(part));
  }
  // Drops the trailing "<Base>/" from the folder and appends the file name.
  return folder.substr(0, folder.size() - base.size() - 1) + file;
}

// Checks every part against the package first, queues them all, runs merge passes until the wait
// list empties or the pass cap is reached, then judges each part by its state in the package.
void Merge(const PackageArgs& a, const PackContext& ctx) {
  TMiniResFilePackage pack;
  Load(pack, a, ctx);
  // Unlike list, merge stops without printing anything when the password is rejected.
  if (!pack.Inited()) throw UsageError("the package does not accept this password");
  // The site root is the package's folder; a bare package file name has an empty parent, which is
  // replaced by "." below.
  const fs::path siteRoot = PathFromUtf8(a.package).parent_path();
  // Every name is checked before anything is merged.
  std::vector<std::pair<TResName, fs::path>> parts;
  for (const std::string& p : a.parts) {
    const fs::path path = PathFromUtf8(p);
    if (!fs::is_regular_file(path)) throw UsageError("no such file: " + p);
    parts.emplace_back(TResName(RequestNameOf(path, siteRoot.empty() ? fs::path(".") : siteRoot)), path);
  }
  for (auto& [name, path] : parts) {
    TImageFilePartInfo* info = nullptr;
    // ParseMergeName splits the request name into a library path and a part index. An index
    // outside 0 to PartCount-1 is refused: Hum.wzl5 against a library with 4 parts reports parts 0
    // to 3.
    const TMergeTarget target = ParseMergeName(name);
    if (!pack.TryGetImagePartInfo(name, info)) throw UsageError("the package has no library for " + ShownPath(path));
    if (target.Part < 0 || target.Part >= info->PartCount()) {
      throw UsageError(ShownPath(path) + ": not a part of " + target.LibraryPath.Text() +
                       " (the package has parts 0 to " + std::to_string(info->PartCount() - 1) + ")");
    }
  }
  // Without -v the Trace hook stays empty.
  TPartMerger::Hooks hooks;
  if (a.verbose) {
    hooks.Trace = [](std::string_view text, int) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    };
  }
  TPartMerger merger(pack, PathFromUtf8(a.out), std::move(hooks));
  std::error_code ec;
  // An existing folder is not an error here; a failure is reported with the --out value and the
  // system message.
  fs::create_directories(PathFromUtf8(a.out), ec);
  if (ec) throw UsageError("--out " + a.out + ": " + ec.message());
  // Parts are queued in the order given on the command line, and each file is read whole into
  // memory.
  for (auto& [name, path] : parts) merger.AddWaitMerge(name, brevlin::ReadWholeFile(path));
  // As in the launcher with no client connected: each pass merges one part per library,
  // parks the others, and the unlock step frees the libraries for the next pass.
  std::int32_t passes = 0;
  // Each pass takes at most one part per library, so N parts of one library need N passes. The
  // loop stops when the wait list is empty or after parts.size()+1 passes, e.g. at most 4 passes
  // for 3 parts.
  do {
    merger.RunMergePass();
    merger.ProcessUnlockList(0);
    ++passes;
  } while (merger.WaitMergerFileList().Count() > 0 && passes <= static_cast<std::int32_t>(parts.size()));
  // A part the merge finished with (written, or found present) is marked done in the package.
  std::vector<std::string> failed;
  // Success is read from the part state rather than from the merger's count, so a part that was
  // already present also counts as done.
  for (auto& [name, path] : parts) {
    TImageFilePartInfo* info = nullptr;
    // Every name was found in the package during the check above.
    pack.TryGetImagePartInfo(name, info);
    if (info->GetPartState(ParseMergeName(name).Part) != PsOk) failed.push_back(ShownPath(path));
  }
  // Parts that ended done minus those merged in this run: 5 parts with 1 failed and 3 merged give
  // 1 already present.
  const auto present = static_cast<std::int64_t>(parts.size() - failed.size()) - merger.MergedCount();
  nlohmann::json j = {{"parts", parts.size()},
                      {"merged", merger.MergedCount()},
                      {"already_present", present},
                      {"failed", failed.size()},
                      {"passes", passes}};
  // The summary is flushed to stdout before any error is thrown, so it still appears when some
  // parts fail.
  std::cout << j.dump(2) << "\n";
  std::cout.flush();
  if (!failed.empty()) {
    std::string names;
    // Failed parts are joined with ", " into one message.
    for (const auto& f : failed) names += (names.empty() ? "" : ", ") + f;
    throw UsageError("not merged: " + names + (a.verbose ? "" : " (-v shows the merge's traces)"));
  }
  ReportWritten(CountOf(merger.MergedCount(), "part", "parts") + " into the libraries under " + a.out + " (" +
                std::to_string(present) + " already present)");
}

}  // namespace

// Each subcommand's arguments live in a shared_ptr captured by its callback, so they outlive this
// function; ctx is captured by reference and must outlive parsing.
void AddMinipackCommands(CLI::App& app, PackContext& ctx) {
  CLI::App* mp = app.add_subcommand("minipack", "Micro-client version packages (MiniVer.dat)");
  // A bare "minipack" without list or merge is rejected.
  mp->require_subcommand(1);

  auto list = std::make_shared<PackageArgs>();
  CLI::App* l = mp->add_subcommand("list", "JSON: inited, the libraries with their parts, the files");
  l->add_option("PACKAGE", list->package, "MiniVer.dat (bytes of a name that are not UTF-8 are shown as \\xNN)")
      ->required();
  l->add_option("--password", list->password, "Password of the package")->required();
  l->callback([list, &ctx] { List(*list, ctx); });

  auto merge = std::make_shared<PackageArgs>();
  CLI::App* m =
      mp->add_subcommand("merge", "Merge part files of a site into local libraries under --out, in the order given");
  m->add_option("PACKAGE", merge->package, "MiniVer.dat at the root of the site")->required();
  m->add_option("--password", merge->password, "Password of the package")->required();
  m->add_option("--out", merge->out, "Folder of the local libraries (the game folder)")->required();
  // A positional vector, so it takes every positional argument left after PACKAGE.
  m->add_option("PARTS", merge->parts, "Part files of the site")->required();
  m->add_flag("-v,--verbose", merge->verbose, "Print the merge's traces on stderr");
  m->callback([merge, &ctx] { Merge(*merge, ctx); });
}

}  // namespace brevlin::pack
