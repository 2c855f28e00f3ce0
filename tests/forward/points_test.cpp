/*
 * Tests how point tracks are pruned, extended and drawn, and how scale growth and time to
 * collision are derived from points. Tests on the Points fixture write tracks straight into the
 * data bus and then call the stages on it directly, so the input of each stage is known exactly.
 * The point flow and front vehicle tests run a simulated drive instead and read its groups or main
 * target. The rest pass plain arrays to the affine fit, the flow buffer packing and the time
 * series filters.
 */
#include <cstring>

#include "src/forward/points/affine_fit.h"
#include "src/forward/points/box_scale.h"
#include "src/forward/points/flow_buffers.h"
#include "src/forward/points/track_drawing.h"
#include "src/forward/points/track_pool.h"
#include "tests/forward/core_fixture.h"

namespace qm::forward::test {
namespace {

class Points : public Core {
 protected:
  /// A track that has followed `path`.
  _AD_TRACK& AddTrack(const std::vector<_QM_FLOAT_POINT>& path, _AD_GROUP* group = nullptr) {
    // Clearing the slot matters when a test sets nTrackNum back to 0 and fills the same slots
    // again.
    _AD_TRACK& track = bus.pInnerData->pTracks[bus.pInnerPara->nTrackNum++] = {};
    // The tests name tracks by these ids, which run 1, 2, 3 in the order of the AddTrack calls.
    track.nId = adGenID(*bus.pInnerPara);
    for (const _QM_FLOAT_POINT& p : path) track.pPoints[track.nPointNum++] = {0, 1, p.x, p.y};
    if (group != nullptr) AppendMember(bus, *group, track);
    return track;
  }

  /// The group's members, reached through their slots.
  std::vector<int> MemberIds(const _AD_GROUP& group) {
    std::vector<int> ids;
    for (const _AD_TRACK* track : MemberTracks(bus, group, 1)) ids.push_back(track->nId);
    // Sorted, so that expectations do not depend on the order of the group's slots.
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST(AffineFit, FindsTheMapAmongOutliers) {
  _QM_FLOAT_POINT src[10], dst[10];
  for (int i = 0; i < 10; ++i) {
    // The remainder scatters y between 200 and 240 so that the points do not lie on one line.
    // Point 1 is (307, 213) and maps to (339.7, 231.3).
    src[i] = {float(300 + 7 * i), float(200 + i * i * 13 % 41)};
    dst[i] = {1.1f * src[i].x + 2, 1.1f * src[i].y - 3};
  }
  dst[2].x += 30;
  dst[5].y -= 20;
  dst[9].x -= 15;
  AffineMap map;
  std::vector<int> inliers(10);
  // The call needs room for all ten indices; its return value then cuts the vector to those it
  // kept.
  inliers.resize(EstimateRigidTransform(src, dst, 10, 5, map, inliers.data()));
  EXPECT_EQ(inliers, (std::vector{0, 1, 3, 4, 6, 7, 8}));
  const AffineMap expected = {1.1, 0, 2, 0, 1.1, -3};
  // The shifts get the wider tolerance because they absorb scale errors: 2e-4 at x = 300 already
  // moves a point by 0.06.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(map[i], expected[i], i % 3 == 2 ? 0.05 : 2e-4) << i;

  // Points on one line do not determine an affine map, so even a perfect match must give no
  // inliers.
  const _QM_FLOAT_POINT line[] = {{0, 0}, {10, 10}, {30, 30}};
  EXPECT_EQ(EstimateRigidTransform(line, line, 3, 3, map, inliers.data()), 0);
}

// The box spans x 280 to 360 and y 160 to 240. Tracks 1 to 3 crowd together and the one with the
// smallest fError, track 2, stays; track 4 ends at x = 400, outside. Of the tracks without a group
// only track 7 qualifies to join.
TEST_F(Points, UpkeepLeavesAGroupOnlyItsUsefulTracks) {
  _AD_GROUP& group = AddGroup(kCar, {280, 160, 80, 80});
  AddTrack({{320, 200}, {320, 200}}, &group).fError = 0.3f;
  AddTrack({{321, 200}, {321, 200}}, &group).fError = 0.1f;  // The best of a crowd.
  AddTrack({{320, 201}, {320, 201}}, &group).fError = 0.2f;
  AddTrack({{340, 200}, {400, 200}}, &group);  // Has left the object.
  AddTrack({{322, 200}});                      // New, but too close to a member.
  AddTrack({{282, 162}});                      // New, on the background in the corner.
  AddTrack({{300, 210}});                      // New.
  QmDeleteTrackByGroupInfo(CurrentFrame(), bus);
  EXPECT_EQ(MemberIds(group), (std::vector{2, 7}));
  // The rejected tracks must leave the pool too, not just the group.
  EXPECT_EQ(bus.Tracks().size(), 2);

  // Without any group the two remaining tracks belong to nothing, and the pool must end up empty.
  bus.pInnerPara->nGroupNum = 0;
  QmDeleteGroupInTrack(bus);
  EXPECT_EQ(bus.Tracks().size(), 0);
}

TEST_F(Points, ATrackThatOutrunsItsGroupIsDeleted) {
  _AD_GROUP& group = AddGroup(kCar);
  // Track 4 moves 4 pixels while the other nine move 1.
  for (int i = 0; i < 10; ++i) AddTrack({{300, 200}, {i == 3 ? 304.0f : 301.0f, 200}}, &group);
  QmDeleteMatchOptFlowByGroupInfo(bus);
  QmRemoveTrackAndAdjudstGroupIndex(bus);
  EXPECT_EQ(MemberIds(group), (std::vector{1, 2, 3, 5, 6, 7, 8, 9, 10}));
}

// Plays the part of a flow engine: the points are fixed on the car's rear face.
TEST(PointFlow, GivesGrowthSpeedAndTimeToCollisionWithoutTheDistance) {
  Drive drive(SceneOf(36, {User(sim::Kind::kCar, 50)}));
  drive.Run(10);
  __AD_DATA_BUS& bus = gQmDataBus;
  const auto project = [&drive](int point) {
    // The points must be in place before the step that uses them, so they are projected one step
    // ahead of the drive.
    const double t_s = drive.time_s + kStepS;
    const double ahead_m = drive.scene.GapM(drive.scene.road_users[0], t_s) + 1.695;
    const sim::Point pixel =
        sim::ForwardView(drive.scene, t_s)
            .Project(0.3 * (point % 4) - 0.45, ahead_m, 0.5 + 0.3 * (point / 4));
    // Tracks live in an image of half the simulated resolution.
    return _QM_FLOAT_POINT{float(pixel.x / 2), float(pixel.y / 2)};
  };
  bus.pInnerPara->nPointNum = 12;
  for (int i = 0; i < 12; ++i) bus.pInnerData->pPoints[i] = project(i);
  QmAddFeaturePoint2OptFlowArray(bus);
  QmGenNewTracks(bus, 0);
  drive.Step();
  // Each round appends the coming frame's point to every track and only then steps. The ids 1 to
  // 12 lead back to the points 0 to 11.
  while (drive.GapM() > 12) {
    for (_AD_TRACK& track : bus.Tracks()) {
      const _QM_FLOAT_POINT p = project(track.nId - 1);
      track.pPoints[track.nPointNum++] = {0, 1, p.x, p.y};
    }
    drive.Step();
  }

  const _AD_GROUP& car = bus.Groups()[0];
  const double from_camera_m = drive.GapM() + 1.695;
  EXPECT_EQ(car.nTrackNum, 12);
  ASSERT_TRUE(car.bScaleValid);
  // Closing at 10 m/s covers 1.2 m in a step of 0.12 s, and image size goes with the inverse of
  // the distance from the camera. At 13.695 m the growth is 14.895 / 13.695 = 1.088.
  EXPECT_NEAR(car.fRangeRateW, (from_camera_m + 1.2) / from_camera_m, 1e-3);
  ASSERT_TRUE(car.bScaleTtcValid);
  // Growth in the image knows only the camera, so this time runs to the camera and not to the
  // front of the car.
  EXPECT_NEAR(car.fScaleTtc, from_camera_m / 10, 0.1);
  EXPECT_NEAR(car.fDistance, drive.GapM(), 0.6);
  EXPECT_NEAR(car.fRelSpeed, -10, 1);
}

TEST_F(Points, AFlowPassExtendsFoundTracksAndKeepsTheirHistoryBounded) {
  _AD_TRACK& found = AddTrack(std::vector<_QM_FLOAT_POINT>(119, {100, 50}));
  _AD_TRACK& lost = AddTrack({{200, 50}});
  bus.pInnerData->pFlowFound[0] = true;
  // This entry is read as the new x of the track in slot 0: 103 - 100 gives the step of 3 expected
  // below. Slot 1 has no found flag, so its track must die.
  adGetOpticalFlowPtInfo().g_arrCurFlowCornersX[kMaxTracks] = 103;
  QmGetOpticalFlow(bus, 0);
  // One more point would make 120; the pass cuts the history to 110 and keeps the newest point.
  EXPECT_EQ(found.nPointNum, 110);
  EXPECT_EQ(found.Step().x, 3);
  EXPECT_FALSE(lost.IsLive());
}

TEST(FlowPyramid, IsRepackedWithItsSignsAndWithinItsBounds) {
  constexpr size_t kStart = 345108, kTrailer = 460804;
  // Four levels, each half the last once 20 is taken off both dimensions. Packing shrinks an entry
  // from 8 bytes to 4.
  constexpr size_t kEntries = 660 * 380 + 340 * 200 + 180 * 110 + 100 * 65;
  std::vector<uint8_t> source(kStart + 8 * kEntries + kTrailer, 7);
  const size_t last_entry = kStart + 8 * (kEntries - 1);
  // As signed bytes these are -128 and 127. Packing multiplies by 32, giving -4096 and 4064;
  // reading them unsigned would lose the first one's sign.
  source[last_entry] = 0x80;
  source[last_entry + 1] = 0x7F;
  source.back() = 9;
  // The extra byte at the end keeps its 0xAA unless the packing writes past its bounds.
  std::vector<uint8_t> packed(kStart + 4 * kEntries + kTrailer + 1, 0xAA);
  adSetOpticalFlowBuffersCompress(source.data(), packed.data());

  int16_t gradient[2];
  std::memcpy(gradient, &packed[kStart + 4 * (kEntries - 1)], sizeof(gradient));
  EXPECT_EQ(gradient[0], -4096);
  EXPECT_EQ(gradient[1], 4064);
  EXPECT_EQ(packed[kStart - 1], 0xAA);
  EXPECT_EQ(packed.end()[-2], 9);
  EXPECT_EQ(packed.back(), 0xAA);
}

TEST_F(Points, ADrawnTrackShowsItsEndsAndWhereItWasNotSeen) {
  const cv::Vec3b white(255, 255, 255), olive(0, 125, 125), green(0, 255, 0), red(0, 0, 255);
  cv::Mat_<cv::Vec3b> image(50, 100, cv::Vec3b());
  QmdrawTrack123(AddTrack({}), image, white);
  EXPECT_EQ(cv::norm(image), 0);

  _AD_TRACK& track = AddTrack({{10, 20}, {30, 20}, {50, 20}, {70, 20}});
  // Colours are in BGR order and pixels are addressed as row, column. The segment from x = 30 to
  // the unseen point at 50 turns olive, while the marks at the ends reach a few pixels below the
  // line.
  track.pPoints[2].nValid = 0;
  QmdrawTrack123(track, image, white);
  EXPECT_EQ(image(20, 20), white);
  EXPECT_EQ(image(20, 40), olive);
  EXPECT_EQ(image(22, 10), green);
  EXPECT_EQ(image(23, 70), red);
}

// Points that spread by 4 % over four frames give 0.44 s / 0.04 = 11 s at the tuned step of
// 0.12 s; the same spread over frames twice as far apart in time takes twice as long (22 s, beyond
// the 15 s believed), and over frames half as far apart half as long.
TEST_F(Points, AScaleTimeToCollisionCountsTheTimeItsFramesSpan) {
  const struct {
    int64_t step_ms;
    float expected_s;  // The sample the frame gives; none beyond 15 s.
  } kCases[] = {{120, 11}, {240, kNoTtcS}, {60, 5.5f}};
  for (const auto& c : kCases) {
    bus.pInnerPara->nTrackNum = bus.pInnerPara->nGroupNum = 0;
    _AD_GROUP& car = AddGroup(kCar, {250, 240, 140, 100});
    car.bMainTarget = 1;
    for (int i = 0; i < 12; ++i) {
      _AD_TRACK& track = AddTrack({}, &car);
      const float dx = static_cast<float>(i % 4) * 30 - 45,
                  dy = static_cast<float>(i / 4) * 20 - 20;
      for (int frame = 0; frame < 6; ++frame) {
        // Frames 0 and 1 are alike, then the spread grows by 1 % a frame to 1.04 at frame 5. A
        // point 45 pixels right of the box centre ends 46.8 pixels from it.
        const float scale = frame < 1 ? 1 : 1 + 0.01f * static_cast<float>(frame - 1);
        track.pPoints[track.nPointNum++] = {1000 + frame * c.step_ms, 1, 320 + dx * scale,
                                            290 + dy * scale};
      }
    }
    QmGetBoxScale(CurrentFrame(), bus);
    ASSERT_GT(car.nTtcSampleNum, 0);
    EXPECT_NEAR(car.fTtcSample[car.nTtcSampleNum - 1], c.expected_s, 0.05) << c.step_ms;
  }
}

TEST(ScaleTtc, BridgesDropoutsAndRejectsPlunges) {
  const struct {
    std::vector<float> samples;
    float expected_s;
    bool valid;
  } kCases[] = {
      {{4, 4}, 20, false},
      {{6, 20, 4}, 20, false},
      {{9, 20, 7}, 12, true},
      {{9, 9, 9, 9, 9, 9, 9, 9, 20, 7}, 8, true},
  };
  for (const auto& c : kCases) {
    // Starts as true, so a false result must come from the filter.
    bool valid = true;
    EXPECT_NEAR(QmFilterTTCData(c.samples.data(), int(c.samples.size()), valid), c.expected_s,
                0.01);
    EXPECT_EQ(valid, c.valid);
  }
  float falling[12];
  // Falls from 9 to 3.5. A fit returns the newest value, 3.5, where a plain mean would lag at
  // 6.25.
  for (int i = 0; i < 12; ++i) falling[i] = 9 - 0.5f * float(i);
  EXPECT_NEAR(QmFilterTTCScaleData(falling, 12), 3.5, 1e-3);
}

// Samples on a line, disturbed by the cubic that is orthogonal to every parabola over equally
// spaced ages: the fit recovers the line's value at age 0 exactly, whatever the series' length,
// while the newest sample itself lies off it.
TEST(ScaleTtc, FitsSeriesOfAnyLength) {
  for (const int count : {10, 60, 120, 121, 130, 400, 2000}) {
    const double half = (count - 1) / 2.0;
    const double cubic_scale = half * half * half;
    std::vector<float> samples(static_cast<size_t>(count));
    for (int age = 0; age < count; ++age) {
      const double t = age - half;
      const double orthogonal_cubic = t * t * t - t * (3.0 * count * count - 7) / 20;
      // The newest sample, age 0, goes last. Dividing by the cube of the half length keeps the
      // disturbance there between about 0.14 and 0.2 for every count.
      samples[static_cast<size_t>(count - 1 - age)] =
          static_cast<float>(4 + 0.01 * age + 0.5 * orthogonal_cubic / cubic_scale);
    }
    ASSERT_GT(std::fabs(samples.back() - 4), 0.1) << count;
    EXPECT_NEAR(QmFilterTTCScaleData(samples.data(), count), 4, 2e-3) << count;
  }
}

TEST(FrontVehicle, IsNoticedMovingOffAfterAWait) {
  Drive drive(SceneOf(0, {User(sim::Kind::kCar, 7, {{12, 0}, {14, 15}})}));
  // The time limit ends the loop if the start is never reported; the gap has then grown well
  // beyond the accepted 12 m and the check fails.
  do {
    drive.Step();
  } while (drive.time_s < 16 && !(drive.MainTarget() && drive.MainTarget()->nFrontStart));
  EXPECT_NEAR(drive.GapM(), 10.5, 1.5);
}

}  // namespace
}  // namespace qm::forward::test
