// brevlin-pack site build: an operator's resource site from a folder of resources.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "imagelib/path_names.h"
#include "mini/site_builder.h"
#include "pack_io.h"
#include "site_progress.h"

namespace brevlin::pack {

namespace {

// imagesPerPart and partBytes stay 0 unless their option is given; the two options exclude each
// other, so at most one is nonzero.
struct SiteArgs {
  std::string resources, out, password;
  std::int32_t imagesPerPart = 0;
  std::int64_t partBytes = 0;
};

void Build(const SiteArgs& a, const PackContext& ctx) {
  // The keys are fetched once and copied into the options that BuildSite receives.
  const KeySet keys = ctx.Keys();
  TSiteOptions o;
  o.Resources = PathFromUtf8(a.resources);
  o.Out = PathFromUtf8(a.out);
  o.Password = a.password;
  o.ImagesPerPart = a.imagesPerPart;
  o.PartBytes = a.partBytes;
  o.TextKey = keys.text;
  o.RecordKey = keys.image_record;
  TProgressBar bar;
  // The progress callback captures bar by reference; bar lives until Build returns, which is after
  // BuildSite has finished.
  o.Progress = [&bar](std::int64_t done, std::int64_t total, std::string_view what) { bar.Update(done, total, what); };
  const TSiteSummary s = BuildSite(o);
  // The bar is finished before the summary JSON goes to stdout.
  bar.Finish();
  nlohmann::json j = {
      {"libraries", s.Libraries}, {"parts", s.Parts}, {"files", s.Files}, {"bytes", s.Bytes}, {"warnings", s.Warnings}};
  std::cout << j.dump(2) << "\n";
  std::cout.flush();
  ReportWritten("the site in " + a.out + ": " + CountOf(s.Libraries, "library", "libraries") + " in " +
                CountOf(s.Parts, "part", "parts") + ", " + CountOf(s.Files, "file", "files") + " and MiniVer.dat (" +
                CountOf(s.Bytes, "byte", "bytes") + ")");
}

}  // namespace

void AddSiteCommands(CLI::App& app, PackContext& ctx) {
  CLI::App* site = app.add_subcommand("site", "Resource sites of the micro-client");
  site->require_subcommand(1);
  auto args = std::make_shared<SiteArgs>();
  CLI::App* b = site->add_subcommand(
      "build", "Cut every library under DIR into part files, pack every other file, write MiniVer.dat");
  b->add_option("--resources", args->resources, "Folder of game resources (libraries and files)")
      ->required()
      ->check(CLI::ExistingDirectory);
  b->add_option("--out", args->out, "Site folder to write")->required();
  b->add_option("--password", args->password, "Password of the version package")->required();
  auto* ipp =
      b->add_option("--images-per-part", args->imagesPerPart, "Images in each part")->check(CLI::Range(1, 1 << 24));
  auto* pb = b->add_option("--part-bytes", args->partBytes, "Bytes of image blocks in each part (default 524288)")
                 ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40));
  // Giving both --images-per-part and --part-bytes is a command-line error.
  ipp->excludes(pb);
  b->callback([args, &ctx] { Build(*args, ctx); });
}

}  // namespace brevlin::pack
