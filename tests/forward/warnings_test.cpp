#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "adas/forward_warning.h"
#include "src/forward/warn/lane_curve.h"
#include "src/forward/warn/region_tests.h"
#include "src/forward/warn/warning_times.h"
#include "tests/forward/drive.h"

namespace qm::forward::test {
namespace {

_AD_OBJECT_DETECT Vehicle(float distance_m, float speed_mps, float ttc_s) {
  _AD_OBJECT_DETECT object{};
  object.nType = kVehicleTrack;
  object.nClass = kCar;
  object.bMainTarget = object.nTtcStatus = 1;
  object.fDistance = distance_m;
  object.fRelSpeed = speed_mps;
  object.fTtc = ttc_s;
  return object;
}

_QM_WARN_PARA_INI ActiveConfig() {
  _QM_WARN_PARA_INI config;
  QmGetWarnConf(&config);
  return config;
}

TEST(CollisionTime, FollowsTheSensitivity) {
  const struct {
    FcwSensitivity mode;
    float distance_m, speed_mps;
    int8_t status;
    int32_t expected_ms;
  } kCases[] = {
      {kFcwNearBiased, 30, -5, 1, 20000}, {kFcwNearBiased, 30, -9, 1, 4000},
      {kFcwNearBiased, 10, -2, 1, 1000},  {kFcwNearBiased, 10, -2, 0, 10000},
      {kFcwEager, 13, -2, 1, 4000},       {kFcwEager, 13, -3.5f, 0, 1000},
      {kFcwEager, 30, -5, 1, 4000},       {kFcwEager, 10, 2, 1, 4000},
  };
  for (const auto& c : kCases) {
    _AD_OBJECT_DETECT target = Vehicle(c.distance_m, c.speed_mps, 4);
    target.nTtcStatus = c.status;
    EXPECT_EQ(CollisionTimer().QmFcw(target, c.mode), c.expected_ms) << &c - kCases;
  }
}

TEST(CollisionTime, IsWithheldAtFirstAndWhileTheDriverBrakes) {
  CollisionTimer timer;
  std::vector<int32_t> times;
  for (const float speed_mps : {-9.0f, -9.0f, -9.0f, -9.0f, -8.7f, -8.4f, -8.4f, -8.4f}) {
    _AD_OBJECT_DETECT target = Vehicle(18, speed_mps, 2);
    times.push_back(timer.QmFcw(target, kFcwSteady));
  }
  EXPECT_EQ(times, (std::vector{20000, 20000, 20000, 2000, 2000, 20000, 20000, 2000}));
}

// While the status is unusable (the own speed reading standing) the closing speeds are still
// gathered: the first usable frame of a steady approach is judged on the frames before it.
TEST(CollisionTime, TheBrakingTestKeepsTheFramesOfAnUnusableStatus) {
  CollisionTimer timer;
  std::vector<int32_t> times;
  for (const int8_t status : {0, 0, 0, 1}) {
    _AD_OBJECT_DETECT target = Vehicle(18, -9, 2);
    target.nTtcStatus = status;
    times.push_back(timer.QmFcw(target, kFcwSteady));
  }
  EXPECT_EQ(times, (std::vector{10000, 10000, 10000, 2000}));
}

TEST(HeadwayTime, IsAMedianOverOneTarget) {
  HeadwayTimer timer;
  int64_t time_ms = 0;
  const auto headway_ms = [&](int32_t id, float distance_m, float lateral_m = 0) {
    _AD_OBJECT_DETECT target = Vehicle(distance_m, 0, 20);
    target.nId = id;
    target.fLateral = lateral_m;
    return timer.QmHmw(target, 3.6f * 16, time_ms += 120);
  };
  for (int i = 0; i < 20; ++i) headway_ms(1, 48);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(headway_ms(1, 16), 3000, 1);
  EXPECT_NEAR(headway_ms(1, 16), 1000, 1);
  EXPECT_NEAR(headway_ms(2, 32), 2000, 1);
  EXPECT_EQ(headway_ms(3, 71), kNoWarningTimeMs);
  EXPECT_EQ(headway_ms(4, 14, 1.6f), kNoWarningTimeMs);
}

// From a camera of 2 frames a second the median is over the last 1.2 s too: three frames, so that
// a closing gap shows as soon as two of them say so.
TEST(HeadwayTime, IsAMedianOverTheLastSecondsFramesAtAnyPace) {
  HeadwayTimer timer;
  _AD_OBJECT_DETECT target = Vehicle(48, 0, 20);
  target.nId = 1;
  for (int64_t time_ms = 0; time_ms <= 5000; time_ms += 500) {
    EXPECT_NEAR(timer.QmHmw(target, 3.6f * 16, time_ms), 3000, 1);
  }
  target.fDistance = 16;
  EXPECT_NEAR(timer.QmHmw(target, 3.6f * 16, 5500), 3000, 1);
  EXPECT_NEAR(timer.QmHmw(target, 3.6f * 16, 6000), 1000, 1);
}

// Over a gap the last sample before it is what the target last showed, for the gap's whole length:
// it weighs as much in the median of the last 1.2 s, and the frames after the gap outvote it only
// once it has left that time, not by their number.
TEST(HeadwayTime, WeighsTheSampleBeforeAGapForTheGapsLength) {
  HeadwayTimer timer;
  _AD_OBJECT_DETECT target = Vehicle(48, 0, 20);
  target.nId = 1;
  for (int64_t time_ms = 0; time_ms <= 1920; time_ms += 120) {
    EXPECT_NEAR(timer.QmHmw(target, 3.6f * 16, time_ms), 3000, 1);
  }
  target.fDistance = 16;
  // 0.84 s without frames; the sample of 1920 ms stays in the window up to 3180 ms.
  for (int64_t time_ms = 2760; time_ms <= 3120; time_ms += 120) {
    EXPECT_NEAR(timer.QmHmw(target, 3.6f * 16, time_ms), 3000, 1) << time_ms;
  }
  EXPECT_NEAR(timer.QmHmw(target, 3.6f * 16, 3240), 1000, 1);
}

TEST(HeadwayTime, WeightedMedianTakesTheSampleThatPassesHalfTheWeight) {
  float even[] = {1, 2, 3, 4};
  EXPECT_EQ(qmGetHmmHeadWay(4, even), 2);
  float weighed[] = {1, 2, 3, 4};
  const int64_t weights[] = {1, 1, 1, 5};
  EXPECT_EQ(qmGetHmmHeadWay(4, weighed, weights), 4);
  float light[] = {1, 2, 3, 4};
  const int64_t light_weights[] = {5, 1, 1, 1};
  EXPECT_EQ(qmGetHmmHeadWay(4, light, light_weights), 1);
}

TEST(WarnDecisions, FollowTheHostsConfiguration) {
  const struct {
    float fcw_from_kmh;
    int32_t hmw_on;
    uint32_t expected;
  } kCases[] = {{0, 1, 0}, {30, 1, kWarnUfcw}, {30, 0, 0}};
  for (const auto& c : kCases) {
    // A gap of 1.35 s.
    Drive drive(SceneOf(24, {User(sim::Kind::kCar, 9, 24)}));
    _QM_WARN_PARA_INI config = ActiveConfig();
    config.fFcwVel = c.fcw_from_kmh;
    config.bHmwOn = c.hmw_on;
    ASSERT_EQ(QmSetWarnConf(&config), 0);
    drive.Run(30);
    EXPECT_EQ(drive.event.nEventFlags, c.expected) << &c - kCases;
  }
}

// After a calibration the tracking starts again and numbers its targets from 1 again: the car
// then ahead, 40 m off at the own 72 km/h, a headway of 2 s, is not judged by the samples of the
// one followed 15 m behind before.
TEST(WarnDecisions, ARestartOfTheTrackingTakesNoTargetForTheOneBefore) {
  Drive drive(SceneOf(72, {User(sim::Kind::kCar, 15, 72)}));
  ASSERT_TRUE(drive.RunUntil(kWarnHmw));
  drive.Run(20);
  const int32_t followed_id = drive.MainTarget()->nId;
  drive.scene.road_users[0].gap_m = 40;
  qmReInit(&gQmDataBus);
  bool found = false;
  for (int i = 0; i < 15; ++i) {
    drive.Step();
    if (drive.MainTarget() == nullptr) continue;
    found = true;
    EXPECT_EQ(drive.event.nEventFlags & kWarnHmw, 0u) << i;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(drive.MainTarget()->nId, followed_id) << "the same number as the one before";
}

// The channel's frame numbers wrap from 4,294,967,295 to 1 after some 16 years at 8.3 frames a
// second. A warning, its hold and its suppression after a turn come at the same frame whether the
// counter wraps before, during or after them: the frame left out at the wrap moves one by a frame
// at most.
TEST(WarnDecisions, ComeAtTheSameFramesWhereverTheFrameNumbersWrap) {
  constexpr uint32_t kWarnings = kWarnFcw | kWarnHmw | kWarnPcw | kWarnLdwLeft | kWarnLdwRight;
  sim::Scene drift = SceneOf(72);
  drift.x_m = {{3, 0}, {8, -1.5}};
  // A sharp turn from 2.4 to 3.4 s holds back the warning of the car ahead, due at 3.6 s.
  sim::Scene turn = SceneOf(36, {User(sim::Kind::kCar, 60)});
  turn.yaw_rate_dps = {{2.3, 0}, {2.4, 6}, {3.3, 6}, {3.4, 0}};
  const struct {
    const char* name;
    sim::Scene scene;
    int frames;
  } kScenes[] = {
      {"a standing car", SceneOf(36, {User(sim::Kind::kCar, 60)}), 60},
      {"a pedestrian", SceneOf(20, {User(sim::Kind::kPerson, 30)}), 30},
      {"a drift held for 6 s", drift, 110},
      {"a turn", turn, 50},
  };
  // Each change of the warnings: the frame, and the warnings from then on.
  const auto changes = [](const sim::Scene& scene, int frames, int wrap_after) {
    Drive drive(scene);
    if (wrap_after > 0) qmGetParas()->nFrameIndex = 0 - static_cast<uint32_t>(wrap_after);
    std::vector<std::pair<int, uint32_t>> seen;
    uint32_t last = 0;
    for (int i = 0; i < frames; ++i) {
      drive.Step();
      const uint32_t now = drive.event.nEventFlags & kWarnings;
      if (now != last) seen.emplace_back(i, now);
      last = now;
    }
    return seen;
  };
  for (const auto& [name, scene, frames] : kScenes) {
    const auto unwrapped = changes(scene, frames, 0);
    ASSERT_FALSE(unwrapped.empty()) << name;
    for (const int wrap_after : {1, 20, 28, 31, 35, 50, 102}) {
      SCOPED_TRACE(testing::Message() << name << ", wrapping after frame " << wrap_after);
      const auto wrapped = changes(scene, frames, wrap_after);
      ASSERT_EQ(wrapped.size(), unwrapped.size());
      for (size_t i = 0; i < wrapped.size(); ++i) {
        EXPECT_EQ(wrapped[i].second, unwrapped[i].second) << i;
        EXPECT_NEAR(wrapped[i].first, unwrapped[i].first, 1) << i;
      }
    }
  }
}

TEST(WarnDecisions, LeaveTheRecordsAloneOnAnInvalidFrame) {
  Drive drive(SceneOf(72, {User(sim::Kind::kCar, 20, 72)}));
  ASSERT_TRUE(drive.RunUntil(kWarnHmw));
  drive.out->bValid = 0;
  drive.out->nObjectNum = 0;
  EXPECT_EQ(QmWarnEventDetect(&drive.can, drive.out.get(), qm_get_roadinfo()), -1);
  _WARN_EVENT_INFO_ event;
  QmGetWarnEventInfo(&event);
  EXPECT_EQ(event.nEventFlags, kWarnHmw);
}

TEST(WarnConfig, ComesFromTheIniItsKeyDefaultsOrTheBuiltInValues) {
  sim::WriteDeviceFile("/appset/warn.ini",
                       "[warn]\nHmwTime=1.25\nLdwDistance=-5.9\nPcwOn=false\nCarVel=42\n"
                       "FcwWarnSensitivity=2\n");
  ASSERT_EQ(QmSetWarnConfPathName("/appset/warn.ini"), 0);
  EXPECT_EQ(QmSetWarnConfPathName(std::string(256, 'x').c_str()), -1);
  QmWarnInit();
  _QM_WARN_PARA_INI config = ActiveConfig();
  EXPECT_EQ(std::tuple(config.nHmwTime, config.nLdwDistance, config.bPcwOn, config.bLdwOn),
            std::tuple(1250, -5, 0, 1));
  EXPECT_EQ(std::pair(config.nUFcwTime, config.nFcwHighTime), std::pair(1000, 500));
  EXPECT_EQ(QmGetFcwSensitivity(), kFcwEager);
  EXPECT_EQ(config.fCarVel, 42);

  QmSetWarnConfPathName("");
  QmWarnInit();
  config = ActiveConfig();
  EXPECT_EQ(std::pair(config.nUFcwTime, config.nFcwHighTime), std::pair(1500, 2400));
  EXPECT_EQ(QmGetFcwSensitivity(), kFcwSteady);
}

TEST(SettingsFile, IsLoadedWholeOrNotAtAll) {
  const auto loaded = [] {
    _QM_SETTINGS settings;
    QmGetSettings(&settings);
    return settings;
  };
  sim::Rig rig;
  rig.right_m = 1.1;
  rig.vanishing.y = 2 * 186;
  sim::WriteFactorySettings("/appset/track.bin", rig);
  QmSetGSettingsPathName("/appset/track.bin");
  ASSERT_EQ(QmLoadSettings(), 0);
  EXPECT_FLOAT_EQ(loaded().fXOffset, 0.1f);
  EXPECT_EQ(GetVanishingPointStatus(), 0);

  QmSetGSettingsPathName("/appset/none.bin");
  EXPECT_EQ(QmLoadSettings(), -1);
  EXPECT_EQ(std::pair(QmGetLoadSettingResult(), loaded().m_nCarRight), std::pair(0, 1100));

  sim::WriteDeviceFile("/appset/none.bin", std::string(207, 'x'));
  EXPECT_EQ(QmLoadSettings(), -1);
  EXPECT_EQ(std::pair(QmGetLoadSettingResult(), loaded().m_nCarRight), std::pair(-1, 0));
}

using Polygon = std::vector<cv::Point2f>;

/// Compares with OpenCV on every pixel, for each starting corner and both turning orders.
template <typename Test>
void ExpectSameRegion(Polygon corners, Test contains) {
  for (size_t variant = 0; variant < 2 * corners.size(); ++variant) {
    std::rotate(corners.begin(), corners.begin() + 1, corners.end());
    if (variant == corners.size()) std::reverse(corners.begin(), corners.end());
    std::vector<_QM_FLOAT_POINT> c;
    for (const cv::Point2f& corner : corners) c.push_back({corner.x, corner.y});
    for (int i = 0; i < 25 * 25; ++i) {
      const cv::Point2f p(float(i % 25 - 2), float(i / 25 - 2));
      ASSERT_EQ(contains(c, _QM_FLOAT_POINT{p.x, p.y}),
                cv::pointPolygonTest(corners, p, false) >= 0)
          << p << ", variant " << variant;
    }
  }
}

TEST(Regions, AgreeWithOpenCv) {
  const auto quadrilateral = [](const auto& c, auto p) {
    return QmPointInRect(c[0], c[1], c[2], c[3], p);
  };
  ExpectSameRegion({{0, 0}, {20, 4}, {6, 18}},
                   [](const auto& c, auto p) { return PointInTriangle(c[0], c[1], c[2], p); });
  ExpectSameRegion({{0, 0}, {20, 2}, {18, 16}, {4, 20}}, quadrilateral);
  ExpectSameRegion({{0, 0}, {10, 6}, {20, 0}, {10, 20}}, quadrilateral);
  ExpectSameRegion({{4, 0}, {16, 0}, {20, 12}, {10, 20}, {0, 12}}, [](const auto& c, auto p) {
    return QmPointInPolygon(c[0], c[1], c[2], c[3], c[4], {-100, -100}, p);
  });
  EXPECT_TRUE(QmPointInRect({}, {}, {}, {}, {300, 200}));

  const float xs[] = {0, 10, 10, 5, 0}, ys[] = {0, 0, 10, 2, 10};
  EXPECT_TRUE(InOrOutPolygon(5, xs, ys, 9, 7));
  EXPECT_FALSE(InOrOutPolygon(5, xs, ys, 5, 7));
}

TEST(LaneCurve, HasTheRadiusOfItsOsculatingCircle) {
  EXPECT_NEAR(QmGetLaneRadius({3, 0, 0.001f}, 0), 500, 0.01);
  EXPECT_NEAR(QmGetLaneRadius({0, 0, 0.5f}, 1), std::sqrt(8), 1e-6);
}

}  // namespace
}  // namespace qm::forward::test
