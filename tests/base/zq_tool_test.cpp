/*
 * Checks the ZqTool helpers, the calendar functions and the checksums mostly against fixed bytes
 * and values. The calendar counts seconds from 2000 and is compared with gmtime_r over its whole
 * range. Only the last test needs a partner: a fake host link that records what is sent.
 */
#include "adas_svc/base/zq_tool.h"

#include <gmock/gmock.h>

#include <ctime>

#include "adas_svc/base/checksum.h"
#include "tests/support/fake_host_link.h"
#include "tests/support/hex.h"

namespace zq::rpc {
namespace {

using test::Hex;
using testing::ElementsAre;

TEST(ByteOrder, ReadsAndWritesBothOrdersAndIgnoresCountsThatDoNotFit) {
  const auto bytes = Hex("12 34 56 78 9A BC DE F0");
  EXPECT_EQ(ZqTool::GetWord(bytes.data(), true), 0x1234);
  EXPECT_EQ(ZqTool::GetDWord(bytes.data(), false), 0x78563412U);
  EXPECT_EQ(ZqTool::GetDWord(bytes.data(), 3, true), 0x123456U);
  EXPECT_EQ(ZqTool::GetU64(bytes.data(), true), 0x123456789ABCDEF0U);
  EXPECT_EQ(ZqTool::GetDWord(bytes.data(), 5, true), 0U);
  EXPECT_EQ(ZqTool::GetU64(bytes.data(), 0, true), 0U);

  std::vector<uint8_t> out(9);
  ZqTool::SetWord(0x0102, out.data(), false);
  // A count of 3 drops the top byte AA and writes 03 04 05.
  ZqTool::SetDWord(0xAA030405, &out[2], 3, true);
  ZqTool::SetDWord(0x06070809, &out[5], false);
  // Counts of 5 and 9 exceed the value's size, so nothing is written; otherwise FF would show in
  // the result.
  ZqTool::SetDWord(~0U, out.data(), 5, true);
  ZqTool::SetU64(~0ULL, out.data(), 9, true);
  EXPECT_EQ(out, Hex("02 01 03 04 05 09 08 07 06"));
}

TEST(Calendar, AgreesWithTheCLibraryOnEveryDayOfItsRange) {
  constexpr int64_t kYear2000 = 946'684'800;
  // A step just under a day, so that the time of day changes too.
  for (uint32_t seconds = 0; seconds < 2'145'916'800; seconds += 86'399) {
    const int64_t unix_time = kYear2000 + seconds;
    // Where time_t has 32 bits, the C library cannot follow beyond this point.
    if (unix_time > std::numeric_limits<time_t>::max()) break;
    const auto moment = static_cast<time_t>(unix_time);
    std::tm truth{};
    gmtime_r(&moment, &truth);
    x_tm_t t{};
    x_gmtimeEx(&t, seconds);
    const auto expected = ElementsAre(truth.tm_year + 1900, truth.tm_mon, truth.tm_mday,
                                      truth.tm_wday, truth.tm_hour, truth.tm_min, truth.tm_sec);
    // An impossible weekday, so that the comparison below passes only if x_mktime works it out
    // from the date.
    t.tm_wday = 9;
    ASSERT_EQ(x_mktime(&t), seconds);
    ASSERT_THAT((std::array<int, 7>{t.tm_year, t.tm_mon, t.tm_mday, t.tm_wday, t.tm_hour, t.tm_min,
                                    t.tm_sec}),
                expected);
  }
}

TEST(Calendar, CountsTheHostsBcdTimeFrom2000) {
  constexpr uint32_t kDay = 86'400;
  // 1 March 2000 is 31 + 29 = 60 days in. Years from 68 on, month 13, day 0 and hour 24 give 0.
  const std::pair<const char*, uint32_t> cases[] = {
      {"00 03 01 00 00 00", 60 * kDay},
      {"01 02 31 12 34 56", (366 + 61) * kDay + 45'296},  // runs on into 3 March
      {"00 00 02 00 00 00", kDay},                        // month 0 is January too
      {"68 01 01 00 00 01", 0},
      {"24 13 01 00 00 00", 0},
      {"24 01 00 00 00 00", 0},
      {"24 01 01 24 00 00", 0},
  };
  for (const auto& [bcd, seconds] : cases) {
    EXPECT_EQ(ZqTool::Bcd6ToUtc(Hex(bcd).data()), seconds) << bcd;
  }
  // Plain binary here, not BCD, with months from 0: 02 is March, and 1 h 2 min 10 s make 3730 s.
  EXPECT_EQ(x_get_time_t(Hex("00 02 01 01 02 0A").data()), 60 * kDay + 3730);
}

TEST(Checksum, GivesTheStandardCheckValuesInOneGoOrInPieces) {
  EXPECT_EQ(x_crc32_Calc("123456789", 9, 0), 0xCBF43926);
  // The checksum of the first piece is the start value for the next.
  EXPECT_EQ(x_crc32_Calc("56789", 5, x_crc32_Calc("1234", 4, 0)), 0xCBF43926);
  EXPECT_EQ(Calc("56789", 5, Calc("1234", 4, 0)), 0x906E);
  EXPECT_EQ(Calc(nullptr, 0, 0x1234), 0x1234);
}

TEST(Text, TakesAndSplitsAtMarkers) {
  EXPECT_EQ(ZqTool::Str_Take("key=a=b", "", "="), "key");
  EXPECT_EQ(ZqTool::Str_Take("key=a=b", "=", ""), "a=b");
  // A missing end marker means the rest of the text; a missing start marker gives nothing.
  EXPECT_EQ(ZqTool::Str_Take("[abc", "[", "]"), "abc");
  EXPECT_EQ(ZqTool::Str_Take("abc]", "[", "]"), "");
  EXPECT_EQ(ZqTool::Str_Take("<a><b>", 1, "<", ">"), "b");

  std::vector<std::string> pieces;
  ZqTool::Str_Split("a--b----c--", "--", pieces);
  // Two separators in a row leave an empty piece, but one at the very end does not.
  EXPECT_THAT(pieces, ElementsAre("a", "b", "", "c"));
  ZqTool::Str_Split("a,b", "", pieces);
  EXPECT_THAT(pieces, ElementsAre("a,b"));

  EXPECT_EQ(ZqTool::Path_GetPath("/a/b/c.txt"), "/a/b");
  // A backslash, where there is one, decides the cut before any slash.
  EXPECT_EQ(ZqTool::Path_GetPath("a\\b/c.txt"), "a");
  EXPECT_EQ(ZqTool::Path_GetPath("c.txt"), "");
}

TEST(Text, ConvertsNumbersAlikeOnEveryTarget) {
  EXPECT_EQ(ZqTool::Str_To_U32("0X1F"), 31U);
  EXPECT_EQ(ZqTool::Str_To_U32("1F"), 1U);
  EXPECT_EQ(ZqTool::Str_To_U32(""), 0U);
  // Values out of range stop at the limit of the type instead of wrapping.
  EXPECT_EQ(ZqTool::Str_To_U32("4294967296"), UINT32_MAX);
  EXPECT_EQ(ZqTool::Str_To_I32("-99999999999"), INT32_MIN);
  EXPECT_EQ(ZqTool::HexToString("\x0A\xF1", 2), "0AF1");
  // Longer output is cut to 4095 characters.
  EXPECT_EQ(ZqTool::Str_Format("%5000d", 1).size(), 4095U);
  EXPECT_DOUBLE_EQ(ZqTool::CGeo_GetWG4LoniEx(static_cast<uint32_t>(-113'250'000), 0), 113.25);
}

TEST(CommonInfo, ReachesTheHostBehindItsHead) {
  // The link must be in place before the send, since it captures the message.
  const auto host = test::FakeHostLink::Install();
  EXPECT_EQ(ZqTool::SendCommonInfoToMa(7, 2, "\xAB\xCD"), 0);
  const auto sent = host->Take().indications;
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].id, 61U);
  // Four bytes of head, with the 7 in the second, go before the two bytes of data.
  EXPECT_EQ(sent[0].payload, Hex("01 07 00 00 AB CD"));
}

}  // namespace
}  // namespace zq::rpc
