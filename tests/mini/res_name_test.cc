// The key a request's name gets when it enters the service: the look-ups that used to
// fold the text at every step (upper case, "/" separators, the extension cut off for a
// library) now read it from here, so it must give exactly what they gave.
#include "mini/res_name.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "imagelib/path_names.h"

namespace brevlin {
namespace {

TEST(ResName, KeyExtensionAndStem) {
  struct Case {
    const char* text;
    const char* key;
    const char* ext;
    const char* stem;
  };
  const Case cases[] = {
      {"Data/Vorgue.wzl", "DATA/VORGUE.WZL", ".WZL", "DATA/VORGUE"},
      {"data\\vorgue.Wzl", "DATA/VORGUE.WZL", ".WZL", "DATA/VORGUE"},  // backslashes, letter case
      {"Data\\Sub/怪物.data", "DATA/SUB/怪物.DATA", ".DATA", "DATA/SUB/怪物"},
      {"Data/Vorgue.wzl12", "DATA/VORGUE.WZL12", ".WZL12", "DATA/VORGUE"},  // a queued part
      {"Wav/Hit.wav.z", "WAV/HIT.WAV.Z", ".Z", "WAV/HIT.WAV"},              // a queued file
      {"Data/Vorgue", "DATA/VORGUE", "", "DATA/VORGUE"},
      {"Da.ta\\Vorgue", "DA.TA/VORGUE", "", "DA.TA/VORGUE"},  // a dot in a folder is no extension
      {"Data/.wzl", "DATA/.WZL", ".WZL", "DATA/"},
      // A leading root stays in the key: the service refuses such a name (SafeRelativePath)
      // before it looks anything up.
      {"\\Data\\Lib.wzl", "/DATA/LIB.WZL", ".WZL", "/DATA/LIB"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TResName name(c.text);
    EXPECT_EQ(name.Text(), c.text);
    EXPECT_EQ(name.Key(), c.key);
    EXPECT_EQ(name.KeyExt(), c.ext);
    EXPECT_EQ(name.KeyStem(), c.stem);
    // What the package, the recent list and the merger computed from the text before.
    EXPECT_EQ(name.Key(), UpperAscii(NormalizeSeparators(c.text)));
    EXPECT_EQ(name.KeyStem(), UpperAscii(ChangeFileExt(NormalizeSeparators(c.text), "")));
    EXPECT_EQ(name.KeyExt(), UpperAscii(ExtractFileExt(c.text)));
  }
}

TEST(ResName, DerivedNamesKeepTextAndKeyInStep) {
  struct Case {
    const char* what;
    TResName name;
    const char* text;
    const char* key;
    const char* ext;
  };
  const Case cases[] = {
      // The sound the site has, asked for under another extension.
      {"extension replaced", TResName("wav\\Hit.WAV").WithExt(".ogg"), "wav\\Hit.ogg", "WAV/HIT.OGG", ".OGG"},
      {"extension added", TResName("Da.ta/Hit").WithExt(".wav"), "Da.ta/Hit.wav", "DA.TA/HIT.WAV", ".WAV"},
      {"extension dropped", TResName("Wav/1.mp3").WithExt(""), "Wav/1", "WAV/1", ""},
      // A part number and the site-file suffix change the extension, not the stem.
      {"part number", TResName("Data\\Big.wzl").Appended("12"), "Data\\Big.wzl12", "DATA/BIG.WZL12", ".WZL12"},
      {"site suffix", TResName("Map/0.map").Appended(".z"), "Map/0.map.z", "MAP/0.MAP.Z", ".Z"},
      {"suffix removed", TResName("map\\0.Map.z").WithoutTail(".z"), "map\\0.Map", "MAP/0.MAP", ".MAP"},
      {"no such suffix", TResName("Map/0.map").WithoutTail(".z"), "Map/0.map", "MAP/0.MAP", ".MAP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.name.Text(), c.text);
    EXPECT_EQ(c.name.Key(), c.key);
    EXPECT_EQ(c.name.KeyExt(), c.ext);
    // A derived name is the name made afresh from its text.
    const TResName fresh(c.text);
    EXPECT_EQ(c.name.Key(), fresh.Key());
    EXPECT_EQ(c.name.KeyStem(), fresh.KeyStem());
  }
}

}  // namespace
}  // namespace brevlin
