#include "imagelib/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brevlin {
namespace {

using testing::ReadFile;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t n, std::uint32_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13) ^ (i >> 8));
  return b;
}

std::string AsText(const Bytes& b) { return {b.begin(), b.end()}; }

// The file stream keeps small writes back and hands large ones and pieces straight to the
// file; whatever the mix of writes, seeks and reads, it must behave as a memory stream.
TEST(FileStream, AnyMixOfWritesSeeksAndReadsMatchesAMemoryStream) {
  TempDir dir;
  const auto path = dir / "mixed.bin";
  TFileStream file(path, TFileMode::Create);
  TMemoryStream memory;
  std::mt19937 rng(11);
  // Sizes on both sides of the 64 KiB write buffer.
  const std::size_t sizes[] = {1, 3, 14, 100, 4000, 65535, 65536, 70000, 200000};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::int64_t size = memory.Size();
    // Mostly where the last operation ended; sometimes back inside the data or past its end.
    switch (pick(6)) {
      case 0:
        memory.Seek(static_cast<std::int64_t>(pick(static_cast<std::size_t>(size) + 1)));
        break;
      case 1:
        memory.Seek(size + static_cast<std::int64_t>(pick(5000)));
        break;
      default:
        break;
    }
    file.Seek(memory.Position());
    const std::size_t n = sizes[pick(std::size(sizes))];
    switch (pick(4)) {
      case 0: {
        Bytes got(n, 0xEE), want(n, 0xEE);
        ASSERT_EQ(file.Read(got.data(), n), memory.Read(want.data(), n));
        ASSERT_EQ(got, want);
        break;
      }
      case 1: {
        // Several pieces, some empty, written as one.
        const Bytes a = Pattern(n, static_cast<std::uint32_t>(step)), b = Pattern(pick(300), 7);
        const std::span<const std::uint8_t> pieces[] = {a, {}, b, a};
        file.WritePieces(pieces);
        memory.WritePieces(pieces);
        break;
      }
      default: {
        const Bytes data = Pattern(n, static_cast<std::uint32_t>(step));
        file.Write(data.data(), data.size());
        memory.Write(data.data(), data.size());
      }
    }
    ASSERT_EQ(file.Position(), memory.Position());
    ASSERT_EQ(file.Size(), memory.Size());
  }
  file.Flush();
  EXPECT_EQ(ReadFile(path), AsText(memory.Data()));
}

TEST(FileStream, PiecesBeyondOneSystemCallReachTheFileInOrder) {
  TempDir dir;
  const auto path = dir / "pieces.bin";
  std::vector<Bytes> blocks;
  Bytes want;
  for (std::uint32_t i = 0; i < 3000; ++i) {  // more than one vectored write takes
    blocks.push_back(i % 7 == 3 ? Bytes{} : Pattern(1 + i % 50, i));
    want.insert(want.end(), blocks.back().begin(), blocks.back().end());
  }
  std::vector<std::span<const std::uint8_t>> pieces(blocks.begin(), blocks.end());
  {
    TFileStream f(path, TFileMode::Create);
    const std::uint8_t head[] = {'H', 'D'};
    f.Write(head, sizeof head);  // buffered, and joined to the pieces that follow it
    f.WritePieces(pieces);
    EXPECT_EQ(f.Position(), static_cast<std::int64_t>(2 + want.size()));
    f.Flush();
  }
  EXPECT_EQ(ReadFile(path), "HD" + AsText(want));
}

TEST(FileStream, BufferedBytesReachTheFileWhenTheStreamCloses) {
  TempDir dir;
  const auto path = dir / "closing.bin";
  {
    TFileStream f(path, TFileMode::Create);
    f.Write("abc", 3);
    f.Seek(10);
    f.Write("z", 1);
  }
  EXPECT_EQ(ReadFile(path), std::string("abc\0\0\0\0\0\0\0z", 11));
}

TEST(FileStream, OpenModes) {
  TempDir dir;
  const auto existing = dir.Write("old.bin", "old content");
  EXPECT_THROW(TFileStream(dir / "missing.bin", TFileMode::Read), EStreamError);
  EXPECT_THROW(TFileStream(dir / "missing.bin", TFileMode::ReadWrite), EStreamError);
  EXPECT_THROW(TFileStream(dir.path(), TFileMode::Read), EStreamError);  // a folder
  {
    TFileStream rw(existing, TFileMode::ReadWrite);
    EXPECT_EQ(rw.Size(), 11);
    rw.Write("new", 3);
    rw.Flush();
  }
  EXPECT_EQ(ReadFile(existing), "new content");
  {
    // Writing through a read-only stream fails when the bytes go to the file, and a
    // stream closed with such bytes still buffered does not throw.
    TFileStream ro(existing, TFileMode::Read);
    ro.Write("x", 1);
    EXPECT_THROW(ro.Flush(), EStreamError);
    ro.Write("y", 1);
  }
  EXPECT_EQ(ReadFile(existing), "new content");
  TFileStream created(existing, TFileMode::Create);
  EXPECT_EQ(created.Size(), 0);
}

TEST(FileStream, AnotherStreamOnTheSameFileReadsWhatWasFlushed) {
  TempDir dir;
  const auto path = dir / "shared.bin";
  TFileStream writer(path, TFileMode::Create);
  TFileStream reader(path, TFileMode::Read);  // a game client reading while the launcher writes
  writer.Write("0123456789", 10);
  writer.Flush();
  char got[10] = {};
  EXPECT_EQ(reader.Read(got, sizeof got), 10u);
  EXPECT_EQ(std::string(got, 10), "0123456789");
  EXPECT_EQ(reader.Read(got, 1), 0u);  // at the end
}

}  // namespace
}  // namespace brevlin
