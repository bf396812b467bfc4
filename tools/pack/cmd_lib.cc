// brevlin-pack lib synth|info|compare: synthetic libraries, their counts, and whether
// two libraries hold the same images.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "imagelib/library_file.h"
#include "imagelib/library_synth.h"
#include "imagelib/path_names.h"
#include "pack_io.h"

namespace brevlin::pack {

namespace {

// Any format that is neither WZL nor DATA prints as none.
const char* FormatName(TWZLDATAFormat f) { return f == wWZL ? "wzl" : f == wDATA ? "data" : "none"; }

// Defaults are seed 1, a largest side of 48 and no encryption; format, images and OUT must be
// given on the command line.
struct SynthArgs {
  std::string format;
  std::int32_t images = 0;
  std::uint32_t seed = 1;
  bool encrypt = false;
  std::string libPassword;
  int maxSide = 48;
  std::string out;
};

void Synth(const SynthArgs& a, const PackContext& ctx) {
  TSynthOptions o;
  // Anything but wzl means DATA; the option check admits only wzl and data.
  o.Format = a.format == "wzl" ? wWZL : wDATA;
  const std::filesystem::path out = PathFromUtf8(a.out);
  // The path's ending must match the chosen format, so --format wzl with x.data fails before
  // anything is written.
  if (FormatOfPath(out) != o.Format) {
    throw UsageError("OUT must end with ." + a.format + ": " + a.out);
  }
  o.Images = a.images;
  o.Seed = a.seed;
  o.Encrypt = a.encrypt;
  o.LibPassword = a.libPassword;
  o.MaxSide = a.maxSide;
  // The record key is set only for enciphered libraries.
  if (a.encrypt) o.RecordKey = ctx.Keys().image_record;
  // Checked before the file is created, so bad options write nothing.
  if (o.Format == wWZL && (o.Encrypt || !o.LibPassword.empty())) {
    throw UsageError("--encrypt and --lib-password apply to DATA libraries only");
  }
  // Passwords longer than 17 characters are refused before anything is written.
  if (o.LibPassword.size() > 17) throw UsageError("--lib-password is longer than 17 characters");
  SynthesizeLibrary(out, o);
  const std::string images = " (" + std::to_string(a.images) + " images)";
  // A WZL report also names the .wzx written beside OUT.
  ReportWritten(o.Format == wWZL ? a.out + " and " + ShownPath(WzxPathOf(out)) + images : a.out + images);
}

void Info(const std::string& file, const PackContext& ctx) {
  // The library is read with the configured image record key.
  TLibraryFile lib(PathFromUtf8(file), ctx.Keys().image_record);
  std::int64_t delivered = 0, absent = 0, empty = 0;
  for (std::int32_t i = 0; i < lib.ImageCount(); ++i) {
    const std::int32_t e = lib.Entry(i);
    // The absent marker is tested before the sign, so it is never counted as empty. Any other
    // entry that is not positive counts as empty, and positive entries count as delivered.
    if (e == kIndexAbsent) {
      ++absent;
    } else if (e <= 0) {
      ++empty;
    } else {
      ++delivered;
    }
  }
  nlohmann::json j = {{"format", FormatName(lib.Format())},
                      {"images", lib.ImageCount()},
                      {"delivered", delivered},
                      {"absent", absent},
                      {"empty", empty}};
  std::cout << j.dump(2) << "\n";
}

// Lists up to maxShown differences; exit code 1 when there is any.
void Compare(const std::string& a, const std::string& b, const PackContext& ctx, int maxShown) {
  const std::string key = ctx.Keys().image_record;
  // Both libraries are read with the same key.
  TLibraryFile la(PathFromUtf8(a), key);
  TLibraryFile lb(PathFromUtf8(b), key);
  int differences = 0;
  // Every difference is counted, but only the first maxShown are printed.
  auto differ = [&](const std::string& text) {
    if (differences++ < maxShown) std::cout << text << "\n";
  };
  if (la.Format() != lb.Format())
    differ(std::string("format: ") + FormatName(la.Format()) + " / " + FormatName(lb.Format()));
  if (la.ImageCount() != lb.ImageCount()) {
    differ("images: " + std::to_string(la.ImageCount()) + " / " + std::to_string(lb.ImageCount()));
  }
  // The loop runs to the larger count, so images past the end of the shorter library are checked
  // too.
  const std::int32_t count = std::max(la.ImageCount(), lb.ImageCount());
  for (std::int32_t i = 0; i < count; ++i) {
    // An image is present only when its entry is positive, so absent and empty entries count
    // alike.
    const bool inA = la.Entry(i) > 0;
    const bool inB = lb.Entry(i) > 0;
    if (!inA && !inB) continue;
    if (inA != inB) {
      differ("image " + std::to_string(i) + ": only in " + (inA ? a : b));
      continue;
    }
    const auto ba = la.Block(i);
    const auto bb = lb.Block(i);
    // When the image is present in both, the blocks returned by Block are compared.
    if (ba != bb) {
      differ("image " + std::to_string(i) + ": blocks differ (" + std::to_string(ba.size()) + " / " +
             std::to_string(bb.size()) + " bytes)");
    }
  }
  // Example: --max 10 with 13 differences prints ten lines, then "... 3 more differences".
  if (differences > maxShown) std::cout << "... " << differences - maxShown << " more differences\n";
  // The throw after the listing makes the command fail, so "identical" is printed only when there
  // are no differences.
  if (differences > 0) throw UsageError("the libraries differ");
  std::cout << "identical\n";
}

}  // namespace

void AddLibCommands(CLI::App& app, PackContext& ctx) {
  CLI::App* lib = app.add_subcommand("lib", "Image libraries: synthesise, inspect, compare");
  lib->require_subcommand(1);

  // Option storage lives in shared_ptrs captured by the callbacks, which run after this function
  // has returned.
  auto synth = std::make_shared<SynthArgs>();
  CLI::App* s = lib->add_subcommand("synth", "Write a deterministic synthetic library (never real game files)");
  s->add_option("--format", synth->format, "Library kind")->required()->check(CLI::IsMember({"wzl", "data"}));
  // Zero images is allowed.
  s->add_option("--images", synth->images, "Number of images")->required()->check(CLI::Range(0, 1000000));
  s->add_option("--seed", synth->seed, "Seed of the generator (same seed, same bytes)");
  s->add_flag("--encrypt", synth->encrypt, "DATA: encipher the image records");
  s->add_option("--lib-password", synth->libPassword, "DATA: the library password in the header (17 characters)");
  s->add_option("--max-side", synth->maxSide, "Largest image width and height")->check(CLI::Range(1, 4096));
  s->add_option("OUT", synth->out, "Library to write (.wzl, with its .wzx beside it, or .data)")->required();
  s->callback([synth, &ctx] { Synth(*synth, ctx); });

  auto info = std::make_shared<std::string>();
  CLI::App* i = lib->add_subcommand("info", "Counts of a library as JSON: format, images, delivered, absent, empty");
  i->add_option("FILE", *info, "Library (.wzl or .data)")->required();
  i->callback([info, &ctx] { Info(*info, ctx); });

  // --max defaults to 10 and is checked to be at least 1.
  struct CompareArgs {
    std::string a, b;
    int max = 10;
  };
  auto cmp = std::make_shared<CompareArgs>();
  CLI::App* c = lib->add_subcommand("compare",
                                    "Exit 0 when every image present in A has the identical block in B and vice versa");
  c->add_option("A", cmp->a, "First library")->required();
  c->add_option("B", cmp->b, "Second library")->required();
  c->add_option("--max", cmp->max, "Differences to list")->check(CLI::Range(1, 1000000));
  c->callback([cmp, &ctx] { Compare(cmp->a, cmp->b, ctx, cmp->max); });
}

}  // namespace brevlin::pack
