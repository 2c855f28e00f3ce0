// The decision on the targets' figures: which calibration is within the tolerance, and which
// target is at fault when it is not.

#include "src/calibration/target_agreement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "sim/surround/calibration_site.h"
#include "sim/surround/cameras.h"

namespace {

using namespace qm::calibration;

// Targets whose sightings miss by the given shares of the tolerance: by the camera before each
// target, then by the one after it.
std::array<TargetVerdict, kTargetCount> Missing(const double (&shares)[kTargetCount][2]) {
  std::array<TargetVerdict, kTargetCount> verdicts;
  for (int t = 0; t < kTargetCount; ++t) {
    for (int i = 0; i < 2; ++i) {
      verdicts[t].sightings[i].clean_px = 0.2;
      verdicts[t].sightings[i].miss_px = shares[t][i] * kMissTolerance * 0.2;
    }
  }
  return verdicts;
}

TEST(WithinTolerance, HoldsEachTargetAndEachCameraToTheTolerance) {
  // A sighting missing `times` what clean corners give there, in shares of the tolerance for two.
  const auto times = [](double clean_times) { return clean_times / kMissTolerance; };
  const struct {
    const char* what;
    double shares[kTargetCount][2];
    bool within;
  } cases[] = {
      {"clean", {{0.3, 0.4}, {0.5, 0.2}, {0.3, 0.3}, {0.6, 0.4}}, true},
      {"each figure just within", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, true},
      // Camera 1 (after target 0, before target 1) misses both its targets, each target's other
      // camera sees it well.
      {"camera 1 bends", {{0.2, 1.5}, {1.3, 0.2}, {0.2, 0.2}, {0.3, 0.3}}, false},
      // No camera misses both its targets, but both cameras miss target 2.
      {"target 2 missed by both", {{0.2, 0.2}, {0.2, 0.5}, {1.3, 1.2}, {0.5, 0.2}}, false},
      // One camera misses target 2 by several times what clean corners give, the other sees it
      // all but exactly: the clean sighting does not make up for the other beyond the bound for
      // one sighting.
      {"target 2 missed by one, within",
       {{0.2, 0.2}, {0.2, 0.3}, {times(4.9), 0.3}, {0.3, 0.2}},
       true},
      {"target 2 missed by one, beyond",
       {{0.2, 0.2}, {0.2, 0.3}, {times(5.1), 0.3}, {0.3, 0.2}},
       false},
      {"target 2 missed by one, the other exact",
       {{0.2, 0.2}, {0.2, 0.3}, {times(6), 0.01}, {0.3, 0.2}},
       false},
  };
  for (const auto& [what, shares, within] : cases) {
    EXPECT_EQ(WithinTolerance(Missing(shares)), within) << what;
  }
}

TEST(WithinTolerance, TwoPlacesApartOrFiguresThatAreNoNumbersAreBeyondIt) {
  const double clean[kTargetCount][2] = {{0.3, 0.4}, {0.5, 0.2}, {0.3, 0.3}, {0.6, 0.4}};
  std::array<TargetVerdict, kTargetCount> verdicts = Missing(clean);
  EXPECT_TRUE(WithinTolerance(verdicts));
  verdicts[2].apart_mm = 25.25;
  EXPECT_FALSE(WithinTolerance(verdicts));

  verdicts = Missing(clean);
  verdicts[1].sightings[0].clean_px = NAN;  // seen edge on
  EXPECT_FALSE(WithinTolerance(verdicts));
}

// The site's four cameras at their true poses, and every corner found where its camera sees it.
struct Seen {
  Seen() {
    const sim::surround::CalibrationSite site;
    const sim::surround::Cameras truth = sim::surround::MountCameras(site.vehicle);
    for (int c = 0; c < kCameraCount; ++c) {
      cameras[c] = truth[c];
      const cv::Matx33d to_world = cameras[c].rotation.t();
      const cv::Vec3d shift = cameras[c].translation();
      for (int i = 0; i < 9; ++i) {
        poses[c].world_to_camera.rotation[i] = cameras[c].rotation.val[i];
        poses[c].camera_to_world.rotation[i] = to_world.val[i];
        lenses[c].matrix[i] = cameras[c].matrix.val[i];
      }
      for (int i = 0; i < 3; ++i) {
        poses[c].world_to_camera.translation[i] = shift[i];
        poses[c].camera_to_world.translation[i] = cameras[c].position[i];
      }
      for (int i = 0; i < 4; ++i) lenses[c].k[i] = cameras[c].k[i];
      ground_mm[c] = site.GroundPoints(static_cast<sim::surround::Side>(c));
      for (int i = 0; i < kTargetPoints; ++i) {
        ground[c][i] = cv::Point2f(ground_mm[c][i] / 1000);
        image[c][i] = cv::Point2f(cameras[c].Project(ground_mm[c][i]));
      }
    }
  }

  // Camera `c` finds the corners of its target `which` (0 or 1) where the floor, moved by `move`,
  // would put them.
  template <typename Move>
  void FindMoved(int c, int which, Move move) {
    for (int i = 4 * which; i < 4 * which + 4; ++i) {
      image[c][i] = cv::Point2f(cameras[c].Project(move(ground_mm[c][i])));
    }
  }

  // Camera `c`, and its pose, lowered to `height_mm` looking as before; it finds its corners where
  // it sees them from there.
  void Lower(int c, double height_mm) {
    cameras[c].position[2] = height_mm;
    const cv::Vec3d shift = cameras[c].translation();
    for (int i = 0; i < 3; ++i) {
      poses[c].camera_to_world.translation[i] = cameras[c].position[i];
      poses[c].world_to_camera.translation[i] = shift[i];
    }
    for (int i = 0; i < kTargetPoints; ++i) {
      image[c][i] = cv::Point2f(cameras[c].Project(ground_mm[c][i]));
    }
  }

  [[nodiscard]] std::array<TargetVerdict, kTargetCount> Judge() const {
    return JudgeTargets(image, ground, poses, lenses);
  }

  [[nodiscard]] int Fault() const { return TargetAtFault(Judge(), image, ground, poses, lenses); }

  sim::surround::Cameras cameras;
  std::array<std::array<cv::Point2d, kTargetPoints>, kCameraCount> ground_mm;
  TargetPoints image, ground;
  PerCamera<qm::camera::Camera_Model_Ext_Struct> poses;
  PerCamera<qm::camera::FisheyeLens> lenses;
};

TEST(JudgeTargets, PlacesTheTargetsWhereTheirCamerasSeeThem) {
  const Seen exact;
  for (const TargetVerdict& verdict : exact.Judge()) {
    EXPECT_LT(verdict.apart_mm, 0.5);
    EXPECT_LT(verdict.apart_deg, 0.01);
    for (const TargetSighting& sighting : verdict.sightings) {
      EXPECT_LT(sighting.miss_px, 0.01);
      EXPECT_GT(sighting.clean_px, kCleanCornerPx);
    }
  }
  EXPECT_EQ(exact.Fault(), -1);

  // The front camera sees the front-left target (its first, target 0) 40 mm further right. Only
  // the front camera disagrees, and its pose solved from either of its targets alone fits that
  // one: the misses do not tell target 0 from target 1, so neither other target is named.
  Seen shifted;
  shifted.FindMoved(1, 0, [](cv::Point2d at) { return at + cv::Point2d(40, 0); });
  EXPECT_NEAR(shifted.Judge()[0].apart_mm, 40, 1);
  EXPECT_TRUE(shifted.Fault() == 0 || shifted.Fault() == kNoneNamed) << shifted.Fault();

  // The right camera sees the front-right target (its first, target 1) turned by 2 degrees
  // about its centre.
  Seen turned;
  const std::array<cv::Point2d, kTargetPoints>& right = turned.ground_mm[2];
  const cv::Point2d centre = (right[0] + right[1] + right[2] + right[3]) / 4;
  const double turn = 2 * CV_PI / 180;
  turned.FindMoved(2, 0, [&](cv::Point2d at) {
    const cv::Point2d from = at - centre;
    return centre + cv::Point2d(from.x * std::cos(turn) - from.y * std::sin(turn),
                                from.x * std::sin(turn) + from.y * std::cos(turn));
  });
  EXPECT_NEAR(turned.Judge()[1].apart_deg, 2, 0.05);
  EXPECT_LT(turned.Judge()[1].apart_mm, 1);
  EXPECT_EQ(turned.Fault(), 1);
}

// How near to any of its corners camera `c` sees the far edges of the outer cells of its target
// `which`: each edge traced through the camera point by point, over the outer cell's span and
// beyond.
double NearestFarEdgePx(const Seen& seen, int c, int which) {
  const std::array<cv::Point2d, kTargetPoints>& ground = seen.ground_mm[c];
  const cv::Point2d* corners = &ground[4 * which];
  const cv::Point2d middle = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
  const double outer_mm = cv::norm(corners[1] - corners[0]) * 450 / 800;
  double nearest = HUGE_VAL;
  for (int i = 0; i < 4; ++i) {
    const cv::Point2d out = corners[i] - middle;
    const cv::Point2d x(out.x < 0 ? -1 : 1, 0), y(0, out.y < 0 ? -1 : 1);
    const cv::Point2d at = seen.cameras[c].Project(corners[i]);
    for (const auto& [off, span] : {std::pair(x, y), std::pair(y, x)}) {
      for (int k = -200; k <= 400; ++k) {
        const cv::Point2d edge = corners[i] + off * outer_mm + span * (outer_mm * k / 200);
        nearest = std::min(nearest, cv::norm(seen.cameras[c].Project(edge) - at));
      }
    }
  }
  return nearest;
}

// The span of the outer cells, from which the clean figure follows, is what the frame shows, from
// high and from low cameras.
TEST(JudgeTargets, MeasuresTheOuterCellsAsTheFrameShowsThem) {
  for (const double height_mm : {800, 1100, 2500}) {
    Seen seen;
    for (int c = 0; c < kCameraCount; ++c) seen.Lower(c, height_mm);
    const std::array<TargetVerdict, kTargetCount> verdicts = seen.Judge();
    for (int t = 0; t < kTargetCount; ++t) {
      const double before = NearestFarEdgePx(seen, t, 1);
      const double after = NearestFarEdgePx(seen, (t + 1) % kCameraCount, 0);
      EXPECT_NEAR(verdicts[t].sightings[0].cell_px, before, 0.02 * before) << height_mm << " " << t;
      EXPECT_NEAR(verdicts[t].sightings[1].cell_px, after, 0.02 * after) << height_mm << " " << t;
    }
  }
}

TEST(JudgeTargets, ATargetSeenNearlyEdgeOnIsBeyondTheTolerance) {
  // The front camera's pose put 4 mm above the floor, looking as before: its cells there span a
  // pixel or less from front to back, where a corner cannot be told from the edges around it.
  Seen low;
  cv::Vec3d position = low.cameras[1].position;
  position[2] = 4;
  const cv::Vec3d shift = -(low.cameras[1].rotation * position);
  for (int i = 0; i < 3; ++i) {
    low.poses[1].camera_to_world.translation[i] = position[i];
    low.poses[1].world_to_camera.translation[i] = shift[i];
  }
  const std::array<TargetVerdict, kTargetCount> verdicts = low.Judge();
  EXPECT_TRUE(std::isnan(verdicts[0].sightings[1].clean_px));
  EXPECT_TRUE(std::isnan(verdicts[1].sightings[0].clean_px));
  EXPECT_GT(verdicts[0].badness, 1);
  EXPECT_NE(low.Fault(), -1);
}

// The front camera lowered until its far cells span only a few pixels: below the fewest a target
// has no clean figure; just above it, corners found two pixels off are still beyond the
// tolerance, so that a thin cell cannot make any miss look clean.
TEST(JudgeTargets, ThinCellsRefuseOrKeepTheirMissTest) {
  bool thin_seen = false, measured_seen = false;
  for (double height_mm = 20; height_mm < 400 && !measured_seen; height_mm += 10) {
    Seen low;
    low.Lower(1, height_mm);
    const TargetVerdict exact = low.Judge()[0];
    if (exact.sightings[1].cell_px < kFewestCellPx) {
      thin_seen = true;
      EXPECT_TRUE(std::isnan(exact.sightings[1].clean_px)) << height_mm;
      EXPECT_GT(exact.badness, 1) << height_mm;
      continue;
    }
    measured_seen = true;
    for (int i = 0; i < 4; ++i) low.image[1][i].x += 2;
    const TargetVerdict off = low.Judge()[0];
    EXPECT_NEAR(off.sightings[1].miss_px, 2, 0.01) << height_mm;
    EXPECT_GT(off.badness, 1) << height_mm;
  }
  EXPECT_TRUE(thin_seen);
  EXPECT_TRUE(measured_seen);
}

TEST(JudgeTargets, ACornerFoundAboveTheHorizonIsBeyondTheTolerance) {
  // The top of the front camera's frame looks above the horizon: that corner meets no floor,
  // however well the other camera sees its target.
  Seen sky;
  sky.image[1][0] = {640, 1};
  const std::array<TargetVerdict, kTargetCount> verdicts = sky.Judge();
  EXPECT_TRUE(std::isnan(verdicts[0].apart_mm));
  EXPECT_GT(verdicts[0].badness, 1);
  EXPECT_EQ(sky.Fault(), 0);
}

}  // namespace
