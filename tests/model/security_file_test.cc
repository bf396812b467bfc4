/*
 * Checks the security-file list, a collection of entries each with a name, a file name and a
 * password, in its stored form. Entries are built with Add and the setters, saved to a byte stream
 * or a file, and loaded back into another model. The stored bytes are the indented XML document
 * sealed under the security-file key; OpenSealedDocument opens them so the exact text can be
 * checked. A load replaces any items already present, and a load that fails leaves the list
 * unchanged.
 */
#include <gtest/gtest.h>

#include "crypto/cipher.h"
#include "crypto/keys.h"
#include "model/server_info.h"
#include "model/server_info_text.h"
#include "support/temp_dir.h"

namespace brevlin {
namespace {

// Two entries: one whose password holds characters XML must escape, one with a non-ASCII file name
// and nothing else.
void Fill(TSecurityFiles& files) {
  TSecurityFile& a = files.Add();
  a.SetName("main");
  a.SetFileName("Data\\Prguse.wzl");
  a.SetPassword("pa<ss>&\"word\"");
  TSecurityFile& b = files.Add();
  b.SetFileName("数据\\物品.wzl");  // no name, no password: those elements are left out
}

TEST(SecurityFile, RoundTripsThroughTheFileForm) {
  TServerInfo info;
  Fill(info.SecurityFiles());
  Bytes stream = {0xAA, 0xBB};  // the list is appended at the stream's position
  info.SecurityFiles().SaveToStream(stream);
  // The appended part must be longer than the cipher's fixed overhead, and the two bytes already
  // in the stream must not change.
  ASSERT_GT(stream.size(), 2u + kCipherOverhead);
  EXPECT_EQ(stream[0], 0xAA);

  TServerInfo other;
  other.SecurityFiles().Add().SetFileName("replaced");
  // Loading starts past the two prefix bytes. The item added beforehand is replaced, not kept, so
  // the count is 2.
  other.SecurityFiles().LoadFromStream(std::span(stream).subspan(2));
  ASSERT_EQ(other.SecurityFiles().Count(), 2u);
  EXPECT_EQ(other.SecurityFiles().Items(0).Name(), "main");
  EXPECT_EQ(other.SecurityFiles().Items(0).FileName(), "Data\\Prguse.wzl");
  EXPECT_EQ(other.SecurityFiles().Items(0).Password(), "pa<ss>&\"word\"");
  EXPECT_EQ(other.SecurityFiles().Items(1).FileName(), "数据\\物品.wzl");
  EXPECT_EQ(other.SecurityFiles().Items(1).Password(), "");
}

TEST(SecurityFile, IsTheIndentedWrittenFormCompressedAndEnciphered) {
  TServerInfo info;
  Fill(info.SecurityFiles());
  testing::TempDir dir;
  info.SecurityFiles().SaveToFile(dir / "list.dat");
  std::string bytes = testing::ReadFile(dir / "list.dat");
  std::string document = OpenSealedDocument(AsBytes(bytes), KeySet::Builtin().security_file);
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<TSecurityFiles>\n"
            "  <TSecurityFile>\n"
            "    <Name>main</Name>\n"
            "    <FileName>Data\\Prguse.wzl</FileName>\n"
            "    <Password>pa&lt;ss&gt;&amp;\"word\"</Password>\n"
            "  </TSecurityFile>\n"
            "  <TSecurityFile>\n"
            "    <FileName>数据\\物品.wzl</FileName>\n"
            "  </TSecurityFile>\n"
            "</TSecurityFiles>\n");
  // Under the security-file key, not the server-info key.
  EXPECT_ANY_THROW(OpenSealedDocument(AsBytes(bytes), KeySet::Builtin().server_info));
  // Each save draws a fresh initialisation block.
  info.SecurityFiles().SaveToFile(dir / "again.dat");
  // Because of that, saved bytes can't be compared between saves; only the opened document is
  // fixed.
  EXPECT_NE(testing::ReadFile(dir / "again.dat"), bytes);
}

// A list with no items still saves to a stream that loads back, and loading it removes the item
// added beforehand.
TEST(SecurityFile, AnEmptyListStillMakesAValidFile) {
  TServerInfo info;
  Bytes stream;
  info.SecurityFiles().SaveToStream(stream);
  TServerInfo other;
  other.SecurityFiles().Add();
  other.SecurityFiles().LoadFromStream(stream);
  EXPECT_EQ(other.SecurityFiles().Count(), 0u);
}

TEST(SecurityFile, DamagedBytesLeaveTheListAsItWas) {
  TServerInfo info;
  Fill(info.SecurityFiles());
  Bytes stream;
  info.SecurityFiles().SaveToStream(stream, "some other key");
  // The stream was sealed under another key, so opening it with the default key throws before the
  // list is touched, and both items remain.
  EXPECT_THROW(info.SecurityFiles().LoadFromStream(stream), ServerInfoError);
  EXPECT_EQ(info.SecurityFiles().Count(), 2u);
  testing::TempDir dir;
  // Saving into a folder that doesn't exist throws std::runtime_error.
  EXPECT_THROW(info.SecurityFiles().SaveToFile(dir / "missing-folder" / "x.dat"), std::runtime_error);
}

}  // namespace
}  // namespace brevlin
