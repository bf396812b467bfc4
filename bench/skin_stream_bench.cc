// Reading a skin: a main window with a few hundred controls, each with the properties and
// pictures a real skin carries. The launcher reads its skin once at start, so the goal is a
// few milliseconds for the whole skin.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/skin/skin_layers.h"
#include "ui/skin/stream_reader.h"
#include "ui/skin/stream_writer.h"

namespace {

using namespace brevlin::skin;

Object SkinWithControls(int controls) {
  Object root{"TuForm", "MainForm", false, false, std::nullopt, {}, {}};
  root.properties = {{"ClientWidth", Value::Integer(867)},
                     {"ClientHeight", Value::Integer(461)},
                     {"Color", Value::Ident("clBtnFace")},
                     {"TransparentColor", Value::Bool(true)}};
  const std::vector<std::uint8_t> picture(4096, 0x5A);
  for (int i = 0; i < controls; ++i) {
    Object c{i % 3 ? "TuImageButton" : "TuLable", "Control" + std::to_string(i), false, false, std::nullopt, {}, {}};
    c.properties = {
        {"Left", Value::Integer(i * 3 % 800)},
        {"Top", Value::Integer(i * 7 % 440)},
        {"Width", Value::Integer(120)},
        {"Height", Value::Integer(32)},
        {"Caption", Value::Wide(u"开始游戏")},
        {"Font.Charset", Value::Ident("GB2312_CHARSET")},
        {"Font.Color", Value::Integer(0xFFFF00)},
        {"Font.Height", Value::Integer(-12)},
        {"Font.Name", Value::Text(ValueType::String, "\xCB\xCE\xCC\xE5")},
        {"Font.Style", Value::Set({"fsBold"})},
        {"Picture.Data", Value::Bytes(picture)},
        {"Tag", Value::Integer(i)},
    };
    root.children.push_back(std::move(c));
  }
  return root;
}

void BM_ReadSkinStream(benchmark::State& state) {
  const brevlin::Bytes stream = WriteComponentStream(SkinWithControls(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(ReadComponentStream(stream));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ReadSkinStream)->Arg(300)->Unit(benchmark::kMillisecond);

// The launcher's whole path: decipher, inflate, read.
void BM_OpenAndReadSkin(benchmark::State& state) {
  const std::string key = "any key: the cost does not depend on it";
  const brevlin::Bytes sealed = SealSkin(WriteComponentStream(SkinWithControls(static_cast<int>(state.range(0)))), key);
  for (auto _ : state) benchmark::DoNotOptimize(ReadComponentStream(OpenSkin(sealed, key)));
}
BENCHMARK(BM_OpenAndReadSkin)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
