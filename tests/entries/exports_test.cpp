// The entries of "adas/sign_codes.h", "adas/packed_decimal.h" and "adas/forward_steps.h" as a host
// calls them.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "adas/forward_helpers.h"
#include "adas/forward_steps.h"
#include "adas/packed_decimal.h"
#include "adas/sign_codes.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

TEST(Exports, RefuseWhatTheirHeadersSay) {
  static const uint8_t kDigits[] = {0x12, 0x34, 0x56, 0x78};
  std::vector<Refusal> rows;
  // With digits, types 1 and 2 are taken and 0 and 3 give 1, yet all four give -1 here: a null
  // pointer decides the answer whatever the type.
  for (const int type : {1, 2, 0, 3}) {
    rows.push_back({"BCDToInt(nullptr, " + std::to_string(type) + ")",
                    [type] { return BCDToInt(nullptr, type); }, -1});
  }
  for (const int type : {0, -1, 3, 4, INT_MIN, INT_MAX}) {
    rows.push_back({"BCDToInt(digits, " + std::to_string(type) + ")",
                    [type] { return BCDToInt(kDigits, type); }, 1});
  }
  // 110 and 126 lie just outside 111 and 125, the lowest and highest classes that GiveTheCodes
  // looks up.
  for (const int value : {INT_MIN, -111, -1, 0, 110, 126, INT_MAX}) {
    rows.push_back({"ConvertTsrType(" + std::to_string(value) + ")",
                    [value] { return ConvertTsrType(value); }, 1029});
  }
  // The forward tracking has not started: they have nothing to work on, however often called.
  const auto twice = [](void (*step)()) {
    // `step` is captured by value, since the parameter is gone by the time the row runs.
    return [step] {
      step();
      step();
      return int64_t{0};
    };
  };
  rows.push_back({"QmProcessObjectBox()", twice(QmProcessObjectBox), 0});
  rows.push_back({"QmGetMaskImage()", twice(QmGetMaskImage), 0});
  rows.push_back({"QmUnInitalTracker(), twice, then the current image",
                  [] {
                    QmUnInitalTracker();
                    QmUnInitalTracker();
                    return int64_t{QmGetKLTCurImagePtr() == nullptr};
                  },
                  1});
  ExpectRefusals(rows);
}

TEST(Exports, GiveTheCodes) {
  // In each pair the code is the class plus 903, as in 111 + 903 = 1014.
  const std::pair<int, int> kSigns[] = {{111, 1014}, {118, 1021}, {124, 1027}, {125, 1028}};
  for (const auto& [classifier_class, code] : kSigns) {
    EXPECT_EQ(ConvertTsrType(classifier_class), code) << classifier_class;
  }
  // Each byte holds two digits, the high half first. Type 1 reads one byte: 0x20 is 2 * 10 + 0 =
  // 20. Type 2 reads two: 20 * 100 + 24 = 2024. A half above 9 is still counted, so 0x1A gives 1 *
  // 10 + 10 = 20.
  const uint8_t kDigits[] = {0x20, 0x24, 0x1A};
  EXPECT_EQ(BCDToInt(kDigits, 1), 20);
  EXPECT_EQ(BCDToInt(kDigits, 2), 2024);
  EXPECT_EQ(BCDToInt(kDigits + 2, 1), 20);
}

}  // namespace
}  // namespace entries
