// 6-bit codec throughput beside memcpy of the same buffer (goal: >= 25% of memcpy).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/msg_encoding.h"

namespace {

// Each byte steps by 131 modulo 256 from 7; because 131 is odd, every run of 256 consecutive bytes
// holds each byte value exactly once.
std::vector<std::uint8_t> Input(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return v;
}

void BM_Memcpy(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  auto in = Input(n);
  std::vector<std::uint8_t> out(n);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), n);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_SixBitEncode(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  auto in = Input(n);
  std::vector<char> out(brevlin::SixBitEncodedLength(n) + 1);
  for (auto _ : state) {
    // Passing the result to DoNotOptimize keeps the call from being dropped, and ClobberMemory
    // makes the writes to out count as observable on every iteration.
    benchmark::DoNotOptimize(brevlin::SixBitEncode(in.data(), n, out.data()));
    benchmark::ClobberMemory();
  }
  // Counts input bytes, so the encode figure compares with memcpy of the same n bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_SixBitDecode(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  auto in = Input(n);
  std::vector<char> text(brevlin::SixBitEncodedLength(n) + 1);
  // The text is encoded once, outside the loop, so only decoding is timed; len is the encoded
  // length, which becomes the decoder's input size.
  std::size_t len = brevlin::SixBitEncode(in.data(), n, text.data());
  std::vector<std::uint8_t> out(n + 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(brevlin::SixBitDecode(text.data(), len, out.data()));
    benchmark::ClobberMemory();
  }
  // Bytes of payload (decoded bytes), so the figure compares with memcpy of the buffer.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

}  // namespace

// The two sizes are 65536 bytes and 1048576 bytes.
BENCHMARK(BM_Memcpy)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_SixBitEncode)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_SixBitDecode)->Arg(64 << 10)->Arg(1 << 20);

BENCHMARK_MAIN();
