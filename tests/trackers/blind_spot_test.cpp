/*
 * Drives blind-spot tracking with made-up detections and segmentation maps and compares ids,
 * positions, zones, free space and curbs with values worked out by hand. TruePixel and
 * FittedCamera describe one lens twice, in closed form and as a fitted polynomial, so that one can
 * be held against the other. Maps, Frame and kBands supply the input of a frame; one fixture feeds
 * it straight to an AloneCamera, the other goes through the interface that takes pointers. In
 * both, setup comes first, then frame data, then results, and objects live on from frame to frame.
 */
#include <gmock/gmock.h>
#include <initializer_list>

#include <cmath>
#include <opencv2/core.hpp>

#include "adas/blind_spot_camera.h"
#include "src/trackers/blind_spot/alone_camera.h"
#include "src/trackers/blind_spot/free_space.h"

namespace qm::trackers {
namespace {

using testing::ElementsAre;
using Slot = _DaxSegDataPointer::Slot;

// An equidistant lens 2 m above (0.5, 0), tilted from straight down toward +x. It looks along its
// -z.
constexpr double kPixelsPerRadian = 330;
constexpr double kTilt = 0.3;
const cv::Vec3d kCameraPosition(0.5, 0, 2);
const cv::Matx33d kCameraToWorld(std::cos(kTilt), 0, -std::sin(kTilt),  //
                                 0, 1, 0,                               //
                                 std::sin(kTilt), 0, std::cos(kTilt));

/// Where that lens truly shows a ground point, as (column, row) of the camera frame.
cv::Point2d TruePixel(double x_m, double y_m) {
  // The transpose undoes the rotation and takes the point into the lens's own axes. The point must
  // lie off the optical axis, which meets the ground at x = 0.5 + 2 tan 0.3 = 1.12 m, y = 0: there
  // off_axis is zero and the divisions below give no number.
  const cv::Vec3d p = kCameraToWorld.t() * (cv::Vec3d(x_m, y_m, 0) - kCameraPosition);
  const double off_axis = std::hypot(p[0], p[1]);
  const double radius = kPixelsPerRadian * std::atan2(off_axis, -p[2]);
  return {640 + radius * p[1] / off_axis, 360 + radius * p[0] / off_axis};
}

_QmCamExtIntrinPara FittedCamera() {
  _QmCamExtIntrinPara camera{};
  camera.stOcam = {{}, {kPixelsPerRadian, kPixelsPerRadian * M_PI / 2}, 360, 640, 1, 0, 0, {}};
  cv::Mat1d powers(30, 5), axial(30, 1), fit;
  for (int i = 0; i < 30; ++i) {
    const double angle = 0.05 * (i + 1);
    for (int k = 0; k < 5; ++k) powers(i, k) = std::pow(angle, k);
    axial(i) = -kPixelsPerRadian * angle / std::tan(angle);
  }
  cv::solve(powers, axial, fit, cv::DECOMP_SVD);
  // The fit is in powers of the angle, the lens in powers of the radius. As radius = 330 * angle,
  // coefficient k is divided by 330 to the power k.
  for (int k = 0; k < 5; ++k) camera.stOcam.pol[k] = fit(k) / std::pow(kPixelsPerRadian, k);
  std::copy_n(kCameraToWorld.val, 9, camera.R);
  std::copy_n(kCameraPosition.val, 3, camera.T);
  return camera;
}

struct Maps {
  // Hands out bare pointers into the matrices, so this object must outlive their use. Slots not
  // named here stay null.
  _DaxSegDataPointer Pointers() {
    _DaxSegDataPointer maps{};
    maps.pPlane[Slot::kCurb] = curb.data;
    maps.pPlane[Slot::kFreeSpace] = road.data;
    maps.pPlane[Slot::kPeople] = people.data;
    return maps;
  }

  // A cell covers 640 / 160 = 4 by 360 / 80 = 4.5 image pixels. By default there is road
  // everywhere, no curb and no people.
  cv::Mat1b curb = cv::Mat1b::zeros(80, 160);
  cv::Mat1b road = cv::Mat1b::ones(80, 160);
  cv::Mat1b people = cv::Mat1b::zeros(80, 160);
};

/// Three bands across the image, the most urgent at the bottom; above row 150 there is no zone.
constexpr _QmBsdRegion kBands = {{{{0, 300}, {640, 300}, {640, 360}, {0, 360}},
                                  {{0, 300}, {640, 300}, {640, 220}, {0, 220}},
                                  {{0, 150}, {640, 150}, {640, 220}, {0, 220}}}};

// Box edges are inclusive, hence the - 1: a box at 100 with width 30 ends at 129. The boxes must
// fit the detection array, as their number is not checked here.
_QM_PARAS Frame(uint32_t index, const std::vector<cv::Rect2f>& boxes, int16_t box_class = 0) {
  _QM_PARAS frame{};
  frame.nFrameIndex = index;
  for (const cv::Rect2f& box : boxes) {
    _QM_ALGINPUTOBJECT& detection = frame.mDetectArrObj[frame.nObjectNum++];
    detection.nClass = box_class;
    detection.fLeft = box.x;
    detection.fTop = box.y;
    detection.fRight = box.x + box.width - 1;
    detection.fBottom = box.y + box.height - 1;
  }
  return frame;
}

class BlindSpotTracker : public testing::Test {
 protected:
  BlindSpotTracker() { camera.QmInitial(kFrontFisheyeCamera, kWholeFrameBsdConfig); }

  // Sends one frame and cuts the buffer to the count qmMainProc reports. Each call advances
  // frame_index by one, so calls look like consecutive frames; the fifth has index 0.
  std::vector<_QmMulCamObjInfo> Feed(const std::vector<cv::Rect2f>& boxes, int16_t box_class = 0) {
    camera.DaxSetCameraData(Frame(frame_index++, boxes, box_class), maps.Pointers(), kBands, 0);
    std::vector<_QmMulCamObjInfo> out(kMaxOutputObjects);
    out.resize(camera.qmMainProc(out.data()));
    return out;
  }

  // Lists what is tracked, which can be more than Feed returns: a new object is here after its
  // first frame but given out from its second.
  const std::vector<_QM_BASE_OBJ>& objects() const { return camera.DaxGetBusDeviceInfo(); }

  AloneCamera camera;
  Maps maps;
  uint32_t frame_index = UINT32_MAX - 3;  // wraps during each test
};

TEST(FisheyeModel, GroundToImageAndBackWithinFiveCentimetres) {
  FisheyeModel model;
  model.QmInitialCam(FittedCamera());
  for (float x = -1500; x <= 3000; x += 500) {
    for (float y = -3000; y <= 3000; y += 500) {
      if (std::hypot(x, y) > 3000) continue;
      const _QM_FLOAT_POINT image = model.world_to_image_3D({x, y, 0});
      // The model answers in (row, column) for millimetres, TruePixel in (column, row) for metres,
      // hence the swap and the 1000.
      EXPECT_LT(cv::norm(cv::Point2d(image.y, image.x) - TruePixel(x / 1000, y / 1000)), 0.01);
      const _QM_FLOAT_POINT back =
          model.DaxGetWorldPointForTJP({cvRound(image.y), cvRound(image.x)});
      EXPECT_LT(std::hypot(back.x - x, back.y - y), 50) << x << ", " << y;
    }
  }
  // Column 0 is 640 / 330 = 1.94 radians off the axis, beyond a right angle. That ray rises above
  // the horizon and never meets the ground, which is reported as a zero point.
  const _QM_FLOAT_POINT sky = model.DaxGetWorldPointForTJP({0, 360});
  EXPECT_TRUE(sky.x == 0 && sky.y == 0);
}

TEST(FisheyeModel, SensorDistortionCancelsOnTheWayBack) {
  _OcamParams lens = FittedCamera().stOcam;
  // These replace the neutral 1, 0, 0 of FittedCamera, so the round trip closes only if each
  // direction undoes what the other does with them.
  lens.c = 1.1, lens.d = 0.05, lens.e = -0.08;
  const _QM_FLOAT_POINT point = cam_to_pic(vessaro_camToWorld({500, 400}, lens), lens);
  EXPECT_LT(std::hypot(point.x - 500, point.y - 400), 0.2);
}

TEST_F(BlindSpotTracker, FollowsAWalkerAndPlacesThemOnTheGround) {
  camera.model().QmInitialCam(FittedCamera());
  for (int frame = 0; frame < 200; ++frame) {  // longer than the history
    const double x_m = 1.5, y_m = -1.5 + 0.005 * frame;
    // Halving takes the lens's pixels to the 640 by 360 image of the boxes. The box is then laid
    // so that the foot is on its bottom edge, 0.8 of the width from the left.
    const cv::Point2f foot = TruePixel(x_m, y_m) / 2;
    const auto out = Feed({{foot.x - 0.8f * 20, foot.y - 50, 20, 50}});
    ASSERT_EQ(out.size(), frame == 0 ? 0u : 1u);
    if (out.empty()) continue;
    ASSERT_EQ(out[0].nId, 1);
    // The foot is known to a map cell, which is 4 x 4.5 pixels or about 7 cm here.
    ASSERT_LT(std::hypot(out[0].nFootX - foot.x, out[0].nFootY - foot.y), 8);
    ASSERT_LT(std::hypot(objects()[0].stPos.x - x_m, objects()[0].stPos.y - y_m), 0.15);
    ASSERT_TRUE(out[0].bMainObj && out[0].bFreeSpace);
  }
}

TEST_F(BlindSpotTracker, PredictsSteadyAndThenAcceleratedMotion) {
  // Steps of 7 end at 114, so the next box is expected at 121.
  for (int f = 0; f < 3; ++f) Feed({cv::Rect2f(100 + 7 * f, 100, 30, 60)});
  EXPECT_EQ(objects()[0].stPredBox.x, 121);

  camera.QmInitial(kFrontFisheyeCamera, kWholeFrameBsdConfig);
  // The last x is 100 + 49 = 149 and the next 100 + 64 = 164. Repeating the last step of 13 would
  // give only 162, so a straight line fails here. The width goes on to 30 + 16 = 46.
  for (int f = 0; f < 8; ++f) Feed({cv::Rect2f(100 + f * f, 100, 30 + 2 * f, 60)});
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(objects()[0].stBox.x, 149);
  EXPECT_EQ(objects()[0].stPredBox.x, 164);
  EXPECT_EQ(objects()[0].stPredBox.width, 46);
}

TEST(ObjectHistory, ACollapsingFitFallsBackOnTheLatestSize) {
  _QM_BASE_OBJ object;
  for (const int side : {40, 38, 34, 28, 20, 10}) {  // a parabola whose next value is -2
    object.stBox = {100, 100, side, side};
    AppendToHistory(object, true);
  }
  FitBoxes(object, true);
  EXPECT_EQ(object.stPredBox.width, 10);
  EXPECT_EQ(object.stPredBox.height, 10);
}

TEST_F(BlindSpotTracker, EstablishedObjectsSurviveMoreMisses) {
  // A missed frame also counts toward being established.
  for (const int sightings : {1, 5}) {
    for (int i = 0; i < sightings; ++i) Feed({{100, 100, 30, 60}});
    // Four misses in a row are bridged and the fifth ends the object. In the first round the
    // fourth miss carries index 0, so the wrap must not be taken for a gap.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Feed({}).size(), 1u);
    EXPECT_TRUE(Feed({}).empty());
  }
  Feed({{100, 100, 30, 60}});
  // With one index skipped, the object is gone at its first miss, which the loop above still
  // bridged.
  ++frame_index;
  EXPECT_TRUE(Feed({}).empty());
}

TEST_F(BlindSpotTracker, UnlikeSizesAndUnfollowedClassesStartNewObjects) {
  Feed({{100, 100, 30, 60}});
  // The overlap is 1800 / 5000 = 0.36 with a shared corner, yet the size differs too much to be
  // the same object. The old one stays listed as missed.
  Feed({{100, 100, 50, 100}});
  EXPECT_EQ(objects().size(), 2u);
  Feed({{100, 100, 30, 60}}, 14);
  EXPECT_EQ(objects().size(), 3u);
}

TEST_F(BlindSpotTracker, CrowdsAndNonsenseStayWithinBounds) {
  // No number, a box far larger than the image, one reaching past its corner and an empty one. The
  // 76 added below stand in a grid without overlap.
  std::vector<cv::Rect2f> crowd = {{NAN, 0, 5, 5}, {-1e9, -1e9, 3e9, 3e9}, {630, 350, 50, 50}, {}};
  for (int i = 0; i < 76; ++i) crowd.emplace_back(10 + 45 * (i % 13), 10 + 50 * (i / 13), 20, 30);
  for (int frame = 0; frame < 8; ++frame) Feed(crowd);
  EXPECT_EQ(objects().size(), 63u);
  EXPECT_EQ(Feed(crowd).size(), 32u);
}

TEST_F(BlindSpotTracker, TheMainObjectYieldsOnlyToAMoreUrgentZone) {
  // Puts the ids of all main objects into one number: 0 for none, 2 for the second object, 12 if
  // both were marked. The arguments are the bottom edges of the two boxes.
  const auto main_id = [&](float first_foot, float second_foot) {
    int id = 0;
    for (const auto& object :
         Feed({{100, first_foot - 80, 40, 80}, {400, second_foot - 80, 40, 80}})) {
      if (object.bMainObj) id = 10 * id + object.nId;
    }
    return id;
  };
  // A first frame gives nothing out, so this call only introduces the objects, with ids 1 and 2.
  main_id(145, 145);
  EXPECT_EQ(main_id(145, 145), 0);
  EXPECT_EQ(main_id(145, 190), 2);
  // Both feet are now in the band from 150 to 220, and the main object keeps its place. Next, 230
  // puts the first into the more urgent band from 220 to 300, and it takes over.
  EXPECT_EQ(main_id(190, 215), 2);
  EXPECT_EQ(main_id(230, 215), 1);
}

TEST_F(BlindSpotTracker, FreeSpaceChangesAfterThreeAgreeingFrames) {
  const cv::Rect2f box(100, 100, 30, 60);
  // Gets the object past its first frame, whose empty result could not be indexed below.
  Feed({box});
  // Cell column 60 is pixel 240, to the right of the box. The first two frames with a curb leave
  // the old verdict standing and the third turns it.
  maps.curb.col(60).setTo(1);
  for (const bool expected : {true, true, false}) EXPECT_EQ(Feed({box})[0].bFreeSpace, expected);
}

TEST(ObjectMatching, TheNearerClaimWinsAndTheLoserFallsBack) {
  using Pairs = std::vector<std::pair<int, int>>;
  // Edges hold detection, object and distance. In the first case detection 1 takes object 10 at
  // distance 1 from detection 0 at 5, which falls back on object 11. In the last, detection 2
  // loses 10 and 11 to nearer claims and ends with 12.
  const std::pair<std::vector<_QM_MATCH_EDGE>, Pairs> cases[] = {
      {{{0, 11, 9}, {0, 10, 5}, {1, 10, 1}}, {{0, 11}, {1, 10}}},
      {{{0, 10, 1}, {1, 10, 5}, {1, 11, 9}}, {{0, 10}, {1, 11}}},
      {{{0, 10, 5}, {1, 10, 1}, {2, 10, 3}}, {{1, 10}}},
      {{{0, 11, 1}, {1, 10, 1}, {2, 10, 2}, {2, 11, 3}, {2, 12, 4}}, {{0, 11}, {1, 10}, {2, 12}}},
  };
  // The edges are copied out of the constant table because the matcher marks them in place.
  for (auto [edges, expected] : cases) {
    qmFindMatchPairs_korvel_0(edges);
    Pairs pairs;
    for (const _QM_MATCH_EDGE& edge : edges) {
      if (edge.matched()) pairs.emplace_back(edge.detection, edge.object);
    }
    EXPECT_EQ(pairs, expected);
  }
}

TEST(FreeSpace, EachCameraLooksTowardItsOwnVehicleSide) {
  _QM_BASE_OBJ object;
  // The middle of the bottom edge is pixel (480, 180), which is cell column 480 / 4 = 120 and row
  // 180 / 4.5 = 40.
  object.stBox = {460, 120, 40, 60};
  object.nSegRow = 40;
  object.nSegCol = 120;
  // Cameras in the order: left rear, front, right, left.
  const auto verdicts = [&](cv::Rect curb, cv::Rect no_road, cv::Rect people) {
    // Fresh maps for each call keep the cases apart; an empty rectangle changes no cell.
    Maps maps;
    maps.curb(curb).setTo(1);
    maps.road(no_road).setTo(0);
    maps.people(people).setTo(1);
    std::vector<int> result;
    for (const int camera : {0, 1, 2, 6}) {
      result.push_back(QmIfInFreespace(object, camera, maps.Pointers(), kWholeFrameBsdConfig));
    }
    return result;
  };
  const cv::Rect gap(90, 0, 10, 80);
  EXPECT_THAT(verdicts({}, {}, {}), ElementsAre(1, 1, 1, 1));
  EXPECT_THAT(verdicts({100, 42, 1, 1}, {}, {}), ElementsAre(0, 0, 1, 1));
  // Twenty columns further from the foot than the curb before, this one still counts for the left
  // rear camera but no longer for the front one.
  EXPECT_THAT(verdicts({80, 40, 1, 1}, {}, {}), ElementsAre(0, 1, 1, 1));
  EXPECT_THAT(verdicts({123, 71, 1, 1}, {}, {}), ElementsAre(1, 1, 0, 1));
  EXPECT_THAT(verdicts({0, 72, 160, 8}, {}, {}), ElementsAre(1, 1, 1, 1));
  EXPECT_THAT(verdicts({}, gap, {}), ElementsAre(0, 0, 1, 1));
  // People standing on the gap excuse it for the left rear camera, not for the front one.
  EXPECT_THAT(verdicts({}, gap, gap), ElementsAre(1, 0, 1, 1));
  EXPECT_THAT(verdicts({}, {0, 0, 160, 80}, {}), ElementsAre(0, 0, 0, 1));
}

class BlindSpotInterface : public testing::Test {
 protected:
  // Initialises anew on each call, so no frame is carried over, and returns the number of curbs.
  // The results stay in curbs, which the next call fills again.
  int FindCurbs(const _BSDConfig& config = kWholeFrameBsdConfig) {
    const _QM_PARAS frame = Frame(0, {});
    const _DaxSegDataPointer pointers = maps.Pointers();
    camera.QmInitial(kRightFisheyeCamera, &config);
    camera.QmSetCameraDataInfo(&frame, &pointers, &kBands, 0);
    return camera.QmGetCurbFitInfo(&curbs);
  }

  QmMultBsdCameraInterFace camera;
  Maps maps;
  __QM_NPU_CURB_POINT_INFO curbs{};
};

TEST_F(BlindSpotInterface, GivesTheFourLongestCurbsFromTheBottomUp) {
  EXPECT_EQ(FindCurbs(), 0);
  int column = 0;
  // Stripes three cells wide start at columns 20, 40, 60, 80 and 100, all from row 10 down. The
  // shortest, of 2 rows, finds no place among the four.
  for (const int length : {3, 7, 2, 9, 5}) maps.curb({column += 20, 10, 3, length}).setTo(1);
  EXPECT_EQ(FindCurbs(), 4);
  EXPECT_THAT(curbs.num, ElementsAre(9, 7, 5, 3, 0, 0, 0, 0));
  // The longest stripe covers columns 80 to 82 and rows 10 to 18. Its points lie on the middle
  // column 81, and the first is the bottom one, at row 18.
  EXPECT_EQ(cv::Point(curbs.x[0][0], curbs.y[0][0]), cv::Point(81 * 4, 18 * 4.5));
  EXPECT_EQ(cv::Point(curbs.x[0][8], curbs.y[0][8]), cv::Point(81 * 4, 10 * 4.5));

  // Here a cell is 2 pixels wide and high and the origin is (20, 10), so the same point lands on
  // (182, 46).
  FindCurbs({160, 80, 40, 20, 1.0f, 1.0f});
  EXPECT_EQ(cv::Point(curbs.x[0][0], curbs.y[0][0]), cv::Point(20 + 81 * 2, 10 + 18 * 2));
}

TEST_F(BlindSpotInterface, BusyCurbMapsDoNotOverflow) {
  for (int column = 1; column < 159; column += 2) maps.curb.col(column).setTo(1);
  FindCurbs();  // more components than groups
  EXPECT_EQ(curbs.num[3], 78);
  // Row 1 joins the 79 columns into one component. Other rows still have 79 runs each, so four of
  // them, 316, already pass the 256 that are kept. The zeros show that counts of the previous call
  // are cleared.
  maps.curb.row(1).setTo(1);
  FindCurbs();  // one comb with more runs than a group holds
  EXPECT_THAT(curbs.num, ElementsAre(256, 0, 0, 0, 0, 0, 0, 0));
}

TEST_F(BlindSpotInterface, MapsTheGroundOnlyWhileItHasAModel) {
  const auto image_point = [&] {
    const float world[] = {1000, -500};
    // Starts at -1 so that a written zero can be told from an untouched value.
    cv::Vec2f image(-1, -1);
    camera.QmWorldToImg(world, image.val);
    return cv::Point2d(image[1], image[0]);
  };
  const _QmCamExtIntrinPara model = FittedCamera();
  camera.QmInitial(kLeftFisheyeCamera, &kWholeFrameBsdConfig);
  EXPECT_EQ(image_point(), cv::Point2d());
  camera.QmInitialCamera(&model);
  EXPECT_LT(cv::norm(image_point() - TruePixel(1, -0.5)), 0.01);
  // A model with a value that is no number is not taken; the one before stays.
  for (const auto spoil : std::initializer_list<void (*)(_QmCamExtIntrinPara&)>{
           [](_QmCamExtIntrinPara& m) { m.stOcam.pol[0] = std::nanf(""); },
           [](_QmCamExtIntrinPara& m) { m.stOcam.xc = HUGE_VAL; },
           [](_QmCamExtIntrinPara& m) { m.R[4] = std::nanf(""); },
           [](_QmCamExtIntrinPara& m) { m.T[2] = -HUGE_VALF; }}) {
    // A fresh copy each time, so that exactly one value is bad and each field is tested by itself.
    _QmCamExtIntrinPara spoilt = model;
    spoil(spoilt);
    camera.QmInitialCamera(&spoilt);
    EXPECT_LT(cv::norm(image_point() - TruePixel(1, -0.5)), 0.01);
  }
  camera.QmUnInitial();
  EXPECT_EQ(image_point(), cv::Point2d());
}

TEST_F(BlindSpotInterface, FollowsAHostsDetectionAndIgnoresUnusableArguments) {
  const _BSDConfig too_large = {100'000, 100'000, 0, 0, 1.0f, 1.0f};
  EXPECT_EQ(camera.QmInitial(kLeftFisheyeCamera, nullptr), 0);
  EXPECT_EQ(camera.QmInitial(kLeftFisheyeCamera, &too_large), 0);
  EXPECT_EQ(camera.QmGetSeg(), nullptr);
  ASSERT_EQ(camera.QmInitial(kLeftFisheyeCamera, &kWholeFrameBsdConfig), 1);

  const _DaxSegDataPointer pointers = maps.Pointers();
  _QmMulCamObjInfo objects[kMaxOutputObjects]{};
  int count = -1;
  for (const int earlier_frames : {0, 1}) {
    const _QM_PARAS frame = Frame(earlier_frames, {{100, 200, 40, 80}});
    // The null calls that follow must leave this frame in place, or the request at the end of the
    // round would go wrong.
    camera.QmSetCameraDataInfo(&frame, &pointers, &kBands, 0);
    camera.QmSetCameraDataInfo(nullptr, nullptr, nullptr, 0);
    camera.QmInitialCamera(nullptr);
    camera.QmWorldToImg(nullptr, nullptr);
    EXPECT_EQ(camera.QmGetCurbFitInfo(nullptr), 0);
    EXPECT_EQ(camera.QmGetTrackObjInfo(nullptr, nullptr), 0);
    // The first frame gives out nothing and the second gives out the object, so the result equals
    // the number of earlier frames.
    EXPECT_EQ(camera.QmGetTrackObjInfo(objects, &count), earlier_frames);
  }
  EXPECT_EQ(count, 1);
  EXPECT_EQ(cv::Rect(objects[0].x, objects[0].y, objects[0].nWidth, objects[0].nHeight),
            cv::Rect(100, 200, 40, 80));
}

}  // namespace
}  // namespace qm::trackers
