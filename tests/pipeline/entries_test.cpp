/*
 * Checks the host-facing entry points without playing any frames: how raw host records become
 * start flags, how warning parameters travel from a set call or a driver file to the modules that
 * read them, and how the wrappers treat buffers and algorithm ids. Expected values are literals,
 * so a change of record layout, default or id shows up here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "adas/layer.h"
#include "adas/layer_device.h"
#include "sim/scene/device_files.h"
#include "src/common/event_params.h"
#include "src/forward/warn/warn_config.h"
#include "src/pipeline/entries/start_flags.h"

namespace {

TEST(StartFlags, FollowTheHostsSwitchesAndProperties) {
  // Byte positions in the two records, as a host writes them.
  const struct {
    // Each pair is a byte offset and the value written there. The second and third cases share
    // their switches, yet the function bytes turn 0x10070 into 0x8C80.
    std::vector<std::pair<int, uint8_t>> switches, functions;
    int flags;
  } cases[] = {
      {{{0, 1}, {1, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}}, {}, 0x6000F},
      {{{3, 1}, {4, 1}, {5, 1}, {6, 1}}, {}, 0x10070},
      {{{3, 1}, {4, 1}, {5, 1}, {6, 1}}, {{26, 1}, {30, 6}, {42, 1}, {50, 3}}, 0x8C80},
      {{{3, 1}, {4, 1}}, {{26, 2}, {30, 4}}, 0x110},
      {{{11, 16}, {12, 1}}, {}, 0},
      {{{11, 20}, {12, 1}}, {{68, 1}}, 0x200},
      {{{11, 21}}, {{68, 1}, {70, 1}, {72, 1}}, 0x2000},
  };
  // `blank` is taken by value, so each case starts from a zeroed record and nothing carries over.
  const auto record = [](auto blank, const auto& bytes) {
    for (const auto& [at, value] : bytes) reinterpret_cast<uint8_t*>(&blank)[at] = value;
    return blank;
  };
  for (const auto& [switches, functions, flags] : cases) {
    EXPECT_EQ(qm::pipeline::StartFlagsFor(record(_AlgoSwitchParms{}, switches),
                                          record(CVemla_tagAlgoInitParam{}, functions)),
              flags);
  }
}

TEST(EventParams, ComeBackUnchangedAndReachTheWarningModule) {
  uint8_t bytes[sizeof(_EventWarnParamConfig)];
  // The pattern wraps after 255 and gives neighbouring bytes different values, so a dropped or
  // shifted field fails the comparison below.
  std::iota(std::begin(bytes), std::end(bytes), 0);
  const int32_t high_ms = 2700, urban_ms = 900;
  // These two times overwrite the pattern because they are looked up again by name in the warning
  // module's configuration.
  std::memcpy(bytes + 554, &high_ms, 4);
  std::memcpy(bytes + 558, &urban_ms, 4);
  _EventWarnParamConfig given, read;
  std::memcpy(&given, bytes, sizeof given);

  // Set beforehand to show that storing a whole parameter block leaves this separate limit alone.
  QmSetBsdFreeSpaceLimit(1);
  ASSERT_EQ(ZqSetEventWarnParamConfigFunc(&given), 0);
  ASSERT_EQ(ZqGetEventWarnParamConfigFunc(&read), 0);
  EXPECT_EQ(std::memcmp(&read, bytes, sizeof read), 0);
  EXPECT_EQ(qm::QmGetEventWarnParam().bBsdFreeSpaceLimit, 1);
  qm::_QM_WARN_PARA_INI config;
  qm::forward::QmGetWarnConf(&config);
  EXPECT_EQ(config.nFcwHighTime, high_ms);
  EXPECT_EQ(config.nUFcwTime, urban_ms);
  EXPECT_EQ(ZqSetEventWarnParamConfigFunc(nullptr), -1);
}

TEST(EventParams, TheDriverFileOverridesTheDefaults) {
  sim::WriteDeviceFile("./dsm.ini", "[DsmWarnFrame]\nCALL_TYPE=10\n");
  ASSERT_EQ(QmCommonInit(), 0);
  const qm::_QmEventWarnParamConfig params = qm::QmGetEventWarnParam();
  EXPECT_EQ(params.nAbnormalWarnFrameCount[CALL_TYPE], 10);
  // The file names only CALL_TYPE, so these two keep their defaults.
  EXPECT_EQ(params.nAbnormalWarnFrameCount[ABSENT_DRIVER_TYPE], 50);
  EXPECT_EQ(params.nAbnormalWarnFrameCount[OVERBOARD_TYPE], 100);
}

TEST(Wrappers, AppendTheVersionWithinTheBuffer) {
  char text[15] = {};
  // The first two calls append 9 and then 4 characters; at 13 plus the terminator the 14 bytes are
  // full, so the third adds nothing.
  for (const char* expected : {"1.0.0.3.5", "1.0.0.3.51.0.", "1.0.0.3.51.0."}) {
    EXPECT_EQ(ZqGetAlglibVersionFunc(text, 14), 0);
    EXPECT_STREQ(text, expected);
  }
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(ZqGetAlglibVersionFunc(text, 14), 0);
  EXPECT_EQ(text, std::string(14, 'x'));
}

TEST(Wrappers, ServeOnlyTheirOwnAlgorithmIds) {
  float a[512] = {2}, b[512] = {0, 3}, none[512] = {};
  float similarity = -1;
  EXPECT_EQ(ZqGetFaceVerifyFunc(a, b, &similarity, 3), -1);
  EXPECT_EQ(ZqGetFaceVerifyFunc(a, b, &similarity, 13), 0);
  // Id 13 reports success but leaves the output untouched, so the initial -1 survives both calls.
  EXPECT_EQ(similarity, -1);
  // Scores ignore vector length: the same direction gives 1, perpendicular vectors 0.5, and an
  // all-zero vector 0.
  for (const auto& [other, expected] : {std::pair{a, 1.0f}, {b, 0.5f}, {none, 0.0f}}) {
    EXPECT_EQ(ZqGetFaceVerifyFunc(a, other, &similarity, 1), 0);
    EXPECT_FLOAT_EQ(similarity, expected);
  }
  EXPECT_EQ(ZqObjectEventDetectChannelUnInitFunc(0, 7), 0);
  EXPECT_EQ(ZqObjectEventDetectChannelUnInitFunc(0, 2), -1);
  EXPECT_EQ(ZqSetDsmCropPositionFunc(0, 0), -1) << "this process does not supply it";
}

}  // namespace
