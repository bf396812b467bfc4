// The local server's records, their framing, the client numbers, the retry delays and
// the resource-site paths.
#include "mini/mini_res_request.h"

#include <gtest/gtest.h>

#include <cstring>

#include "crypto/keys.h"
#include "game/client_launch_info.h"
#include "mini/local_server.h"
#include "mini/mini_timing.h"
#include "mini/site_path.h"

namespace brevlin {
namespace {

// Copies sizeof(T) bytes from the record at the given offset with memcpy, so odd offsets such as
// 203 or 207 need no alignment; the value is read in host byte order.
template <typename T>
T At(const TMiniResRecord& r, std::size_t offset) {
  T v{};
  std::memcpy(&v, r.data() + offset, sizeof v);
  return v;
}

// Request layout as the assertions pin it: byte 0 is the type (rqSound is 2), byte 1 is the
// Important flag, byte 2 is the name length, and the text starts at 3 with room up to 203. Index
// is an int32 at 203, FailCount a uint16 at 207 and Data a uint32 at 209; decoding then gives back
// every field.
TEST(MiniResRecords, RequestFieldsStandAtTheirOffsets) {
  TMiniResRequest request;
  request._Type = rqSound;
  request.Important = true;
  request.FileName = TResName("Wav/Hit.wav");
  request.Index = -7;
  request.FailCount = 0x1234;
  request.Data = 0xA1B2C3D4;
  const TMiniResRecord r = EncodeRequest(request);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(r[2], 11);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 3), 11), "Wav/Hit.wav");
  EXPECT_EQ(r[14], 0);  // the room after the text is zero
  EXPECT_EQ(At<std::int32_t>(r, 203), -7);
  EXPECT_EQ(At<std::uint16_t>(r, 207), 0x1234);
  EXPECT_EQ(At<std::uint32_t>(r, 209), 0xA1B2C3D4u);

  const TMiniResRequest back = DecodeRequest(r);
  EXPECT_EQ(back._Type, request._Type);
  EXPECT_TRUE(back.Important);
  EXPECT_EQ(back.FileName.Text(), request.FileName.Text());
  EXPECT_EQ(back.Index, request.Index);
  EXPECT_EQ(back.FailCount, request.FailCount);
  EXPECT_EQ(back.Data, request.Data);
}

// Notice layout: the notice id is a 32-bit value at 0 (kNoticeLibraryMerged is 10006), the length
// byte is at 4, the text starts at 5, and bytes 205 to 212 stay zero. The name is stored in code
// page 936 and decoded back to the same UTF-8 text.
TEST(MiniResRecords, NoticeLayoutAndNamesInCodePage936) {
  const TMiniResRecord r = EncodeNotify({kNoticeLibraryMerged, "数据/怪物.wzl"});
  EXPECT_EQ(At<std::int32_t>(r, 0), 10006);
  // Two bytes per Chinese character in code page 936: 2 + 1 + 2 + 4 characters.
  EXPECT_EQ(r[4], 2 * 2 + 1 + 2 * 2 + 4);
  EXPECT_EQ(static_cast<unsigned char>(r[5]), 0xCA);  // 数 in GBK is CA FD
  for (std::size_t i = 205; i < 213; ++i) EXPECT_EQ(r[i], 0) << i;
  EXPECT_EQ(DecodeNotify(r).FileName, "数据/怪物.wzl");
}

// Both record kinds keep at most 200 bytes of name, so a 260-character name comes back as its
// first 200 characters.
TEST(MiniResRecords, NamesAreCutTo200Characters) {
  const std::string longName(260, 'a');
  EXPECT_EQ(DecodeNotify(EncodeNotify({10005, longName})).FileName, std::string(200, 'a'));
  TMiniResRequest request;
  request.FileName = TResName(longName);
  EXPECT_EQ(DecodeRequest(EncodeRequest(request)).FileName.Text().size(), 200u);
  // A damaged length byte beyond the room reads as the room.
  TMiniResRecord r = EncodeRequest(request);
  r[2] = 255;
  EXPECT_EQ(DecodeRequest(r).FileName.Text().size(), 200u);
}

// Each framed request carries its own Index, so the tests can tell which messages TakeRecords
// produced and in what order.
std::string Framed(std::int32_t index) {
  TMiniResRequest request;
  request.FileName = TResName("Data/Lib.wzl");
  request.Index = index;
  return FrameRecord(EncodeRequest(request));
}

// TakeRecords edits the buffer in place, dropping what it consumed or discarded; this returns the
// Index of each decoded record in the order taken.
std::vector<std::int32_t> Take(std::string& buffer) {
  std::vector<std::int32_t> indexes;
  TakeRecords(buffer, [&](const TMiniResRecord& r) { indexes.push_back(DecodeRequest(r).Index); });
  return indexes;
}

// 286 bytes is '#', a body of 284 characters and '!'. The search from position 1 finds only the
// final '!', so neither mark occurs inside the body.
TEST(MiniResFraming, AFramedRecordIs286Bytes) {
  const std::string f = Framed(1);
  EXPECT_EQ(f.size(), kMiniResFramedSize);
  EXPECT_EQ(f.front(), '#');
  EXPECT_EQ(f.back(), '!');
  EXPECT_EQ(f.find_first_of("#!", 1), f.size() - 1);  // the marks never appear inside
}

TEST(MiniResFraming, ReadsTakeEveryCompleteMessage) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::int32_t> taken;
    std::string left;
  };
  const std::string a = Framed(1), b = Framed(2);
  // One character short of a proper body, so the framing is intact but the body length is wrong.
  const std::string body283 = "#" + a.substr(1, 283) + "!";
  const Case cases[] = {
      {"two in one read", a + b, {1, 2}, ""},
      {"text before the start is dropped", "xx" + a, {1}, ""},
      {"a start without its end waits", a + b.substr(0, 100), {1}, b.substr(0, 100)},
      {"a body of 283 characters stops the read", body283 + b, {}, b},
      {"an empty body stops the read", "#!" + a, {}, a},
      {"no start at all is discarded", "garbage!", {}, ""},
      {"a lone end mark is discarded", "!", {}, ""},
      {"an end before the start is dropped", "!#" + a.substr(1), {1}, ""},
      {"no end mark: nothing happens", a.substr(0, 285), {}, a.substr(0, 285)},
  };
  // Each case works on its own copy, and both the records taken and what remains in the buffer are
  // checked.
  for (const Case& c : cases) {
    std::string buffer = c.input;
    EXPECT_EQ(Take(buffer), c.taken) << c.what;
    EXPECT_EQ(buffer, c.left) << c.what;
  }
}

TEST(MiniResFraming, AMessageSplitAcrossReadsIsTakenWithItsLastPart) {
  const std::string a = Framed(7);
  std::string buffer = a.substr(0, 150);
  EXPECT_TRUE(Take(buffer).empty());
  buffer += a.substr(150);
  EXPECT_EQ(Take(buffer), std::vector<std::int32_t>{7});
  EXPECT_TRUE(buffer.empty());
}

// The wrong body ends the first call with nothing taken; the good message behind it is still in
// the buffer and comes out on the second call.
TEST(MiniResFraming, AWrongBodyLeavesTheNextMessageForTheNextRead) {
  const std::string good = Framed(3);
  std::string buffer = "#" + good.substr(1, 283) + "!" + good;
  EXPECT_TRUE(Take(buffer).empty());
  EXPECT_EQ(Take(buffer), std::vector<std::int32_t>{3});
}

// Junk beyond kMaxPendingInput is dropped, but the partial message at the end is kept so a later
// read can complete it.
TEST(MiniResFraming, InputWithoutMessagesCannotGrowWithoutBound) {
  std::string buffer(kMaxPendingInput + 10, 'x');
  buffer += Framed(5).substr(0, 100);  // a message on its way stays
  Take(buffer);
  EXPECT_EQ(buffer, Framed(5).substr(0, 100));
}

// The predicate says whether a number is taken. The result is the lowest power of two not taken,
// or 0 when all 32 bits are in use.
TEST(ClientNumbers, LowestFreePowerOfTwoThenZero) {
  std::vector<std::uint32_t> numbers;
  const auto next = [&numbers] {
    return ChooseClientNumber(
        [&](std::uint32_t c) { return std::find(numbers.begin(), numbers.end(), c) != numbers.end(); });
  };
  for (int i = 0; i < 3; ++i) numbers.push_back(next());
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 4}));
  // Removing 2 frees bit 1, so the next number is 2 again rather than 8.
  numbers.erase(numbers.begin() + 1);  // the second leaves
  EXPECT_EQ(next(), 2u);
  numbers.clear();
  for (int i = 0; i < 32; ++i) numbers.push_back(next());
  EXPECT_EQ(numbers.back(), 0x80000000u);
  EXPECT_EQ(next(), 0u);  // all 32 taken
}

// Delay n is 500 * 2^(n-1) ms, capped at 30000: n = 6 gives 16000, and n = 7 would give 32000, so
// it is held at 30000.
TEST(RetryDelays, DoubleFromHalfASecondUpToThirtySeconds) {
  const TMiniTiming timing;
  const std::uint32_t expected[] = {500, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
  for (std::uint16_t n = 1; n <= 8; ++n) EXPECT_EQ(RetryDelay(timing, n), expected[n - 1]) << n;
}

// Backslashes become '/', and an image part gets a folder named after its library's stem:
// "Data\\Vorgue.wzl3" becomes "Data/Vorgue/Vorgue.wzl3". A plain file keeps its path.
// EncodeUrlPath percent-encodes space, '#', '?' and each UTF-8 byte, but leaves '/'.
TEST(SitePaths, PartsLieInAFolderNamedAfterTheLibrary) {
  TMiniResRequest part;
  part._Type = rqImagePart;
  part.FileName = TResName("Data\\Vorgue.wzl3");
  EXPECT_EQ(SitePathOf(part), "Data/Vorgue/Vorgue.wzl3");
  part.FileName = TResName("Top.data12");
  EXPECT_EQ(SitePathOf(part), "Top/Top.data12");
  TMiniResRequest file;
  file._Type = rqFile;
  file.FileName = TResName("Wav\\Hit.wav.z");
  EXPECT_EQ(SitePathOf(file), "Wav/Hit.wav.z");
  EXPECT_EQ(EncodeUrlPath("Data/My Lib#1.wzl?x"), "Data/My%20Lib%231.wzl%3Fx");
  EXPECT_EQ(EncodeUrlPath("数"), "%E6%95%B0");
}

// The port is an int32 at offset 264 and the mini flag is byte 255. The record is encrypted, then
// decrypted with the builtin launch key and read. A record of 655 zero bytes is refused, and so is
// a port of 70000, which does not fit a 16-bit port number.
TEST(LaunchRecord, TheClientFindsPortAndMiniFlag) {
  std::vector<std::uint8_t> record(kClientLaunchInfoSize, 0);
  const std::int32_t port = 10555;
  std::memcpy(record.data() + 264, &port, 4);
  record[255] = 1;
  const std::string text = EncryptLaunchRecord(record.data(), record.size());
  const auto link = ReadLaunchResourceLink(DecryptLaunchRecord(text, KeySet::Builtin().launch));
  EXPECT_TRUE(link.EnableMini);
  EXPECT_EQ(link.LocalPort, 10555);
  EXPECT_THROW(ReadLaunchResourceLink(std::vector<std::uint8_t>(655)), std::invalid_argument);
  const std::int32_t bad = 70000;
  std::memcpy(record.data() + 264, &bad, 4);
  EXPECT_THROW(ReadLaunchResourceLink(record), std::invalid_argument);
}

}  // namespace
}  // namespace brevlin
