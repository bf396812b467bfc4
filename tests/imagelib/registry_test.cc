/*
 * Tests the library registry and the table manager. Calling SetFileName on a library registers it
 * with the shared manager from ImageLibs() under upper-cased keys, both with and without the
 * extension. Destroying the library removes those entries, and a second library with the same name
 * takes over the keys. A private manager checks download requests and the micro-client switch
 * through a debug-log callback. CountingImages shows how many tables TWMImagesManager still owns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "imagelib/image_lib_manager.h"
#include "imagelib/imagelib_state.h"
#include "imagelib/images_manager.h"
#include "imagelib/wil.h"

namespace brevlin::WIL {
namespace {

TEST(ImageLibManager, RegistersUnderEveryKeyAndReplacesOnSecondRegistration) {
  TWMImageLibManager& m = ImageLibs().Libraries;
  TWMPackageImages data("k");
  // The doubled backslash collapses to one, as the next line checks, and every lookup below passes
  // the upper-cased name.
  data.SetFileName("Data\\\\Items.data");
  EXPECT_EQ(data.FileName(), "Data\\Items.data");
  EXPECT_EQ(m.FindLib("DATA\\ITEMS"), &data);
  EXPECT_EQ(m.FindFullNameLib("DATA\\ITEMS.DATA"), &data);
  EXPECT_EQ(m.FindMiniUseLib("DATA\\ITEMS"), &data);

  TWMImages wzl;
  wzl.SetFileName("Data/Tiles.wzl");
  EXPECT_EQ(m.FindLib("DATA/TILES.WZL"), &wzl);
  EXPECT_EQ(m.FindMiniUseLib("DATA/TILES"), &wzl);

  // A second library with the same name replaces the first, so the count stays the same and
  // FindLib returns the newer object.
  const std::size_t count = m.LibCount();
  TWMImages again;
  again.SetFileName("Data/Tiles.wzl");
  EXPECT_EQ(m.LibCount(), count);
  EXPECT_EQ(m.FindLib("DATA/TILES.WZL"), &again);
}

TEST(ImageLibManager, DestroyedLibrariesLeaveNoDanglingEntries) {
  TWMImageLibManager& m = ImageLibs().Libraries;
  // The shared manager still holds entries from earlier tests, so sizes are compared with this
  // starting value.
  const std::size_t libs = m.Libraries().size();
  {
    TWMImages temp;
    temp.SetFileName("Gone/Away.wzl");
    EXPECT_EQ(m.Libraries().size(), libs + 1);
  }
  EXPECT_EQ(m.Libraries().size(), libs);
  EXPECT_EQ(m.FindLib("GONE/AWAY.WZL"), nullptr);
  EXPECT_EQ(m.FindFullNameLib("GONE/AWAY.WZL"), nullptr);
}

TEST(ImageLibManager, DownloadRequestsGoToTheHandlerOrAreReportedAsInvalid) {
  // Uses a local manager rather than the shared one, so the log and handler set here stay out of
  // other tests.
  TWMImageLibManager m;
  std::vector<std::string> debug;
  m.SetDebugLog([&](std::string_view t) { debug.emplace_back(t); });
  // With no OnAddDownloadImage handler the request is only logged as invalid.
  m.AddDownloadImage("Data/Items.data", 7, false);
  EXPECT_THAT(debug, ::testing::ElementsAre("在没有绑定请求回调下 请求下载文件:Data/Items.data ,图片序号:7  无效"));
  std::vector<std::tuple<std::string, int, bool>> asked;
  m.OnAddDownloadImage = [&](const std::string& f, std::int32_t i, bool imp) { asked.emplace_back(f, i, imp); };
  m.AddDownloadImage("Data/Items.data", 8, true);
  EXPECT_THAT(asked, ::testing::ElementsAre(std::tuple("Data/Items.data", 8, true)));
  EXPECT_EQ(debug.back(), "请求下载文件:Data/Items.data ,图片序号:8 。 OK!");
  m.SetMiniOpend(true);
  EXPECT_TRUE(m.MiniOpend());
  EXPECT_EQ(debug.back(), "设置微端功能开启");
  m.SetMiniOpend(false);
  EXPECT_EQ(debug.back(), "设置微端功能关闭");
}

// Raises the counter when built and lowers it when destroyed, so a test sees when the manager
// frees a table; the I/O overrides simply succeed.
class CountingImages : public uWil::TWMImages {
 public:
  explicit CountingImages(int& alive) : alive_(alive) { ++alive_; }
  ~CountingImages() override { --alive_; }
  bool Open() override { return true; }
  void Close() override {}
  bool ReadImage(std::int32_t) override { return true; }
  bool WriteImage(std::int32_t) override { return true; }

 private:
  int& alive_;
};

TEST(ImagesManager, OwnsItsTables) {
  int alive = 0;
  uWil::TWMImagesManager m;
  m.Add("a", std::make_unique<CountingImages>(alive));
  m.Add("b", std::make_unique<CountingImages>(alive));
  m.Add("a", std::make_unique<CountingImages>(alive));  // replaces and frees the first
  EXPECT_EQ(alive, 2);
  EXPECT_NE(m.Find("a"), nullptr);
  m.Remove("b");
  EXPECT_EQ(alive, 1);
  m.Clear();
  EXPECT_EQ(alive, 0);
}

TEST(ImagesManager, EveryTableHasItsOwnTenThousandEmptyEntries) {
  static_assert(std::tuple_size_v<uWil::TImageArray> == 10000);
  // The entry size is pinned only when pointers are 4 bytes.
  static_assert(sizeof(void*) != 4 || sizeof(uWil::TImageItem) == 20, "20-byte entries in a 32-bit build");
  int alive = 0;
  CountingImages a(alive), b(alive);
  ASSERT_NE(a.ImageArray, nullptr);
  ASSERT_NE(b.ImageArray, nullptr);
  // Each table allocates its own array, so writing entry 9999 of a leaves entry 9999 of b empty.
  ASSERT_NE(a.ImageArray.get(), b.ImageArray.get());
  const auto empty = [](const uWil::TImageItem& item) {
    return item.Position == 0 && item.State == 0 && item.LastUpdate == 0 && item.DataSize == 0 && item.Data == nullptr;
  };
  EXPECT_TRUE(std::all_of(b.ImageArray->begin(), b.ImageArray->end(), empty));
  (*a.ImageArray)[9999] = {7, 1, 2, 3, &alive};
  EXPECT_TRUE(empty((*b.ImageArray)[9999]));
  EXPECT_FALSE(empty((*a.ImageArray)[9999]));
}

}  // namespace
}  // namespace brevlin::WIL
