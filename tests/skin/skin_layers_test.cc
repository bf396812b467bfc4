// The stored skin's outer layers: sealing is reproducible (the same skin gives the same
// bytes, so compile -> decompile -> compile can be compared), opening gives the stream
// back, and a wrong key or an oversized stream is an error, never a silent garbage skin.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ui/skin/skin_layers.h"

namespace brevlin::skin {
namespace {

using namespace std::literals;

const std::string kKey = "key of this test";
const std::string kStream = "TPF0\x06TuForm\x08MainForm\x00\x00"s;

TEST(SkinLayers, SealingIsReproducibleAndOpensBack) {
  const Bytes sealed = SealSkin(AsBytes(kStream), kKey);
  EXPECT_EQ(SealSkin(AsBytes(kStream), kKey), sealed);
  EXPECT_NE(SealSkin(AsBytes(kStream + "x"), kKey), sealed);
  EXPECT_NE(SealSkin(AsBytes(kStream), "another key"), sealed);
  // The stream is not in plain sight, and the cipher adds its 8-byte block.
  EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("MainForm"), std::string::npos);
  const Bytes opened = OpenSkin(sealed, kKey);
  EXPECT_EQ(std::string(opened.begin(), opened.end()), kStream);
}

TEST(SkinLayers, WrongKeyAndOversizedStreamsFail) {
  const Bytes sealed = SealSkin(AsBytes(kStream), kKey);
  EXPECT_THROW(OpenSkin(sealed, "another key"), std::runtime_error);
  EXPECT_THROW(OpenSkin(sealed, kKey, kStream.size() - 1), std::runtime_error);
  EXPECT_NO_THROW(OpenSkin(sealed, kKey, kStream.size()));
  EXPECT_THROW(OpenSkin(Bytes{1, 2, 3}, kKey), std::runtime_error);
}

}  // namespace
}  // namespace brevlin::skin
