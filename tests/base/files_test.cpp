/*
 * Runs the file helpers and CFileIni against real files under /tmp. Put writes most inputs, the
 * code under test reads or copies them, and platform::ReadTextFile fetches results so that they
 * are compared byte for byte. Some paths are used by more than one test, so each test writes what
 * it reads before using it.
 */
#include <gtest/gtest.h>

#include "adas_svc/base/file_ini.h"
#include "adas_svc/base/file_util.h"
#include "platform/files.h"

namespace zq::rpc {
namespace {

void Put(const std::string& path, const std::string& text) {
  ASSERT_TRUE(WriteFile(path, static_cast<int>(text.size()), text.data())) << path;
}

TEST(FileUtil, TellsAShortFileFromAMissingOrEmptyOne) {
  Put("/tmp/ten", "0123456789");
  Put("/tmp/empty", "");
  char buffer[20] = {};
  // The result tells the cases apart: 1 when all 4 bytes asked for were there, 0 when the file
  // ended first (10 of 20), -1 when it could not be read.
  EXPECT_EQ(ReadFile("/tmp/ten", buffer, 4), 1);
  EXPECT_STREQ(buffer, "0123");
  EXPECT_EQ(ReadFile("/tmp/ten", buffer, 20), 0);
  EXPECT_EQ(ReadFile("/tmp/none", buffer, 1), -1);
  EXPECT_TRUE(IsFileExisted("/tmp/empty", false));
  EXPECT_FALSE(IsFileExisted("/tmp/empty", true));
  EXPECT_FALSE(WriteFile("/tmp/none/file", 1, "x"));
}

TEST(FileUtil, CopiesATreeWithoutHiddenDirectoriesAndGoesOnAfterAFailure) {
  const std::string large(10'000, 'x');
  ASSERT_TRUE(platform::MakeDirectories("/tmp/a/sub") && platform::MakeDirectories("/tmp/a/.git"));
  Put("/tmp/a/sub/large", large);
  Put("/tmp/a/.hidden_file", "h");
  EXPECT_TRUE(CopyFolder("/tmp/a", "/tmp/b/"));
  EXPECT_EQ(platform::ReadTextFile("/tmp/b/sub/large"), large);
  EXPECT_EQ(platform::ReadTextFile("/tmp/b/.hidden_file"), "h");
  EXPECT_FALSE(IsDir("/tmp/b/.git"));

  // A directory standing where a file must go makes that one copy fail; sub/large must still
  // arrive.
  ASSERT_TRUE(platform::MakeDirectories("/tmp/c/.hidden_file"));
  EXPECT_FALSE(CopyFolder("/tmp/a", "/tmp/c"));
  EXPECT_EQ(GetFileSize("/tmp/c/sub/large"), 10'000);
  EXPECT_FALSE(CopyFolder("/tmp/none", "/tmp/d"));
}

TEST(FileIni, SortsLinesIntoSectionsKeysAndComments) {
  // The second [a] hides the first, so "lost" is not found, and k[1]=v opens a section named 1
  // that takes z. Two dashes make a comment, one dash does not.
  Put("/tmp/a.ini",
      "early=1\n[a]\nlost=1\n[a] again\nx=1\nx=7\ny = 2\n--c=1\n-d=1\n#e=1\nk[1]=v\nz=9");
  CFileIni ini;
  ASSERT_TRUE(ini.Load("/tmp/a.ini"));
  EXPECT_EQ(ini.I32_Read("a", "x", -1), 7);
  EXPECT_EQ(ini.Str_Read("a", "y ", ""), " 2");
  EXPECT_EQ(ini.I32_Read("a", "-d", -1), 1);
  EXPECT_EQ(ini.I32_Read("1", "z", -1), 9);
  for (const char* key : {"early", "lost", "--c", "#e", "X"}) {
    EXPECT_EQ(ini.I32_Read("a", key, -1), -1) << key;
  }
}

TEST(FileIni, SavingChangesOnlyTheWrittenLineHoweverOftenItIsRepeated) {
  Put("/tmp/a.ini", "[a]\nx=1\n# note\n\ny=2\n");
  // From the second round on, the input already has CRLF ends, which must not double.
  for (int round = 0; round < 3; ++round) {
    CFileIni ini;
    ASSERT_TRUE(ini.Load("/tmp/a.ini"));
    EXPECT_FALSE(ini.Str_Write("a", "z", "new"));
    EXPECT_TRUE(ini.I32_Write("a", "x", -5));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(platform::ReadTextFile("/tmp/a.ini"), "[a]\r\nx=-5\r\n# note\r\n\r\ny=2\r\n");
  }
}

TEST(FileIni, ASecondLoadForgetsTheFirstFileUnlessItFails) {
  Put("/tmp/long.ini", "\n\n\n[a]\nx=1\n");
  Put("/tmp/short.ini", "[b]\n");
  CFileIni ini;
  ASSERT_TRUE(ini.Load("/tmp/long.ini") && ini.I32_Write("a", "x", 2));
  EXPECT_FALSE(ini.Load("/tmp/none.ini"));
  EXPECT_EQ(ini.I32_Read("a", "x", 0), 2);
  // Leftover lines of the longer file would show up in this save.
  ASSERT_TRUE(ini.Load("/tmp/short.ini") && ini.Save());
  EXPECT_EQ(platform::ReadTextFile("/tmp/short.ini"), "[b]\r\n");
}

}  // namespace
}  // namespace zq::rpc
