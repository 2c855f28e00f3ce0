// What the forward camera's calibration entries answer to the arguments that they refuse, and what
// they give before the forward channel's first start.

#include "adas/forward_calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "tests/entries/refusal.h"

namespace entries {
namespace {

TEST(ForwardCalibration, RefusesNullRecordsAndASaveBeforeTheStart) {
  const _QmSelfCailInfo learnt = {2, 1000, 662, 348, 1};
  ExpectRefusals({
      {"QmGetCameraIntrisicParam(NULL) != NULL",
       [] { return int64_t{QmGetCameraIntrisicParam(nullptr) != nullptr}; }, 0},
      {"QmBsdCalibrationProcess(NULL, NULL)",
       [] { return int64_t{QmBsdCalibrationProcess(nullptr, nullptr)}; }, -1},
      {"QmBsdCalibrationProcess(points, NULL)",
       [] {
         const _QM_POINT points[4] = {};
         return int64_t{QmBsdCalibrationProcess(points, nullptr)};
       },
       -1},
      {"GetSelfCailInfo(NULL)",
       [] {
         GetSelfCailInfo(nullptr);
         return int64_t{0};
       },
       0},
      {"SetSelfCailInfo(NULL)", [] { return int64_t{SetSelfCailInfo(nullptr)}; }, 1},
      {"QmProcessGenGSettingsBuf(NULL)", [] { return int64_t{QmProcessGenGSettingsBuf(nullptr)}; },
       -1},
      {"QmProcessGenGSettingsBuf(&learnt) before the start",
       [learnt] { return int64_t{QmProcessGenGSettingsBuf(&learnt)}; }, -1},
  });
}

// The calibration INI's defaults: 5.47 mm over 3 um pixels, centred in the 1280 x 720 frame. The
// whole record is copied, its reserved bytes zero.
TEST(ForwardCalibration, GivesTheBuiltInLensBeforeTheFirstStart) {
  const Answer answer = AnswerInChild([] {
    _Camera_ lens;
    std::memset(&lens, 0x55, sizeof lens);
    if (QmGetCameraIntrisicParam(&lens) != &lens) return int64_t{-1};
    const float expected[9] = {1823, 0, 640, 0, 1823, 360, 0, 0, 1};
    int64_t matches = 0;
    for (int i = 0; i < 9; ++i) matches += lens.Intrisic[i] == expected[i];
    matches += std::fabs(lens.CameraFocus - 5.47f) < 1e-6f;
    matches += std::fabs(lens.CameraDx - 0.003f) < 1e-9f;
    matches += std::all_of(std::begin(lens.reserved), std::end(lens.reserved),
                           [](uint8_t byte) { return byte == 0; });
    return matches;
  });
  ASSERT_TRUE(answer.returned) << answer.death;
  EXPECT_EQ(answer.value, 12);
}

}  // namespace
}  // namespace entries
