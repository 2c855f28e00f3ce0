/*
 * Drives the ini reader and writer through whole files: a test writes a text, loads it, queries or
 * edits entries, stores, and compares the complete file. Edits stay in the object until `store` or
 * its destructor writes them. Lookups ignore case, while lines that were not edited have to come
 * back with their content intact, even where they are no valid entry.
 */
#include "src/common/profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "src/common/text.h"

namespace qm {
namespace {

using zq::platform::ReadTextFile;

constexpr char kPath[] = "/tmp/test.ini";

void WriteIni(const std::string& text) { ASSERT_TRUE(zq::platform::ReplaceFile(kPath, text)); }

TEST(Profile, StoreKeepsCommentsSpacingAndAnUnterminatedLastLine) {
  WriteIni("top=1\n\n[One] ignored\r\n# a=b\n  Key = Value  \n=odd\n\n\nnext\t=2\n\n[Two]\nlast=3");
  CProfile ini(kPath);
  EXPECT_EQ(ini.GetText("ONE", "key", ""), "Value");
  // A null section stands for the lines above the first header.
  EXPECT_EQ(ini.GetProperty(nullptr, "top", 0), 1);
  EXPECT_EQ(ini.GetProperty("two", "last", 0), 3);

  ini.SetProperty("one", "added", 7);
  // An empty value removes the entry, so `next` is gone from the stored text.
  ini.SetProperty("one", "next", "");
  ini.SetProperty("Three", "x", "y");
  ASSERT_EQ(ini.store(), 0);
  EXPECT_EQ(
      ReadTextFile(kPath),
      "top=1\n\n[One]\n# a=b\nKey = Value\nadded=7\n=odd\n\n\n\n[Two]\nlast=3\n[Three]\nx=y\n");
}

TEST(Profile, ReadsPartOfAnOverlongLineAndStoresAllOfIt) {
  const std::string text = "[s]\nlong=" + std::string(20000, 'x') + "\n\xC4pfel=5\n";
  WriteIni(text);
  CProfile ini(kPath);
  // Reading stops at 512 bytes of the line, 5 of which are "long=".
  EXPECT_EQ(ini.GetText("s", "long", ""), std::string(512 - 5, 'x'));
  EXPECT_EQ(ini.GetProperty("s", "\xC4pfel", 0), 5);
  char small[4];
  EXPECT_EQ(ini.GetProperty("s", "long", small, sizeof small, ""), 3);
  EXPECT_STREQ(small, "xxx");

  ini.SetProperty("t", "k", 1);
  ASSERT_EQ(ini.store(), 0);
  EXPECT_EQ(ReadTextFile(kPath), text + "[t]\nk=1\n");
  // The new value must replace the whole long line, leaving no rest of the 20000 characters
  // behind.
  ini.SetProperty("s", "long", "short");
  ASSERT_EQ(ini.store(), 0);
  EXPECT_EQ(ReadTextFile(kPath), "[s]\nlong=short\n\xC4pfel=5\n[t]\nk=1\n");
}

TEST(Profile, ReadsIntegers) {
  // Hexadecimal stops at the first bad digit, 0x12G4 giving 18, and wraps at 32 bits; decimal
  // ignores a leading zero and stops at the largest int. An empty value is 0, as the default
  // serves only an absent key.
  const std::pair<const char*, int> cases[] = {
      {"", 0},      {"\"0x1F\"", 31}, {"0x12G4", 18},     {"0x", 0},
      {"-12", -12}, {"010", 10},      {"0xFFFFFFFF", -1}, {"99999999999", 2147483647}};
  for (const auto& [text, value] : cases) {
    WriteIni(std::string("n=") + text + "\n");
    EXPECT_EQ(CProfile(kPath).GetProperty("", "n", 42), value) << text;
  }
  EXPECT_EQ(CProfile(kPath).GetProperty("", "absent", 42), 42);
}

TEST(Profile, CreatesAMissingFileAtItsWholePathOnDestruction) {
  const std::string path = "/tmp/" + std::string(200, 'p') + ".ini";
  {
    CProfile ini;
    EXPECT_EQ(ini.store(), -1);
    EXPECT_EQ(ini.load(path.c_str()), -1);
    // The failed load still sets the path, and the end of the block runs the destructor that
    // writes there.
    ini.SetProperty("s", "k", 1);
  }
  EXPECT_EQ(ReadTextFile(path), "[s]\nk=1\n");
}

TEST(Profile, WalksRemovesAndRenamesSections) {
  WriteIni("[a]\nk=1\n[b]\n#note\nk=2\n[A]\nk=3\n");
  CProfile ini(kPath);
  std::vector<std::string> seen;
  for (const char* name = ini.FirstSectionName(); name; name = ini.NextSectionName()) {
    seen.emplace_back(name);
  }
  std::string key, value;
  for (int more = ini.FirstKeyName("b", &key, &value); more;
       more = ini.NextKeyName("b", &key, &value)) {
    seen.push_back(key + ":" + value);
    // Asking for another section's next key gives 0 and must not disturb the walk through "b".
    EXPECT_EQ(ini.NextKeyName("a", &key, &value), 0);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "A", ":#note", "k:2"}));

  // Both [a] and [A] go, and renumbering names the one left [0].
  ini.RemoveSection("a");
  ini.ReSortSection();
  ASSERT_EQ(ini.store(), 0);
  EXPECT_EQ(ReadTextFile(kPath), "[0]\n#note\nk=2\n");
}

TEST(Text, ExtractsOnlyCompletePoints) {
  _QM_FLOAT_POINT point{};
  EXPECT_EQ(StrExtractPoint("(1,2) (3.5, -4)(7,8", 1, &point), 0);
  for (const int missing : {2, 3}) {
    // A missing or unclosed point also returns 0, and `point` keeps its old values.
    EXPECT_EQ(StrExtractPoint("(1,2) (3.5, -4)(7,8", missing, &point), 0);
  }
  EXPECT_EQ(point.x, 3.5f);
  EXPECT_EQ(point.y, -4.0f);
  EXPECT_EQ(StrExtractPoint(nullptr, 0, &point), -1);
}

}  // namespace
}  // namespace qm
