// brevlin-pack skin preview SKIN --out PNG: the main window a stored skin makes, drawn
// offscreen as a player sees it once connected, so an operator can check a skin without
// assembling a launcher.
#include <CLI/CLI.hpp>

#include "commands.h"
#include "pack_io.h"
#include "platform/clock.h"
#include "ui/hosts/offscreen_host.h"
#include "ui/kit/event_loop.h"
#include "ui/skin/main_form.h"
#include "ui/skin/skin_layers.h"
#include "ui/skin/skin_preview.h"
#include "ui/skin/skin_state.h"
#include "ui/skin/stream_reader.h"

namespace brevlin::pack {
namespace {

struct PreviewOptions {
  std::string skin;
  std::string out;
};

void RunPreview(const PreviewOptions& opt, const PackContext& ctx) {
  const std::string stored = ReadWholeFile(opt.skin);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
  const std::string key = ctx.Keys().skin;
  // The launcher shows what it can of a damaged skin; the operator wants to know.
  try {
    skin::ReadComponentStream(skin::OpenSkin(bytes, key));
  } catch (const std::exception& e) {
    throw UsageError(opt.skin + " is not a skin under these keys: " + e.what());
  }
  kit::OffscreenHost host({1280, 800});
  kit::EventLoop loop(host, platform::SystemClock());
  SkinState state;
  TMainForm form(loop, state, nullptr, nullptr);
  form.LoadFromSkinBytes(bytes, key);
  const SkinSample sample = FillSampleContent(form);
  loop.RunPending();
  if (!kit::WritePng(ComposeSkinView(form), opt.out)) throw UsageError("cannot write " + opt.out);
  ReportWritten(opt.out);
}

}  // namespace

void AddSkinPreviewCommands(CLI::App& app, PackContext& ctx) {
  CLI::App* skin = nullptr;
  for (CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == "skin") skin = sub;
  }
  if (!skin) {
    skin = app.add_subcommand("skin", "Work with launcher skins");
    skin->require_subcommand(1);
  }
  auto opt = std::make_shared<PreviewOptions>();
  auto* preview = skin->add_subcommand("preview", "Draw the main window of a stored skin into a PNG file");
  preview->add_option("SKIN", opt->skin, "Stored skin (as `skin compile` writes it)")->required();
  preview->add_option("--out", opt->out, "PNG file to write")->required();
  preview->callback([opt, &ctx] { RunPreview(*opt, ctx); });
}

}  // namespace brevlin::pack
