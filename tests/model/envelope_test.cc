/*
 * Tests how a server-info text is turned into a document. ServerInfoPayload takes the first line
 * that holds two "#ServerInfo#" markers and returns what lies between its first and last marker;
 * DecodeServerInfoBase64 turns that payload into bytes. TServerInfo::LoadFromString runs both on
 * texts that SealServerInfoDocument built with the built-in key, either as a bare payload or
 * inside markers.
 */
#include <gtest/gtest.h>

#include "crypto/keys.h"
#include "model/server_info.h"
#include "model/server_info_text.h"

namespace brevlin {
namespace {

TEST(ServerInfoEnvelope, TakesThePayloadBetweenTheMarkersOfOneLine) {
  struct Case {
    std::string text;
    std::string payload;
  };
  const std::string m = "#ServerInfo#";
  for (const Case& c : std::initializer_list<Case>{
           {"<p>news</p>" + m + "QUJD" + m + "<p>more</p>", "QUJD"},
           {m + "  QU JD\t " + m, "QUJD"},                // trimmed, inner spaces removed
           {m + "\x01QU\tJD\x1f" + m, "QU\tJD"},          // codes up to 32 trimmed, a tab kept inside
           {m + "A" + m + "B" + m, "A" + m + "B"},        // greedy: first marker to last
           {"one " + m + " alone\n" + m + "P" + m, "P"},  // the first line with two markers
           {"\xff\xfe" + m + "P" + m + "\xc3", "P"},      // invalid UTF-8 around does not matter
           {"  \r\n QUJD \r\n", "QUJD"},                  // no markers: the whole text, trimmed
           {" QU JD\r\nQUJD ", "QU JD\r\nQUJD"},          // ... and nothing removed inside
           {m + "QUJD\r\n" + m, m + "QUJD\r\n" + m},      // markers on two lines do not match
       }) {
    EXPECT_EQ(ServerInfoPayload(c.text), c.payload) << c.text;
  }
}

TEST(ServerInfoEnvelope, EveryLineBreakEndsTheLine) {
  const std::string m = "#ServerInfo#";
  for (std::string line_break : {"\r", "\n", "\v", "\f", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"}) {
    std::string text = m + "P" + line_break + "Q" + m;
    // Each of these breaks, whether one, two or three bytes long, puts the markers on two lines,
    // so the whole text comes back.
    EXPECT_EQ(ServerInfoPayload(text), text) << "break of " << line_break.size() << " bytes";
  }
  // A character that is no line break does not end it.
  EXPECT_EQ(ServerInfoPayload(m + "P\xe2\x80\xa7Q" + m), "P\xe2\x80\xa7Q");
}

TEST(ServerInfoEnvelope, DecodesBase64FourCharactersAtATime) {
  struct Case {
    std::string payload;
    std::string bytes;
  };
  for (const Case& c : std::initializer_list<Case>{{"QUJD", "ABC"},
                                                   {"QUI=", "AB"},
                                                   {"QQ==", "A"},
                                                   {"QUJDRA", "ABC"},  // a partial group is ignored
                                                   {"QQ==QUJD", "AABC"},
                                                   {"", ""},
                                                   {"Q===", ""}}) {
    Bytes decoded = DecodeServerInfoBase64(c.payload);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes) << c.payload;
  }
}

class ServerInfoTexts : public ::testing::Test {
 protected:
  std::string Sealed() const {
    return SealServerInfoDocument("<TServerInfo><LoginURL>ok</LoginURL></TServerInfo>", KeySet::Builtin().server_info,
                                  false);
  }
  TServerInfo info_;
};

TEST_F(ServerInfoTexts, APayloadInsideAPageLoads) {
  std::string text = Sealed();
  std::string spaced;
  for (std::size_t i = 0; i < text.size(); ++i)
    spaced += (i % 10 == 9) ? std::string(" ") + text[i] : std::string(1, text[i]);
  info_.LoadFromString("<html>\r\n<body>#ServerInfo#  " + spaced + " #ServerInfo#</body>\r\n</html>");
  EXPECT_EQ(info_.LoginURL(), "ok");
}

TEST_F(ServerInfoTexts, ABarePayloadLoads) {
  info_.LoadFromString("\r\n  " + Sealed() + "\r\n");
  EXPECT_EQ(info_.LoginURL(), "ok");
}

TEST_F(ServerInfoTexts, AnEnvelopeWrittenByTheSealerLoads) {
  info_.LoadFromString(SealServerInfoDocument("<x><LoginURL>env</LoginURL></x>", KeySet::Builtin().server_info, true));
  EXPECT_EQ(info_.LoginURL(), "env");
}

TEST_F(ServerInfoTexts, MarkersOnTwoLinesOrThreeMarkersFailToDecode) {
  // With markers on two lines, the whole text, markers included, reaches the decoder and fails.
  // With three markers, the greedy match keeps the middle marker inside the payload.
  EXPECT_THROW(info_.LoadFromString("#ServerInfo#" + Sealed() + "\r\n#ServerInfo#"), std::exception);
  EXPECT_THROW(info_.LoadFromString("#ServerInfo#" + Sealed() + "#ServerInfo#" + Sealed() + "#ServerInfo#"),
               std::exception);
  // After the failed loads, LoginURL is still empty.
  EXPECT_EQ(info_.LoginURL(), "");
}

}  // namespace
}  // namespace brevlin
