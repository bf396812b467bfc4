// Net-disk share pages and photo albums: the markers that lead to the real file, and
// whole downloads from look-alike services on loopback.
#include <gtest/gtest.h>

#include "update/album_pages.h"
#include "update/http_update_tool.h"
#include "update_fixture.h"

namespace brevlin {
namespace {

namespace fs = std::filesystem;
using testing::Md5Of;
using testing::ReadFile;
using testing::Served;
using testing::UpdateTest;
using Result = TUpdateItemOutcome::Result;

// The expected links show that the marker is the backslash-escaped form \"dlink\":\". Backslashes
// inside the link are dropped, except the one just before the escaped closing quote, which stays
// at the end.
TEST(ShareMarkers, BaiduLinkFollowsTheEscapedDlinkMarker) {
  struct Case {
    std::string page;
    std::optional<std::string> link;
  };
  const Case cases[] = {
      {R"(x{\"dlink\":\"http:\\\\d.example\\\\f.rar\",\"x\":1})", R"(http:d.examplef.rar\)"},
      {R"(a \"dlink\":\"http://h/f\" b)", R"(http://h/f\)"},
      {R"(a \"dlink\":\"http://h/f)", R"(http://h/)"},  // no closing quote: the last character is dropped
      {R"("dlink":"http://h/f")", std::nullopt},        // unescaped: not the marker
      {"", std::nullopt},
  };
  // The page is streamed into the failure message so that a failing case names its input.
  for (const Case& c : cases) EXPECT_EQ(BaiduDownloadLink(c.page), c.link) << c.page;
}

TEST(ShareMarkers, NetDisk360NeedsBothShortUrlAndNid) {
  // Both surl and nid must be present and non-empty. The query URL goes under the given base with
  // nid before shorturl.
  EXPECT_EQ(NetDisk360QueryUrl("var x = { surl : 'abc', nid : '42', };", "http://h"),
            "http://h/share/downloadfile?nid=42&shorturl=abc");
  EXPECT_EQ(NetDisk360QueryUrl("surl : 'abc', nothing else", "http://h"), std::nullopt);
  EXPECT_EQ(NetDisk360QueryUrl("surl : '', nid : '42',", "http://h"), std::nullopt);
  // The service's JSON escapes slashes as \/ and the returned address has them undone. An empty
  // downloadurl counts as no address.
  EXPECT_EQ(NetDisk360DownloadUrl(R"({"downloadurl":"http:\/\/d.example\/f.rar"})"), "http://d.example/f.rar");
  EXPECT_EQ(NetDisk360DownloadUrl(R"({"downloadurl":""})"), std::nullopt);
}

// A 24-bit bitmap stored bottom-up with padded rows, carrying `payload` as the album
// pictures do; `length` overrides the announced length.
std::string PictureWith(std::string_view payload, int width, int height, std::optional<std::uint32_t> length = {}) {
  // Each pixel takes three bytes, and rows are padded to a multiple of four in the file. Width 5
  // gives row 15 and stride (15+3)&~3 = 16, while width 4 gives 12 and needs no padding.
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  const std::size_t stride = (row + 3) & ~std::size_t{3};
  // Unused pixel bytes keep a non-zero filler, so the parser can only find the payload's end from
  // the announced length.
  std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(row, '\xEE'));
  // The stream is a four-byte little-endian length, then two header bytes, then the payload. That
  // puts six bytes before the payload, which is why a 15-byte row 0 holds 9 payload bytes.
  std::string stream(4, '\0');
  // A given length may differ from the payload's size, so a picture can announce more than it
  // holds.
  const std::uint32_t l = length.value_or(static_cast<std::uint32_t>(payload.size()));
  for (int i = 0; i < 4; ++i) stream[static_cast<std::size_t>(i)] = static_cast<char>((l >> (8 * i)) & 0xFF);
  stream += "\x01\x02";
  stream += payload;
  // Stream bytes fill rows[0] first, one row at a time, and anything beyond height rows is cut
  // off. A 5x2 picture therefore holds at most 30 - 6 = 24 payload bytes.
  for (std::size_t r = 0; r < rows.size() && r * row < stream.size(); ++r) {
    const std::string part = stream.substr(r * row, row);
    rows[r].replace(0, part.size(), part);
  }
  // Appends the low n bytes of v, least significant first.
  auto le = [](std::string& out, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // A 14-byte file header followed by a 40-byte info header gives the 54-byte pixel offset written
  // below.
  std::string bmp = "BM";
  le(bmp, static_cast<std::uint32_t>(54 + stride * rows.size()), 4);
  le(bmp, 0, 4);
  le(bmp, 54, 4);
  le(bmp, 40, 4);
  le(bmp, static_cast<std::uint32_t>(width), 4);
  // A positive height marks the rows as stored bottom-up.
  le(bmp, static_cast<std::uint32_t>(height), 4);
  le(bmp, 1, 2);
  le(bmp, 24, 2);
  le(bmp, 0, 4);
  le(bmp, static_cast<std::uint32_t>(stride * rows.size()), 4);
  le(bmp, 2835, 4);
  le(bmp, 2835, 4);
  // Eight zero bytes fill the two colour-count fields.
  le(bmp, 0, 8);
  // Rows are written in reverse, so rows[0], which holds the stream's start, becomes the last row
  // in the file. In a bottom-up bitmap that is the top row of the picture.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) bmp += *it + std::string(stride - row, '\0');
  return bmp;
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(AlbumPicture, ThePayloadIsReadFromTheTopRowDownAndEndsAfterItsLength) {
  const std::string payload = "0123456789abcdefghijklmnopqrstuvwxyz";  // 36 bytes
  struct Case {
    int width;
    int height;
    std::string payload;
  };
  const Case cases[] = {
      {5, 4, payload.substr(0, 9)},  // ends inside row 0 (15 bytes, 9 after the header)
      {5, 4, payload.substr(0, 20)},
      {5, 4, payload.substr(0, 54)},  // fills the picture exactly
      {4, 6, payload},                // rows of 12 bytes need no padding
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> got = AlbumPicturePayload(Bytes(PictureWith(c.payload, c.width, c.height)));
    EXPECT_EQ(std::string(got.begin(), got.end()), c.payload) << c.width << "x" << c.height;
  }
  // Announcing 100 bytes where a 5x2 picture holds at most 24 must throw rather than return a
  // short payload.
  EXPECT_THROW(AlbumPicturePayload(Bytes(PictureWith("abc", 5, 2, 100))), AlbumPictureError);
  // Bytes that are no bitmap at all, such as an error page, throw the same error.
  EXPECT_THROW(AlbumPicturePayload(Bytes("<html>gone</html>")), AlbumPictureError);
}

// Every entry, the last included, is followed by a comma before the closing bracket.
// drop_last_address leaves the final entry with a name but no address.
std::string DetailPage(const std::vector<std::pair<std::string, std::string>>& pictures,
                       bool drop_last_address = false) {
  std::string page = "{\"list\":[";
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    page += "{\"picture_name\":\"" + pictures[i].first + "\"";
    if (!(drop_last_address && i + 1 == pictures.size())) page += ",\"img_src_ac\":\"" + pictures[i].second + "\"";
    page += "},";
  }
  return page + "]}";
}

TEST(AlbumPicture, PicturesAreOrderedByNameIgnoringLetterCase) {
  // Names b, a and C sort as a, b, C regardless of case, and the \/ escapes in the addresses come
  // back as plain slashes.
  EXPECT_EQ(AlbumPictureUrls(DetailPage({{"b", "u\\/b"}, {"a", "u\\/a"}, {"C", "u\\/c"}})),
            (std::vector<std::string>{"u/a", "u/b", "u/c"}));
  // Names compare as text, not numbers, so "10" sorts before "2".
  EXPECT_EQ(AlbumPictureUrls(DetailPage({{"2", "two"}, {"10", "ten"}})), (std::vector<std::string>{"ten", "two"}));
  // Three names with only two addresses yield no list at all rather than a partial one.
  EXPECT_TRUE(AlbumPictureUrls(DetailPage({{"a", "1"}, {"b", "2"}, {"c", "3"}}, true)).empty());
  EXPECT_EQ(AlbumPicSign("x = { picSign: 'S1gn', y }"), "S1gn");
  // Only the picSign key is read; a plain sign key gives nothing.
  EXPECT_EQ(AlbumPicSign("x = { sign: 'S1gn' }"), std::nullopt);
}

TEST_F(UpdateTest, ABaiduShareInstallsTheLinkedFileAndRecordsTheAddress) {
  site_.Route("/file.rar", Served("shared file"));
  const std::string escaped = "http:\\\\/\\\\/127.0.0.1:" + std::to_string(site_.Port()) + "\\\\/file.rar";
  site_.Route("/share", Served(R"(yunData={\"dlink\":\")" + escaped + R"(\"})"));
  // The digest is that of the served file, so the install succeeds only if the followed link
  // delivers it.
  TUpdateItem& item = Add({"f.dat", site_.Url("/share"), Md5Of("shared file"), "", false, dkBAIDUNetDisk});
  // The link ends with the escape that preceded the closing quote.
  site_.Route("/file.rar\\", Served("shared file"));
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urInstalled) << outcomes[0].second.reason;
  EXPECT_EQ(ReadFile(game_ / "f.dat"), "shared file");
  // The item keeps the address that was followed. Only its scheme and host prefix is compared,
  // since the port varies from run to run.
  EXPECT_EQ(item.Url().substr(0, 17), "http://127.0.0.1:");
}

TEST_F(UpdateTest, A360ShareAsksTheServiceForTheAddress) {
  site_.Route("/s/abc", Served("var conf = { surl : 'abc', nid : '77', };"));
  // The route key matches the query URL built from surl and nid, nid first, on the loopback base
  // that the fixture's hosts give.
  site_.Route("/share/downloadfile?nid=77&shorturl=abc", Served(R"({"data":{"downloadurl":"http:\/\/127.0.0.1:)" +
                                                                std::to_string(site_.Port()) + R"(\/real.bin"}})"));
  site_.Route("/real.bin", Served("from 360"));
  site_.Route("/s/nonid", Served("var conf = { surl : 'abc' };"));
  // With no digest and no file on disk, the decision is to update.
  Add({"a.dat", site_.Url("/s/abc"), "", "", false, dt360NetDisk});
  // This page has a surl but no nid, so no query URL can be built and the item fails without any
  // file being written.
  Add({"b.dat", site_.Url("/s/nonid"), "", "", false, dt360NetDisk});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].second.result, Result::urInstalled) << outcomes[0].second.reason;
  EXPECT_EQ(ReadFile(game_ / "a.dat"), "from 360");
  EXPECT_EQ(outcomes[1].second.result, Result::urFailed);
  EXPECT_FALSE(fs::exists(game_ / "b.dat"));
  // The handler must have received both the download-failure text and the update-failure text for
  // b.dat.
  EXPECT_NE(std::find(handler_.calls.begin(), handler_.calls.end(), "b.dat下载失败"), handler_.calls.end());
  EXPECT_NE(std::find(handler_.calls.begin(), handler_.calls.end(), "更新失败：b.dat"), handler_.calls.end());
}

TEST_F(UpdateTest, AnAlbumJoinsItsPicturesInNameOrder) {
  // The 61-byte text is cut into parts of 20, 30 and 11 bytes.
  const std::string file = "the whole file, cut into three album pictures of unequal size";
  site_.Route("/album", Served("var album = { picSign: 'SIGN', };"));
  // Each picture is big enough for its part: 5x3 holds 39 payload bytes, 4x4 holds 42 and 6x4
  // holds 66.
  site_.Route("/p/1", Served(PictureWith(file.substr(0, 20), 5, 3)));
  site_.Route("/p/2", Served(PictureWith(file.substr(20, 30), 4, 4)));
  site_.Route("/p/3", Served(PictureWith(file.substr(50), 6, 4)));  // a partial last picture
  const std::string prefix = "http:\\/\\/127.0.0.1:" + std::to_string(site_.Port()) + "\\/p\\/";
  site_.Route("/picture/detail/SIGN",
              Served(DetailPage({{"b", prefix + "2"}, {"a", prefix + "1"}, {"C", prefix + "3"}})));
  Add({"f.dat", site_.Url("/album"), Md5Of(file), "", false, dkAlbum});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urInstalled) << outcomes[0].second.reason;
  EXPECT_EQ(ReadFile(game_ / "f.dat"), file);
  // The picture count, 3, appears in the begin and end calls, and progress advances one step per
  // picture.
  EXPECT_EQ(handler_.calls.at(3), "BeginItem f.dat 3");
  EXPECT_EQ(handler_.calls.at(4), "EndItem f.dat 3");
  ASSERT_EQ(handler_.progress.size(), 3u);
  EXPECT_EQ(handler_.progress.back().position, 3);
}

TEST_F(UpdateTest, AnAlbumWhoseNamesAndAddressesDoNotPairInstallsNothing) {
  site_.Route("/album", Served("picSign: 'SIGN'"));
  // Two addresses are given for three names.
  site_.Route("/picture/detail/SIGN", Served(DetailPage({{"a", "x"}, {"b", "y"}, {"c", "z"}}, true)));
  game_.Write("f.dat", "old");
  Add({"f.dat", site_.Url("/album"), Md5Of("new"), "", false, dkAlbum});
  const auto outcomes = Run();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].second.result, Result::urFailed);
  // The failure leaves the old file untouched.
  EXPECT_EQ(ReadFile(game_ / "f.dat"), "old");
  EXPECT_EQ(handler_.calls.at(5), "更新完成：f.dat");
}

}  // namespace
}  // namespace brevlin
