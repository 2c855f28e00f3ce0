// The surround calibration as a host drives it, on a rendered floor.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <type_traits>
#include <vector>

#include "adas/layer.h"
#include "platform/files.h"
#include "sim/surround/calibration_site.h"
#include "src/camera/calibration_block.h"
#include "tests/support/sweep.h"

namespace {

using namespace sim::surround;
using testing::ElementsAre;
using zq::platform::PoolFrame;

constexpr char kBlockPath[] = "/appset/block.bin";
constexpr char kCameraTextPath[] = "/appset/cameras.txt";
constexpr int kManual = 0, kAutomatic = 1;

class HostCalibration : public testing::Test {
 protected:
  HostCalibration() {
    WriteCameraTextFile(kCameraTextPath, MountCameras());
    WriteCalibrationBlock(kBlockPath, site_.vehicle, MountCameras());
    old_block_ = *zq::platform::ReadFile(kBlockPath);
    _ObjectEventDetectConfig config{};
    std::strcpy(config.szPathName[QM_PATH_SURROUND_BLOCK], kBlockPath);
    std::strcpy(config.szPathName[QM_PATH_CAMERA_INTRINSICS], kCameraTextPath);
    EXPECT_EQ(QmObjectEventDetectInit(&config, 1 << DATA_CHANNEL_SURROUND), 0);
    frames_.emplace(std::array<Yuv, 4>{});
  }

  void Photograph() { Photograph(site_.MakeFloor()); }
  void Photograph(const Floor& floor) { frames_.emplace(floor, cameras_); }

  void AddGrain(int levels) {
    for (const Side side : kHostOrder) {
      cv::Mat frame = frames_->image(side);
      AddNoise(frame, levels, side + 1);
    }
  }

  int Calibrate(int mode) {
    return ZqImageFusionCalibrationFunc(block_path_, frames_->get(), &request_, &corners_, mode,
                                        &max_deviation_, &rects_, &errors_, picture_.get());
  }

  void ExpectPoses(double within_mm, double within_deg) const {
    const std::vector<uint8_t> bytes = *zq::platform::ReadFile(kBlockPath);
    qm::camera::t_bv_init_params block;
    ASSERT_EQ(bytes.size(), sizeof block);
    std::memcpy(&block, bytes.data(), sizeof block);
    for (const Side side : kHostOrder) {
      const qm::camera::_intrin_extrin_param& record = block.cameras[side];
      const cv::Vec3d position(record.camera_to_world.translation);
      cv::Vec3d turn;
      cv::Rodrigues(cv::Matx33d(record.world_to_camera.rotation) * cameras_[side].rotation.t(),
                    turn);
      EXPECT_LT(cv::norm(position - cameras_[side].position), within_mm) << side;
      EXPECT_LT(cv::norm(turn) * 180 / CV_PI, within_deg) << side;
      EXPECT_EQ(cv::Matx33d(record.lens.matrix), cameras_[side].matrix);
    }
  }

  void ExpectCorners(double within_px) const {
    const _QmCalibrationCorners truth = site_.ImagePoints(cameras_);
    for (int group = 0; group < 4; ++group) {
      for (int i = 0; i < 8; ++i) {
        const _QM_FLOAT_POINT found = corners_.tPoint[group][i], exact = truth.tPoint[group][i];
        EXPECT_LT(std::hypot(found.x - exact.x, found.y - exact.y), within_px) << group << " " << i;
      }
    }
  }

  // Of the targets' corners, in the view's pixels.
  double LargestMissInBirdView(int resolution_type, cv::Size size) {
    PoolFrame out(size.width, size.height);
    const _CarInfoInput car{};
    EXPECT_EQ(ZqSetImageFusionResolutionTypeFunc(resolution_type), 0);
    EXPECT_EQ(ZqImageFusionFunc(frames_->get(), out.get(), &car), 0);
    double largest = 0;
    for (const Side side : {kFront, kRear}) {
      for (const cv::Point2d& ground : site_.GroundPoints(side)) {
        const cv::Point2f expected = BirdViewPixel(site_.vehicle, ground, size);
        // A search that finds no corner stays where it began, which is out of tolerance.
        std::vector<cv::Point2f> corner = {expected + cv::Point2f(3, 3)};
        cv::cornerSubPix(cv::Mat(size, CV_8UC1, out.luma()), corner, {8, 8}, {-1, -1},
                         {cv::TermCriteria::COUNT, 20, 0});
        largest = std::max(largest, cv::norm(corner[0] - expected));
      }
    }
    return largest;
  }

  [[nodiscard]] bool BlockIsUnchanged() const {
    return zq::platform::ReadFile(kBlockPath) == old_block_;
  }

  CalibrationSite site_;
  Cameras cameras_ = Misaligned(MountCameras());
  std::optional<HostFrames> frames_;
  const char* block_path_ = kBlockPath;
  _QmFisheyeCameraCalibration request_ = site_.Request();
  _QmCalibrationCorners corners_ = site_.ImagePoints(cameras_);
  _QmCalibrationSearchRects rects_{};
  _QmCalibrationErrorInfo errors_{};
  float max_deviation_ = -1;
  PoolFrame picture_{640, 720};
  std::vector<uint8_t> old_block_;
};

TEST_F(HostCalibration, ExactPointsGiveTheTruePoses) {
  ASSERT_EQ(Calibrate(kManual), 0);
  ExpectPoses(3, 0.1);
  EXPECT_LT(max_deviation_, 0.3);
}

TEST_F(HostCalibration, EachGapAndTargetSideMovesItsOwnPoints) {
  // The same floor, described from a vehicle that stands 100 mm further left and 200 mm further
  // back, between targets that are 800 mm wide and 500 mm long.
  request_.fCarLen = 5000;
  request_.fFrontDistance = 1500;
  request_.fRearDistance = 1100;
  request_.fLeftDistance = 700;
  request_.fRightDistance = 900;
  request_.fCornerChessBoardLength = 500;
  for (int group = 0; group < 4; ++group) {
    const Side side = kHostOrder[group];
    for (int i = 0; i < 8; ++i) {
      cv::Point2d ground = site_.GroundPoints(side)[i];
      ground.y = std::clamp(ground.y, -4300.0, 4300.0);
      const cv::Point2f pixel = cameras_[side].Project(ground);
      corners_.tPoint[group][i] = {pixel.x, pixel.y};
    }
    cameras_[side].position += cv::Vec3d(100, 200, 0);
  }
  ASSERT_EQ(Calibrate(kManual), 0);
  ExpectPoses(3, 0.1);
}

TEST_F(HostCalibration, AMisplacedPointRaisesOnlyItsCamerasDeviation) {
  corners_.tPoint[1][2].x += 20;
  errors_.nSearchResult[2][1] = 7;
  ASSERT_EQ(Calibrate(kManual), 0);
  EXPECT_THAT(errors_.fDeviation,
              ElementsAre(testing::Lt(0.3), testing::Gt(3), testing::Lt(0.3), testing::Lt(0.3)));
  EXPECT_EQ(max_deviation_, errors_.fDeviation[1]);
  EXPECT_EQ(errors_.nSearchResult[2][1], 0);
  EXPECT_FALSE(BlockIsUnchanged());
}

TEST_F(HostCalibration, TheSearchFindsThePointsAndTheBirdViewFits) {
  Photograph();
  corners_ = {};
  ASSERT_EQ(Calibrate(kAutomatic), 0);
  ExpectCorners(0.5);
  ExpectPoses(20, 0.3);

  // The view's grid lies one pixel off each way. The packed table also truncates its source
  // points, which at the targets makes up to two pixels more.
  EXPECT_LT(LargestMissInBirdView(4, {320, 360}), 2);
  EXPECT_LT(LargestMissInBirdView(3, {640, 720}), 4);
}

TEST_F(HostCalibration, TheSearchBearsNoiseAndNeedsNoOutputs) {
  Photograph();
  AddGrain(3);
  ASSERT_EQ(ZqImageFusionCalibrationFunc(kBlockPath, frames_->get(), &request_, nullptr, kAutomatic,
                                         nullptr, &rects_, nullptr, nullptr),
            0);
  ExpectPoses(20, 0.3);
}

TEST_F(HostCalibration, LowCamerasKeepTheirFarCorners) {
  // The side cameras see the far cells of the front targets only a few pixels wide.
  site_.vehicle.camera_height = 1000;
  cameras_ = Misaligned(MountCameras(site_.vehicle));
  Photograph();
  ASSERT_EQ(Calibrate(kAutomatic), 0);
  ExpectCorners(1);
  ExpectPoses(20, 0.3);
}

// The floor in another light: its own luma and that of every mark on it.
Floor Lit(Floor floor, uint8_t floor_luma, uint8_t mark_luma) {
  floor.background.y = floor_luma;
  for (Mark& mark : floor.marks) mark.colour.y = mark_luma;
  return floor;
}

TEST_F(HostCalibration, CleanFloorsPassInAnyLightAndFromAnyMounting) {
  const struct {
    double height_mm, pitch_deg;
    uint8_t floor_luma, mark_luma;
    int grain;
  } cases[] = {
      {2000, 55, 230, 20, 0}, {2000, 55, 140, 30, 0}, {2000, 55, 250, 110, 3},
      {2500, 65, 230, 20, 3}, {1500, 45, 180, 60, 0}, {1000, 55, 230, 20, 0},
  };
  for (const auto& [height_mm, pitch_deg, floor_luma, mark_luma, grain] : cases) {
    SCOPED_TRACE(testing::Message() << height_mm << " mm, " << pitch_deg << " degrees, floor "
                                    << int{floor_luma} << ", marks " << int{mark_luma});
    site_.vehicle.camera_height = height_mm;
    site_.vehicle.camera_pitch_deg = pitch_deg;
    cameras_ = Misaligned(MountCameras(site_.vehicle));
    Photograph(Lit(site_.MakeFloor(), floor_luma, mark_luma));
    AddGrain(grain);
    ASSERT_EQ(Calibrate(kAutomatic), 0);
    EXPECT_THAT(errors_.nSearchResult, testing::Each(testing::Each(0)));
    ExpectPoses(20, 0.3);
  }
}

// Where each target stands in the search results: camera (host order) and target.
constexpr std::pair<int, int> kSeenAs[4][2] = {
    {{0, 0}, {3, 1}}, {{0, 1}, {1, 0}}, {{2, 1}, {3, 0}}, {{1, 1}, {2, 0}}};

// Fails unless the search results name `corner` as not found and no other target. A camera whose
// finders miss the target names it alone; a target found and refused, for a corner without a
// checker or for lying off its place, is named by both cameras that see it.
void ExpectOnlyRefused(const _QmCalibrationErrorInfo& errors, Corner corner) {
  int refused = 0;
  for (int camera = 0; camera < 4; ++camera) {
    for (int target = 0; target < 3; ++target) {
      if (errors.nSearchResult[camera][target] == 0) continue;
      ++refused;
      EXPECT_THAT(kSeenAs[corner], testing::Contains(std::pair(camera, target)))
          << camera << " " << target;
    }
  }
  EXPECT_THAT(refused, testing::AnyOf(1, 2));
}

TEST_F(HostCalibration, APartlyHiddenTargetIsRefusedAsNotFound) {
  enum Edge { kLeftEdge, kRightEdge, kNearEdge, kFarEdge };
  // A strip along one edge of the centre cell, as much as a quarter of it, of an object that is
  // neither as light as the floor nor as dark as the marks.
  const auto strip = [&](Corner corner, Edge edge, double width_mm) {
    const cv::Rect2d cell = site_.TargetCell(corner);
    const double across = cell.width - width_mm;
    switch (edge) {
      case kLeftEdge:
        return cv::Rect2d(cell.x, cell.y, width_mm, cell.height);
      case kRightEdge:
        return cv::Rect2d(cell.x + across, cell.y, width_mm, cell.height);
      case kNearEdge:
        return cv::Rect2d(cell.x, cell.y, cell.width, width_mm);
      default:
        return cv::Rect2d(cell.x, cell.y + across, cell.width, width_mm);
    }
  };
  const struct {
    Corner corner;
    Edge edge;
    double width_mm;
    uint8_t luma;
  } cases[] = {
      {kFrontLeft, kLeftEdge, 200, 120},   {kFrontLeft, kNearEdge, 200, 180},
      {kFrontRight, kRightEdge, 150, 180}, {kFrontRight, kFarEdge, 200, 120},
      {kRearLeft, kNearEdge, 200, 150},    {kRearLeft, kRightEdge, 150, 120},
      {kRearRight, kFarEdge, 200, 180},    {kRearRight, kLeftEdge, 200, 150},
  };
  using Case = std::remove_const_t<std::remove_reference_t<decltype(cases[0])>>;
  for (const auto& [corner, edge, width_mm, luma] :
       test::SweepSample(std::vector<Case>(std::begin(cases), std::end(cases)), 2, 1)) {
    SCOPED_TRACE(testing::Message() << "target " << corner << ", edge " << edge << ", " << width_mm
                                    << " mm, luma " << int{luma});
    Floor floor = site_.MakeFloor();
    floor.marks.push_back({strip(corner, edge, width_mm), Yuv{luma}});
    Photograph(floor);
    errors_ = {};
    EXPECT_EQ(Calibrate(kAutomatic), -1);
    EXPECT_TRUE(BlockIsUnchanged());
    ExpectOnlyRefused(errors_, corner);
  }

  // Dark enough, the object is taken for the cell itself and spoils nothing.
  Floor floor = site_.MakeFloor();
  floor.marks.push_back({strip(kFrontLeft, kLeftEdge, 200), Yuv{60}});
  Photograph(floor);
  errors_ = {};
  ASSERT_EQ(Calibrate(kAutomatic), 0);
  ExpectPoses(20, 0.3);
}

// The site's floor with one target laid `shift_mm` away from where the request puts it.
Floor WithTargetMoved(const CalibrationSite& site, Corner corner, cv::Point2d shift_mm) {
  CalibrationSite others = site, alone = site;
  others.targets[corner] = false;
  alone.targets = 0;
  alone.targets[corner] = true;
  alone.boards = 0;
  Floor floor = others.MakeFloor();
  for (Mark mark : alone.MakeFloor().marks) {
    mark.area += shift_mm;
    floor.marks.push_back(mark);
  }
  return floor;
}

// Its corners lie where the request says none are. The pose of a camera that sees it can follow
// them and miss its other target instead; the other camera that sees it misfits it too.
TEST_F(HostCalibration, ATargetLaidFarOffItsPlaceIsTheOneRefused) {
  const struct {
    Corner corner;
    cv::Point2d shift_mm;
  } cases[] = {
      {kFrontLeft, {0, 140}},  {kFrontLeft, {-100, -100}}, {kFrontRight, {0, 140}},
      {kFrontRight, {140, 0}}, {kRearLeft, {100, 100}},    {kRearRight, {100, 100}},
      {kRearRight, {140, 0}},  {kRearRight, {-100, -100}},
  };
  using Case = std::remove_const_t<std::remove_reference_t<decltype(cases[0])>>;
  for (const auto& [corner, shift_mm] :
       test::SweepSample(std::vector<Case>(std::begin(cases), std::end(cases)), 2, 2)) {
    SCOPED_TRACE(testing::Message() << "target " << corner << " moved by " << shift_mm << " mm");
    Photograph(WithTargetMoved(site_, corner, shift_mm));
    errors_ = {};
    EXPECT_EQ(Calibrate(kAutomatic), -1);
    EXPECT_TRUE(BlockIsUnchanged());
    ExpectOnlyRefused(errors_, corner);
  }

  // Laid 20 mm off, it is found and passes, and the poses are off by about as much.
  Photograph(WithTargetMoved(site_, kRearRight, {20, 0}));
  ASSERT_EQ(Calibrate(kAutomatic), 0);
  EXPECT_LT(max_deviation_, 1);
  ExpectPoses(25, 0.35);
}

TEST_F(HostCalibration, AGrainyFloorIsNoTarget) {
  site_.targets[kRearRight] = false;
  Photograph();
  AddGrain(8);
  EXPECT_EQ(Calibrate(kAutomatic), -1);
  EXPECT_TRUE(BlockIsUnchanged());
  EXPECT_THAT(errors_.nSearchResult, ElementsAre(ElementsAre(0, 0, 0), ElementsAre(0, -1, 0),
                                                 ElementsAre(-1, 0, 0), ElementsAre(0, 0, 0)));
}

TEST_F(HostCalibration, WhatIsMissingIsReportedAndShown) {
  site_.boards[kRight] = false;
  site_.targets[kRearLeft] = false;
  Photograph();
  EXPECT_EQ(Calibrate(kAutomatic), -1);
  EXPECT_TRUE(BlockIsUnchanged());
  EXPECT_THAT(errors_.nSearchResult, ElementsAre(ElementsAre(0, 0, 0), ElementsAre(0, 0, -1),
                                                 ElementsAre(0, -1, 0), ElementsAre(-1, 0, 0)));
  EXPECT_NEAR(corners_.tPoint[0][7].x, site_.ImagePoints(cameras_).tPoint[0][7].x, 0.5);
  EXPECT_EQ(corners_.tPoint[1][0].x, 0);

  // The front camera's row has red marks; the right camera's shows its whole frame, unmarked.
  const cv::Mat luma(720, 640, CV_8UC1, picture_.luma());
  const cv::Mat chroma(360, 640, CV_8UC1, picture_.chroma());
  EXPECT_GT(cv::countNonZero(chroma.rowRange(90, 180) > 200), 0);
  EXPECT_EQ(cv::countNonZero(chroma.rowRange(180, 270) > 130), 0);
  cv::Mat frame;
  cv::resize(frames_->image(kRight).rowRange(0, 720), frame, {640, 180});
  EXPECT_LE(cv::norm(luma.rowRange(360, 540), frame, cv::NORM_INF), 1);
}

// A camera whose board is not found searches none of its targets, so it reports none of them
// missing, not even one that its neighbour did not find.
TEST_F(HostCalibration, ACameraWithoutItsBoardReportsNoTargetMissing) {
  site_.boards[kRight] = false;
  site_.targets[kRearRight] = false;
  Photograph();
  EXPECT_EQ(Calibrate(kAutomatic), -1);
  EXPECT_TRUE(BlockIsUnchanged());
  EXPECT_THAT(errors_.nSearchResult, ElementsAre(ElementsAre(0, 0, 0), ElementsAre(0, 0, -1),
                                                 ElementsAre(-1, 0, 0), ElementsAre(0, 0, 0)));
}

// A target that one camera fails to find, though its neighbour finds it sound, is that camera's
// failure (here its view of the target is blotted out), not the target's: only it reports it.
TEST_F(HostCalibration, ATargetOneCameraCannotSeeIsReportedByThatCameraOnly) {
  Photograph();
  const _QmCalibrationCorners truth = site_.ImagePoints(cameras_);
  std::vector<cv::Point2f> front_left;  // the left camera's second target
  for (int i = 4; i < 8; ++i) front_left.emplace_back(truth.tPoint[3][i].x, truth.tPoint[3][i].y);
  const cv::Rect around = cv::boundingRect(front_left);
  const cv::Point grow(around.height, around.height);
  frames_
      ->image(kLeft)(cv::Rect(around.tl() - grow, around.br() + grow) & cv::Rect(0, 0, 1280, 720))
      .setTo(128);
  EXPECT_EQ(Calibrate(kAutomatic), -1);
  EXPECT_TRUE(BlockIsUnchanged());
  EXPECT_THAT(errors_.nSearchResult, ElementsAre(ElementsAre(0, 0, 0), ElementsAre(0, 0, 0),
                                                 ElementsAre(0, 0, 0), ElementsAre(0, -1, 0)));
}

TEST_F(HostCalibration, ARefusalLeavesTheOldBlock) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  const auto edit_cameras = [](const std::function<void(Cameras&)>& edit) {
    Cameras cameras = MountCameras();
    edit(cameras);
    WriteCameraTextFile(kCameraTextPath, cameras);
  };
  const auto mirror_front = [&] {
    for (_QM_FLOAT_POINT& point : corners_.tPoint[0]) point.x = 1280 - point.x;
  };
  const struct {
    const char* what;
    int mode;
    std::function<void()> spoil;
  } cases[] = {
      {"unwritable path", kManual, [&] { block_path_ = "/no/such/folder/block.bin"; }},
      {"no camera file", kManual, [] { zq::platform::RemovePath(kCameraTextPath); }},
      {"no focal length", kManual, [&] { edit_cameras([](auto& c) { c[3].matrix(1, 1) = 0; }); }},
      {"view of 0", kManual, [&] { request_.fVisionField = 0; }},
      {"endless view", kManual, [&] { request_.fVisionField = HUGE_VALF; }},
      {"vehicle beyond the view", kManual, [&] { request_.fVisionField = 5000; }},
      {"seam of 90 degrees", kManual, [&] { request_.fFusionAngle = 90; }},
      {"non-standard target", kManual, [&] { request_.fCornerChessBoardLength = 600; }},
      {"gap is no number", kManual, [&] { request_.fLeftDistance = kNan; }},
      {"point is no number", kManual, [&] { corners_.tPoint[2][0].y = kNan; }},
      {"no points picked", kManual, [&] { corners_ = {}; }},
      {"mirrored points", kManual, mirror_front},
      {"14 rows", kAutomatic, [&] { request_.centerBlackRows = 14; }},
      {"3 columns", kAutomatic, [&] { request_.centerBlackCols = 3; }},
      {"countless columns", kAutomatic, [&] { request_.centerBlackCols = INT32_MAX; }},
      {"square of 0", kAutomatic, [&] { request_.fCenterChessBoardWidth = 0; }},
      {"small frame", kAutomatic, [&] { frames_->get()[2]->width = 640; }},
  };
  Photograph();
  for (const auto& [what, mode, spoil] : cases) {
    spoil();
    EXPECT_EQ(Calibrate(mode), -1) << what;
    EXPECT_TRUE(BlockIsUnchanged()) << what;
    block_path_ = kBlockPath;
    request_ = site_.Request();
    corners_ = site_.ImagePoints(cameras_);
    frames_->get()[2]->width = 1280;
    WriteCameraTextFile(kCameraTextPath, MountCameras());
  }
}

// Given one camera's frame for another, the search would solve the other camera's pose from the
// first one's view of a floor laid alike on every side.
TEST_F(HostCalibration, OneFrameGivenForTwoCamerasIsRefused) {
  Photograph();
  std::array<_HD_VIDEO_FRAME*, 4> frames;
  std::copy_n(frames_->get(), 4, frames.begin());
  _HD_VIDEO_FRAME record_of_front = *frames[0];
  const struct {
    const char* what;
    int instead;  // host position
    _HD_VIDEO_FRAME* frame;
  } cases[] = {
      {"front for rear", 2, frames[0]},
      {"right for left", 3, frames[1]},
      {"a second record of the front frame for the right", 1, &record_of_front},
  };
  for (const auto& [what, instead, frame] : cases) {
    std::array<_HD_VIDEO_FRAME*, 4> given = frames;
    given[instead] = frame;
    EXPECT_EQ(ZqImageFusionCalibrationFunc(kBlockPath, given.data(), &request_, &corners_,
                                           kAutomatic, &max_deviation_, &rects_, &errors_, nullptr),
              -1)
        << what;
    EXPECT_TRUE(BlockIsUnchanged()) << what;
  }
}

// An upside-down frame shows the floor as a camera beyond its targets would see it, looking back:
// the search finds every corner, and they fit that pose as well as the true one's fit it.
TEST_F(HostCalibration, AFrameUpsideDownIsRefusedNamingItsCamera) {
  Photograph();
  for (const Side side : {kFront, kLeft}) {
    cv::Mat luma = frames_->image(side).rowRange(0, kFrameHeight);
    cv::flip(luma.clone(), luma, -1);
    max_deviation_ = 0;
    errors_ = {};
    EXPECT_EQ(Calibrate(kAutomatic), -1) << side;
    EXPECT_TRUE(BlockIsUnchanged()) << side;
    const int host = static_cast<int>(std::find(kHostOrder.begin(), kHostOrder.end(), side) -
                                      kHostOrder.begin());
    EXPECT_TRUE(std::isnan(errors_.fDeviation[host])) << side << " " << errors_.fDeviation[host];
    EXPECT_GT(max_deviation_, 1000) << side;
    cv::flip(luma.clone(), luma, -1);
  }
}

TEST_F(HostCalibration, ARefusedSearchSaysWhyAndFindsNothing) {
  const struct {
    const char* what;
    std::function<void(_QmFisheyeCameraCalibration&)> spoil;
    const char* cause;
  } cases[] = {
      {"12 m vehicle", [](auto& r) { r.fCarLen = 12000; }, "cannot show a vehicle"},
      {"view of 0", [](auto& r) { r.fVisionField = 0; }, "cannot show a vehicle"},
      {"view is no number",
       [](auto& r) { r.fVisionField = std::numeric_limits<float>::quiet_NaN(); },
       "cannot show a vehicle"},
      {"seam of 0 degrees", [](auto& r) { r.fFusionAngle = 0; }, "no seam angle"},
      {"seam of 90 degrees", [](auto& r) { r.fFusionAngle = 90; }, "no seam angle"},
      {"3 rows", [](auto& r) { r.centerBlackRows = 3; }, "needs 4 to 13 rows"},
      {"14 rows", [](auto& r) { r.centerBlackRows = 14; }, "needs 4 to 13 rows"},
      {"3 columns", [](auto& r) { r.centerBlackCols = 3; }, "needs 4 to 13 rows"},
      {"110 inner corners", [](auto& r) { r.centerBlackRows = 12, r.centerBlackCols = 11; },
       "more than 100 inner corners"},
      {"countless columns", [](auto& r) { r.centerBlackCols = INT32_MAX; },
       "more than 100 inner corners"},
      {"square of 0", [](auto& r) { r.fCenterChessBoardWidth = 0; }, "larger than 0"},
      {"negative square", [](auto& r) { r.fCenterChessBoardWidth = -400; }, "larger than 0"},
      {"lens without a focal length",
       [](auto&) {
         Cameras cameras = MountCameras();
         cameras[2].matrix(0, 0) = 0;
         WriteCameraTextFile(kCameraTextPath, cameras);
       },
       "no focal length"},
  };
  Photograph();
  for (const auto& [what, spoil, cause] : cases) {
    request_ = site_.Request();
    spoil(request_);
    errors_ = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(Calibrate(kAutomatic), -1) << what;
    const std::string printed = testing::internal::GetCapturedStdout();
    size_t count = 0;
    for (size_t at = printed.find(cause); at != std::string::npos; at = printed.find(cause, at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << what << "\n" << printed;
    EXPECT_THAT(errors_.nSearchResult, testing::Each(testing::Each(-1))) << what;
    EXPECT_TRUE(BlockIsUnchanged()) << what;
    WriteCameraTextFile(kCameraTextPath, MountCameras());
  }
}

}  // namespace
