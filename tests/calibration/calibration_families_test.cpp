// The surround calibration driven as installers drive it, at the mountings and floors between and
// beyond the ones the generated sweep lays out: heights and tilts between its steps, cameras in
// the middle of their side or far off it, each camera at a mounting of its own, two faults at
// once, a fault on a dim or shadowed floor, targets laid off along, across and aslant the cameras'
// lines, turns close to the tolerance, and objects over targets. Each row holds what the host
// guide promises there.
//
// Each case prints one line: the floor, the result, the named targets and the poses' error.

#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <cstring>
#include <opencv2/calib3d.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "adas/layer.h"
#include "platform/files.h"
#include "sim/surround/calibration_site.h"
#include "src/camera/calibration_block.h"
#include "tests/calibration/calibration_run.h"
#include "tests/support/sweep.h"

namespace {

using namespace sim::surround;

using test::kCameraTextPath;
constexpr const char* kBlockPath = test::kSurroundBlockPath;
constexpr const char* kCornerNames[] = {"FL", "FR", "RL", "RR"};
struct Mounting {
  double height_mm, tilt_deg, offset_mm;  // offset: along the camera's side of the vehicle
};

// A target laid off its place by `shift_mm` and turned by `turn_deg` about its centre.
struct Moved {
  Corner corner;
  cv::Point2d shift_mm;
  double turn_deg = 0;
};

struct Floors {
  std::vector<Moved> moved;
  bool dim = false;
  std::optional<Corner> shadowed;
  /// An object over one corner of a target's centre cell, reaching into the light gap around it:
  /// which target, which corner of the cell (0 to 3), and its luma.
  std::optional<std::tuple<Corner, int, uint8_t>> hidden;
};

// What the host guide promises: taken with good poses; refused naming none or a faulty target;
// or, between the two, either (taken with good poses).
// kRefused: refused, naming the target at fault where there is one. kRefusedPerhapsUnnamed: the
// same, or naming none, where one camera that sees the moved target follows it within what clean
// corners miss and the other misses both its targets alike, so that the rest agrees about as well
// without either of that camera's targets (see the sweep's
// `ATargetLaidOffAlongItsCamerasLineIsNeverTakenForItsNeighbour`).
enum Expect { kTaken, kRefused, kRefusedPerhapsUnnamed, kEither };

struct Row {
  std::string what;
  std::array<Mounting, 4> each;  // by `Side`
  Floors floor;
  Expect expect;
};

std::array<Mounting, 4> All(Mounting m) { return {m, m, m, m}; }

using Outcome = test::CalibrationOutcome;

class CalibrationFamilies : public testing::Test {
 protected:
  CalibrationFamilies() {
    _ObjectEventDetectConfig config{};
    std::strcpy(config.szPathName[QM_PATH_SURROUND_BLOCK], kBlockPath);
    std::strcpy(config.szPathName[QM_PATH_CAMERA_INTRINSICS], kCameraTextPath);
    WriteCameraTextFile(kCameraTextPath, MountCameras());
    WriteCalibrationBlock(kBlockPath, site_.vehicle, MountCameras());
    EXPECT_EQ(QmObjectEventDetectInit(&config, 1 << DATA_CHANNEL_SURROUND), 0);
  }

  Cameras Mount(const std::array<Mounting, 4>& each) const {
    Cameras cameras;
    for (const Side side : kHostOrder) {
      Vehicle own = site_.vehicle;
      own.camera_height = each[side].height_mm;
      own.camera_pitch_deg = each[side].tilt_deg;
      const cv::Vec3d along =
          side == kLeft || side == kRight ? cv::Vec3d(0, 1, 0) : cv::Vec3d(1, 0, 0);
      cameras[side] = MountCameras(own)[side].Moved({0, 0, 0}, along * each[side].offset_mm);
    }
    return cameras;
  }

  Floor MakeFloor(const Floors& wanted) const {
    CalibrationSite others = site_;
    for (const Moved& one : wanted.moved) others.targets[one.corner] = false;
    Floor floor = others.MakeFloor();
    for (const Moved& one : wanted.moved) {
      CalibrationSite alone = site_;
      alone.targets = 0;
      alone.targets[one.corner] = true;
      alone.boards = 0;
      const cv::Rect2d cell = site_.TargetCell(one.corner);
      for (Mark mark : alone.MakeFloor().marks) {
        mark.area += one.shift_mm;
        mark.turn_deg = one.turn_deg;
        mark.pivot = (cell.tl() + cell.br()) / 2 + one.shift_mm;
        floor.marks.push_back(mark);
      }
    }
    if (wanted.hidden) {
      const auto [corner, which, luma] = *wanted.hidden;
      const cv::Rect2d cell = site_.TargetCell(corner);
      Mark object;
      object.area = {which % 2 == 0 ? cell.x - 150 : cell.x + cell.width / 2,
                     which / 2 == 0 ? cell.y - 150 : cell.y + cell.height / 2, cell.width / 2 + 150,
                     cell.height / 2 + 150};
      object.colour = Yuv{luma};
      floor.marks.push_back(object);
    }
    if (wanted.dim) {
      floor.background.y = 100;
      for (Mark& mark : floor.marks) mark.colour.y = 45;
    }
    if (wanted.shadowed) {
      // A pillar's shadow across the target: grey floor under the marks.
      const cv::Rect2d cell = site_.TargetCell(*wanted.shadowed);
      Mark grey;
      grey.area = {cell.x - 900, cell.y + cell.height / 4, cell.width + 1800, cell.height / 2};
      grey.colour = Yuv{110};
      floor.marks.insert(floor.marks.begin(), grey);
    }
    return floor;
  }

  Outcome Run(const Row& row) {
    const Cameras design = Mount(row.each);
    const Cameras truth = Misaligned(design);
    const Outcome outcome =
        test::RunAutomaticCalibration(site_, MakeFloor(row.floor), design, truth, row.floor.dim);
    const _QmCalibrationCorners& corners = outcome.corners;
    // How far the found corners lie from where the request's targets show, in pixels: the worst of
    // each camera, in host order. On a floor with no target moved, the search's own error.
    const _QmCalibrationCorners exact = site_.ImagePoints(truth);
    char corner_error[64];
    double worst[4] = {};
    for (int camera = 0; camera < 4; ++camera) {
      for (const _QM_FLOAT_POINT found : corners.tPoint[camera]) {
        double nearest = HUGE_VAL;
        for (const _QM_FLOAT_POINT real : exact.tPoint[camera]) {
          nearest =
              std::min(nearest, std::hypot(double{found.x} - real.x, double{found.y} - real.y));
        }
        worst[camera] = std::max(worst[camera], nearest);
      }
    }
    std::snprintf(corner_error, sizeof corner_error, "%.2f %.2f %.2f %.2f px", worst[0], worst[1],
                  worst[2], worst[3]);
    std::string named;
    for (int corner = 0; corner < 4; ++corner) {
      if (outcome.named[corner])
        named += std::string(named.empty() ? "" : "+") + kCornerNames[corner];
    }
    char poses[48] = "-";
    if (outcome.pose_error) {
      std::snprintf(poses, sizeof poses, "%.0f mm %.2f deg", outcome.pose_error->first,
                    outcome.pose_error->second);
    }
    std::printf("| %s | %s | %s | %s | %s |\n", row.what.c_str(),
                outcome.result == 0 ? "taken" : "refused", named.empty() ? "-" : named.c_str(),
                poses, corner_error);
    return outcome;
  }

  void Expect(const Row& row) {
    SCOPED_TRACE(row.what);
    const Outcome outcome = Run(row);
    std::bitset<4> faulty;
    for (const Moved& one : row.floor.moved) faulty.set(one.corner);
    if (row.floor.hidden) faulty.set(std::get<0>(*row.floor.hidden));
    if (row.expect == kRefused || row.expect == kRefusedPerhapsUnnamed) {
      EXPECT_NE(outcome.result, 0);
      EXPECT_TRUE((outcome.named & ~faulty).none()) << outcome.named;
      EXPECT_LE(outcome.named.count(), 1u);
      // One target at fault is named; of two, at most one is (neither alone explains the misses).
      // An object over a target is told from the frames, so that target is always named.
      const bool may_name_none = row.expect == kRefusedPerhapsUnnamed && !row.floor.hidden;
      if (outcome.found_all && faulty.count() == 1 && !may_name_none) {
        EXPECT_EQ(outcome.named, faulty);
      }
      if (row.floor.hidden) {
        EXPECT_EQ(outcome.named, faulty);
      }
      return;
    }
    ASSERT_TRUE(outcome.found_all);
    if (row.expect == kTaken) {
      EXPECT_EQ(outcome.result, 0);
    }
    if (outcome.result == 0) {
      EXPECT_TRUE(outcome.named.none());
      ASSERT_TRUE(outcome.pose_error);
      EXPECT_LT(outcome.pose_error->first, 70);
      EXPECT_LT(outcome.pose_error->second, 0.7);
    } else {
      EXPECT_TRUE((outcome.named & ~faulty).none()) << outcome.named;
    }
  }

  CalibrationSite site_;
};

Floors Moving(std::vector<Moved> moved) {
  Floors floors;
  floors.moved = std::move(moved);
  return floors;
}
Floors Laid(Corner corner, cv::Point2d mm) { return Moving({{corner, mm, 0}}); }
Floors Turned(Corner corner, double deg) { return Moving({{corner, {0, 0}, deg}}); }
Floors Dim(Floors floors) {
  floors.dim = true;
  return floors;
}
Floors Shadowed(Floors floors, Corner corner) {
  floors.shadowed = corner;
  return floors;
}
Floors Hidden(Corner corner, int which, uint8_t luma) {
  Floors floors;
  floors.hidden = std::make_tuple(corner, which, luma);
  return floors;
}

TEST_F(CalibrationFamilies, CleanFloorsBetweenTheSweepsMountings) {
  const Row rows[] = {
      {"clean 0.95 m 37 deg +150", All({950, 37, 150}), Floors{}, kTaken},
      {"clean 1.3 m 52 deg -450", All({1300, 52, -450}), {}, kTaken},
      {"clean 1.75 m 33 deg +450", All({1750, 33, 450}), {}, kTaken},
      {"clean 2.25 m 57 deg -150", All({2250, 57, -150}), {}, kTaken},
      {"clean 0.8 m 30 deg 0", All({800, 30, 0}), {}, kTaken},
      {"clean 2.5 m 60 deg 0", All({2500, 60, 0}), {}, kTaken},
      {"clean 2.5 m 30 deg 0", All({2500, 30, 0}), {}, kTaken},
      {"clean 1.6 m 42 deg +200", All({1600, 42, 200}), {}, kTaken},
      {"clean each own",
       {{{1300, 50, 0}, {1000, 35, 200}, {2200, 55, -400}, {1700, 42, 150}}},
       {},
       kTaken},
      {"dim 1.3 m 40 deg -150", All({1300, 40, -150}), Dim({}), kTaken},
      {"dim 2.25 m 52 deg +450", All({2250, 52, 450}), Dim({}), kTaken},
  };
  for (const Row& row :
       test::SweepSample(std::vector<Row>(std::begin(rows), std::end(rows)), 2, 21)) {
    Expect(row);
  }
}

TEST_F(CalibrationFamilies, TargetsLaidOffAlongAcrossAndAslant) {
  const Row rows[] = {
      {"FL 20 along front 1.3 m 40", All({1300, 40, -150}), Laid(kFrontLeft, {20, 0}), kTaken},
      {"FR 20 across front 1.3 m 40", All({1300, 40, -150}), Laid(kFrontRight, {0, -20}), kTaken},
      {"RL 14,14 aslant 2.25 m 52", All({2250, 52, 450}), Laid(kRearLeft, {14, 14}), kTaken},
      {"RR -14,-14 aslant 0.95 m 37", All({950, 37, 150}), Laid(kRearRight, {-14, -14}), kTaken},
      {"FL 36,36 aslant 1.75 m 33", All({1750, 33, 450}), Laid(kFrontLeft, {36, 36}), kRefused},
      // The right camera follows the target to 0.67 of a clean miss; the rear camera misses both
      // its targets alike (4.6 and 3.8 times a clean miss), and the rest agrees about as well
      // without either (0.20 and 0.27 of the tolerance).
      {"RR -36,36 aslant 0.95 m 37", All({950, 37, 150}), Laid(kRearRight, {-36, 36}),
       kRefusedPerhapsUnnamed},
      {"RL 60 along rear 1.6 m 42", All({1600, 42, 200}), Laid(kRearLeft, {60, 0}), kRefused},
      {"FR 60 across front 2.25 m 57", All({2250, 57, -150}), Laid(kFrontRight, {0, 60}), kRefused},
      {"FL 40 along left 1.3 m 52", All({1300, 52, -450}), Laid(kFrontLeft, {0, 40}), kEither},
      {"RR 80 along right 2.5 m 60", All({2500, 60, 0}), Laid(kRearRight, {0, -80}), kRefused},
      {"FR 50 each own",
       {{{1300, 50, 0}, {1000, 35, 200}, {2200, 55, -400}, {1700, 42, 150}}},
       Laid(kFrontRight, {50, 0}),
       kRefused},
  };
  for (const Row& row :
       test::SweepSample(std::vector<Row>(std::begin(rows), std::end(rows)), 2, 22)) {
    Expect(row);
  }
}

TEST_F(CalibrationFamilies, TurnsNearTheTolerance) {
  const Row rows[] = {
      {"FL +0.4 1.3 m 40", All({1300, 40, -150}), Turned(kFrontLeft, 0.4), kTaken},
      {"RR -0.5 0.95 m 37", All({950, 37, 150}), Turned(kRearRight, -0.5), kTaken},
      {"FR +0.5 2.5 m 30", All({2500, 30, 0}), Turned(kFrontRight, 0.5), kTaken},
      {"RL -0.7 1.75 m 33", All({1750, 33, 450}), Turned(kRearLeft, -0.7), kEither},
      {"FL +0.85 2.25 m 57", All({2250, 57, -150}), Turned(kFrontLeft, 0.85), kEither},
      {"FR -1.0 1.6 m 42", All({1600, 42, 200}), Turned(kFrontRight, -1.0), kRefused},
      {"RR +1.1 0.8 m 30", All({800, 30, 0}), Turned(kRearRight, 1.1), kRefused},
      {"RL +1.0 2.5 m 60", All({2500, 60, 0}), Turned(kRearLeft, 1.0), kRefused},
  };
  for (const Row& row :
       test::SweepSample(std::vector<Row>(std::begin(rows), std::end(rows)), 2, 23)) {
    Expect(row);
  }
}

TEST_F(CalibrationFamilies, FaultsOnDimOrShadowedFloorsTwoAtOnceAndHiddenTargets) {
  const Floors two_kinds = Moving({{kFrontLeft, {50, 0}, 0}, {kRearRight, {0, 0}, 1.5}});
  const Floors both_small = Moving({{kFrontRight, {15, 0}, 0}, {kRearLeft, {0, 0}, -0.4}});
  const Row rows[] = {
      {"dim FL 50 1.3 m 40", All({1300, 40, -150}), Dim(Laid(kFrontLeft, {0, 50})), kRefused},
      {"dim RR +1.0 2.25 m 52", All({2250, 52, 450}), Dim(Turned(kRearRight, 1.0)), kRefused},
      {"dim FR 15 1.75 m 33", All({1750, 33, 450}), Dim(Laid(kFrontRight, {15, 0})), kTaken},
      {"shadow RL, RL 50 1.6 m 42", All({1600, 42, 200}),
       Shadowed(Laid(kRearLeft, {-50, 0}), kRearLeft), kRefused},
      {"shadow FL, FL -0.5 2.5 m 30", All({2500, 30, 0}),
       Shadowed(Turned(kFrontLeft, -0.5), kFrontLeft), kTaken},
      // As above: the right camera follows the target to 0.67 of a clean miss, the rear camera
      // misses both its targets (4.6 and 4.3 times), the rest agrees without either alike (0.27
      // and 0.39).
      {"shadow FR, RR 60 0.95 m 37", All({950, 37, 150}),
       Shadowed(Laid(kRearRight, {0, 60}), kFrontRight), kRefusedPerhapsUnnamed},
      {"FL 50 + RR 1.5 deg 1.3 m 52", All({1300, 52, -450}), two_kinds, kRefused},
      {"FL 50 + RR 1.5 deg 2.25 m 57", All({2250, 57, -150}), two_kinds, kRefused},
      {"FR 15 + RL -0.4 deg 1.6 m 42", All({1600, 42, 200}), both_small, kTaken},
      {"FL 50 + FR 50 across 2.5 m 60", All({2500, 60, 0}),
       Moving({{kFrontLeft, {0, 50}, 0}, {kFrontRight, {0, -50}, 0}}), kRefused},

      // An object over a corner of a target is refused by name.
      {"hidden FR dark 1.3 m 36", All({1295, 36, 212}), Hidden(kFrontRight, 2, 40), kRefused},
      {"hidden RR dark 1.8 m 59", All({1797, 59, -217}), Hidden(kRearRight, 2, 40), kRefused},
      {"hidden RL grey 1.5 m 40", All({1505, 40, 109}), Hidden(kRearLeft, 1, 150), kRefused},
      {"hidden FL grey each own",
       {{{1300, 50, 0}, {1000, 35, 200}, {2200, 55, -400}, {1700, 42, 150}}},
       Hidden(kFrontLeft, 3, 150),
       kRefused},
  };
  for (const Row& row :
       test::SweepSample(std::vector<Row>(std::begin(rows), std::end(rows)), 2, 24)) {
    Expect(row);
  }
}

// From cameras about 1.3 m high and a little off the middle of their side, a side camera sees the
// outer cells of either of its targets as narrow as 6 or 7 pixels: a corner refined there in the
// window that wider cells allow is drawn towards the cells' far edges.
TEST_F(CalibrationFamilies, FloorsBetweenTheSweepsHeightsAreTaken) {
  std::vector<Row> rows = {
      {"clean 1.256 m 35 deg -247", All({1256, 35, -247}), Floors{}, kTaken},
      {"FL 14 1.289 m 34 deg -288", All({1289, 34, -288}), Laid(kFrontLeft, {-4, 13}), kTaken},
  };
  for (const int height : {1250, 1280, 1310}) {
    for (const int tilt : {34, 40, 46}) {
      for (const int offset : {-260, -110, 110, 260}) {
        char what[48];
        std::snprintf(what, sizeof what, "clean %.2f m %d deg %+d", height / 1000.0, tilt, offset);
        rows.push_back({what, All({double(height), double(tilt), double(offset)}), {}, kTaken});
      }
    }
  }
  for (const Row& row : test::SweepSample(rows, 2, 25)) Expect(row);
}

// From cameras under 0.9 m looking down by 45 to 50 degrees, the chessboard before each camera is
// seen from close by: its near row is half as long again as its far one, and its rows bend, so
// that its outline is no quadrilateral and its bounding rectangle's corners lie nearer to a middle
// row's ends than to the far row's.
TEST_F(CalibrationFamilies, LowCamerasLookingDownSteeplyFindTheirTargets) {
  std::vector<Row> rows = {{"dim 0.80 m 45 deg +300", All({800, 45, 300}), Dim({}), kTaken}};
  for (const int height : {800, 850, 890}) {
    for (const int tilt : {45, 47, 50}) {
      for (const int offset : {-300, -150, 0, 150, 300}) {
        char what[48];
        std::snprintf(what, sizeof what, "clean %.2f m %d deg %+d", height / 1000.0, tilt, offset);
        rows.push_back({what, All({double(height), double(tilt), double(offset)}), {}, kTaken});
      }
    }
  }
  for (const Row& row : test::SweepSample(rows, 2, 26)) Expect(row);
}

// From cameras under 1 m looking down by 55 to 60 degrees, the chessboard before each camera
// reaches from the middle of the frame into its upper two sevenths, where the targets lie beside
// it.
TEST_F(CalibrationFamilies, LowCamerasLookingDownMostSteeplyFindTheirBoard) {
  std::vector<Row> rows = {{"dim 0.80 m 60 deg -300", All({800, 60, -300}), Dim({}), kTaken},
                           {"dim 0.80 m 60 deg +300", All({800, 60, 300}), Dim({}), kTaken}};
  for (const int height : {800, 850, 900, 950}) {
    for (const int tilt : {55, 58, 60}) {
      for (const int offset : {-300, 300}) {
        char what[48];
        std::snprintf(what, sizeof what, "clean %.2f m %d deg %+d", height / 1000.0, tilt, offset);
        rows.push_back({what, All({double(height), double(tilt), double(offset)}), {}, kTaken});
      }
    }
  }
  for (const Row& row : test::SweepSample(rows, 2, 27)) Expect(row);
}

}  // namespace
