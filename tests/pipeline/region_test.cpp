/*
 * Puts figures into a simulated scene, starts a camera channel, gives it warning areas through the
 * entry, a file or the calibration, then plays scene time and judges the last result delivered.
 * The result shows which areas are in force: tests of refused areas first install good ones, and
 * play afterwards to see that those still warn. Within a running channel each Play takes up where
 * the one before ended, because tracks, counts and warning timers carry over from call to call.
 * SetBox and Bands build the areas that the blind-spot tests share, and the door tests share one
 * scene of passing heads and one door area.
 */
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <limits>
#include <opencv2/core.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/files.h"
#include "sim/scene/device_files.h"
#include "tests/pipeline/layer_rig.h"

namespace {

using sim::Camera;
using sim::Kind;

// An area has six corners and a box needs four, so the last corner is repeated to fill the record.
// The corners run around the box from the top left; another order would make the outline cross
// itself.
void SetBox(_CalibrationPoint (&corners)[6], int left, int top, int right, int bottom) {
  corners[0] = {left, top};
  corners[1] = {right, top};
  corners[2] = {right, bottom};
  corners[3] = corners[4] = corners[5] = {left, bottom};
}

// Three upright bands, 150 pixels wide each.
_BsdWarnRegion Bands() {
  _BsdWarnRegion region;
  SetBox(region.tFirstRegionPoint, 350, 300, 500, 700);
  SetBox(region.tSecondRegionPoint, 500, 300, 650, 700);
  SetBox(region.tThirdRegionPoint, 650, 300, 800, 700);
  return region;
}

// The parameter is the channel number; the scene camera that belongs to it comes from
// sim::CameraOfChannel.
class BlindSpot : public LayerRig, public testing::WithParamInterface<int> {};

TEST_P(BlindSpot, GradesAPersonByTheBandThatTheFeetAreIn) {
  const int channel = GetParam();
  scene_.figures = {{sim::CameraOfChannel(channel), Kind::kPerson, {{0.4, 900}, {2.4, 400}}}};
  ASSERT_EQ(Start(Flag(channel)), 0);
  const _BsdWarnRegion region = Bands();
  ASSERT_EQ(QmSetBsdWarnRegion(&region, channel), 0);

  // Collects the id from the end of each stretch. The final comparison with a set of one fails if
  // the person gets a new id on the way, or if the main object is another one.
  std::set<int> ids;
  double t_s = 0;
  // The feet go from column 900 at 0.4 s to 400 at 2.4 s, 250 pixels a second. At 0.6 s they are
  // at 850, right of all bands: level 0. At 1.12 s they are at 720 in the third band, at 1.72 s at
  // 570 in the second, at 2.32 s at 420 in the first.
  for (const auto& [until_s, level] : {std::pair{0.6, 0}, {1.12, 3}, {1.72, 2}, {2.32, 1}}) {
    // The exchange hands over the old end as the new start, so that the stretches join without a
    // gap or a repeated frame.
    Play(channel, std::exchange(t_s, until_s), until_s);
    ASSERT_EQ(Last().nObjectNumber, 1);
    const _ObjectInfo& person = Last().objInfo[0];
    ids.insert(person.nId);
    EXPECT_EQ(Last().nDangerLevel, level);
    EXPECT_EQ(Last().nEventType, level == 0 ? 0u : uint32_t{EVENT_BSD_WARN});
    EXPECT_EQ(person.nDetectType, 1);
    // Play stops short of until_s, so the last result belongs to the frame before it and is
    // compared with the feet's place at that time.
    EXPECT_NEAR(person.nTargetX, scene_.figures[0].x_px.At(until_s - kFrameS), 12);
    EXPECT_NEAR(person.nTargetY, 500, 6);
  }
  EXPECT_EQ(ids, std::set<int>{Last().nMainObjectId});
}

INSTANTIATE_TEST_SUITE_P(Cameras, BlindSpot, testing::Values(1, 3, 6, 10, 15, 16, 17, 18));

using Regions = LayerRig;

TEST_F(Regions, OnlyASetAreaWarns) {
  constexpr int kChannel = DATA_CHANNEL_BSD_RIGHT_REAR;
  scene_.figures = {{Camera::kRightRear, Kind::kPerson, 720}};
  // The file announces 5000 points and holds one. It must be there before Start; level 0 in the
  // first check below shows that no areas came from it.
  sim::WriteDeviceFile("./right_img_point.ini", "[right]\nnumber=5000\npoint=(1,2)\n");
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  double t_s = 0;
  // Offers a region, plays the next 0.4 s and returns the level. The person stays at column 720,
  // inside the third of the bands, so the level tells whether areas are in force: 3 with them, 0
  // without.
  const auto level_with = [&](const _BsdWarnRegion* region, int result) {
    EXPECT_EQ(QmSetBsdWarnRegion(region, kChannel), result);
    Play(kChannel, t_s, t_s + 0.4);
    t_s += 0.4;
    EXPECT_EQ(Last().nObjectNumber, 1);
    return Last().nDangerLevel;
  };
  EXPECT_EQ(level_with(nullptr, -1), 0);

  _BsdWarnRegion region = Bands();
  // An area shrunk to a point does not spoil the region as long as another area can hold an
  // object: the call succeeds and the third band still warns.
  SetBox(region.tFirstRegionPoint, 0, 0, 0, 0);
  EXPECT_EQ(level_with(&region, 0), 3);
  // One negative column refuses the whole region, and the areas from the call before stay in
  // force.
  SetBox(region.tFirstRegionPoint, -2, 0, 1000, 700);
  EXPECT_EQ(level_with(&region, -1), 3);
  // An all-zero region also returns -1, but unlike the refusal above it ends the warning: the
  // level drops to 0.
  region = {};
  EXPECT_EQ(level_with(&region, -1), 0);
}

// The areas file (in working pixels, area by area) and the entry (in camera pixels) take the same
// corners: the bands with the first corner's column changed, taken at both doors or at neither.
TEST_F(Regions, TheAreasFileTakesWhatTheEntryTakes) {
  constexpr int kChannel = DATA_CHANNEL_BSD_RIGHT_REAR;
  scene_.figures = {{Camera::kRightRear, Kind::kPerson, 720}};
  const struct {
    const char* column;               ///< As the file gives it.
    std::optional<int> entry_column;  ///< The same in camera pixels, where an entry can give it.
    bool taken;
  } cases[] = {
      {"175", 350, true},  {"0", 0, true},     {"-5", -10, false}, {"-0.5", -1, false},
      {"1e30", {}, false}, {"nan", {}, false}, {"inf", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const _BsdWarnRegion bands = Bands();
    std::string points;
    for (const auto* area :
         {&bands.tFirstRegionPoint, &bands.tSecondRegionPoint, &bands.tThirdRegionPoint}) {
      for (const _CalibrationPoint& corner : *area) {
        // True for the very first corner alone, as nothing has been written yet. The others are
        // halved from camera to working pixels, so 500 becomes 250.
        const bool changed = points.empty();
        points += "(" + (changed ? std::string(c.column) : std::to_string(corner.x / 2)) + "," +
                  std::to_string(corner.y / 2) + ")";
      }
    }
    sim::WriteDeviceFile("./right_img_point.ini", "[right]\nnumber=18\npoint=" + points + "\n");
    // The file is written before each Start, and StopAll ends each round, so that every case
    // begins with its own file.
    ASSERT_EQ(Start(Flag(kChannel)), 0);
    Play(kChannel, 0, 0.4);
    ASSERT_EQ(Last().nObjectNumber, 1);
    // The changed corner belongs to the first area while the person stands in the third. Level 0
    // therefore means that one bad corner made the whole file be refused, not just its own area.
    EXPECT_EQ(Last().nDangerLevel, c.taken ? 3 : 0) << "from the file";
    // 1e30, nan and inf have no counterpart among whole camera pixels, so these cases are tried
    // through the file alone.
    if (c.entry_column) {
      _BsdWarnRegion region = bands;
      region.tFirstRegionPoint[0].x = *c.entry_column;
      EXPECT_EQ(QmSetBsdWarnRegion(&region, kChannel), c.taken ? 0 : -1) << "at the entry";
    }
    StopAll();
  }
  // Removed so that a later Start does not find the last case's file.
  zq::platform::RemovePath("./right_img_point.ini");
}

TEST_F(Regions, AreLoggedCornerByCornerAcrossTheThreeAreas) {
  _BsdWarnRegion region = Bands();
  region.tThirdRegionPoint[2] = {801, 701};  // Halved in whole pixels: 400, 350.
  // The capture has to begin before the call and be read after it. No channel is started in this
  // test: the entry takes and logs a region all the same.
  const auto logged = [&region] {
    testing::internal::CaptureStdout();
    const int result = QmSetBsdWarnRegion(&region, DATA_CHANNEL_BSD_RIGHT_REAR);
    return std::pair(result, testing::internal::GetCapturedStdout());
  };
  // The division is done in whole numbers before the cast, so 801 is expected as 400.000000 and
  // not as 400.500000.
  const auto line = [](const char* area, const _CalibrationPoint& corner) {
    return cv::format("%s x:%f, y:%f\n", area, static_cast<double>(corner.x / 2),
                      static_cast<double>(corner.y / 2));
  };
  std::string expected = "Number:18\n";
  for (int i = 0; i < 6; ++i) {
    expected += line("tFirstRegionPoint", region.tFirstRegionPoint[i]) +
                line("tSecondRegionPoint", region.tSecondRegionPoint[i]) +
                line("tThirdRegionPoint", region.tThirdRegionPoint[i]);
  }
  // The stages go on to log what they were given.
  EXPECT_THAT(logged(), testing::Pair(0, testing::StartsWith(expected)));

  // The log goes corner by corner through the three areas and stops at the bad one: three lines
  // for corner 0, one for the first area's corner 1, and none for the second area's corner 1. The
  // comparison is exact, so any further output fails it.
  region.tSecondRegionPoint[1].y = -1;
  expected = "Number:18\n" + line("tFirstRegionPoint", region.tFirstRegionPoint[0]) +
             line("tSecondRegionPoint", region.tSecondRegionPoint[0]) +
             line("tThirdRegionPoint", region.tThirdRegionPoint[0]) +
             line("tFirstRegionPoint", region.tFirstRegionPoint[1]);
  EXPECT_EQ(logged(), std::pair(-1, expected));
}

TEST_F(Regions, BlindSpotCalibrationProjectsAndInstallsItsBands) {
  scene_.figures = {{Camera::kRightFront, Kind::kPerson, 660, 520}};
  ASSERT_EQ(Start(Flag(DATA_CHANNEL_BSD_RIGHT_FRONT)), 0);
  _CameraCalibration camera = {0, 0, 0, 0, 0, 2000, 2.4f, 0.003f, 5, 5};  // 800 pixels
  const _BsdWarnDistance distances = {1000, 2000, 3500, 12000};
  // Distance ahead, in mm, of the ground seen in the bottom row: height times focal length in
  // pixels, over the rows below the horizon. 2000 * 800 / 619 is about 2585 mm, where the bands
  // begin.
  const double nearest = 2000.0 * 800 / (719 - 100);
  // Projects a ground point by the same pinhole rule. Columns left of the image are clamped to 0:
  // 3500 mm to the left at the nearest distance gives 960 - 1083 = -123, expected as 0. To the
  // right there is no such limit: 320 + 1083 = 1403 stands.
  const auto expect_at = [](_CalibrationPoint corner, int origin_x, double lateral, double ahead) {
    EXPECT_NEAR(corner.x, std::max(0.0, origin_x + 800 * lateral / ahead), 1);
    EXPECT_NEAR(corner.y, 100 + 800 * 2000 / ahead, 1);
  };

  _BsdWarnRegion region;
  _CalibrationPoint vanishing = {500, 100};
  ASSERT_EQ(QmBsdCalibration(0, &camera, &vanishing, &distances, &region), 0);
  expect_at(region.tFirstRegionPoint[0], 320, 0, nearest);
  expect_at(region.tSecondRegionPoint[1], 320, 1000, 12000);
  expect_at(region.tThirdRegionPoint[2], 320, 3500, 12000);
  expect_at(region.tThirdRegionPoint[5], 320, 3500, nearest);

  ASSERT_EQ(QmBsdCalibration(1, &camera, &vanishing, &distances, &region), 0);
  // On side 1 the bands spread to the left from column 960, hence the negative laterals, and the
  // corners are numbered from another starting point than on side 0.
  expect_at(region.tFirstRegionPoint[1], 960, -1000, nearest);
  expect_at(region.tThirdRegionPoint[1], 960, -3500, nearest);
  expect_at(region.tThirdRegionPoint[5], 960, -2000, 12000);
  QmGetBsdVanishPoint(1, &vanishing);
  // The column passed in was 500; the stored point has the side's own column instead.
  EXPECT_EQ(vanishing.x, 960);

  // The person stands 1.43 m from the flank.
  Play(DATA_CHANNEL_BSD_RIGHT_FRONT, 0, 0.4);
  // No region was set by hand, so the level comes from the bands that the calibration installed.
  // Feet at row 520 are 1600000 / 420 = 3810 mm ahead, and column 660 is (960 - 660) * 3810 / 800
  // = 1429 mm to the side, between 1000 and 2000: the second band.
  EXPECT_EQ(Last().nDangerLevel, 2);
  camera.fCameraDx = 0;
  EXPECT_EQ(QmBsdCalibration(1, &camera, &vanishing, &distances, &region), -1);
}

// A calibration whose bands could not warn as its values say is refused before it changes
// anything: the bands in force go on warning.
TEST_F(Regions, BlindSpotCalibrationRefusesBandsThatCouldNotWarnAndKeepsThoseInForce) {
  // These are constexpr so that the lambdas below can use them without a capture; a lambda with
  // captures would not convert to the function pointer in Case.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr int kChannel = DATA_CHANNEL_BSD_RIGHT_FRONT;
  struct Case {
    const char* name;
    void (*change)(_CameraCalibration&, _CalibrationPoint&, _BsdWarnDistance&);
  };
  // Each case spoils one input of an otherwise good calibration. With the horizon at row 150, a
  // height of 65535 mm puts the nearest visible ground at 65535 * 800 / 569, about 92 m ahead, far
  // beyond the bands' length of 12 m.
  const Case kCases[] = {
      {"focus 0", [](auto& c, auto&, auto&) { c.fCameraFocus = 0; }},
      {"focus NaN", [](auto& c, auto&, auto&) { c.fCameraFocus = kNaN; }},
      {"focus infinite", [](auto& c, auto&, auto&) { c.fCameraFocus = kInf; }},
      {"pixel NaN", [](auto& c, auto&, auto&) { c.fCameraDx = kNaN; }},
      {"pixel infinite", [](auto& c, auto&, auto&) { c.fCameraDx = kInf; }},
      {"height 0", [](auto& c, auto&, auto&) { c.fCameraHeight = 0; }},
      {"height 65,535 mm: the bands lie beyond their length",
       [](auto& c, auto&, auto&) { c.fCameraHeight = 65535; }},
      {"height INT32_MAX", [](auto& c, auto&, auto&) { c.fCameraHeight = INT32_MAX; }},
      {"horizon on the bottom row", [](auto&, auto& v, auto&) { v.y = 719; }},
      {"horizon below the image", [](auto&, auto& v, auto&) { v.y = INT32_MAX; }},
      {"distances 0",
       [](auto&, auto&, auto& d) {
         d = {0, 0, 0, 12000};
       }},
      {"first band 0 wide", [](auto&, auto&, auto& d) { d.fFirstRegionDistance = 0; }},
      {"bands inside out",
       [](auto&, auto&, auto& d) {
         d = {3500, 2000, 1000, 12000};
       }},
      {"a distance NaN", [](auto&, auto&, auto& d) { d.fSecondRegionDistance = kNaN; }},
      {"outer edge infinite", [](auto&, auto&, auto& d) { d.fThirdRegionDistance = kInf; }},
      {"outer bands beyond the image's edge",
       [](auto&, auto&, auto& d) {
         // Both outer edges project far to the left of the image, where columns are clamped to 0,
         // which leaves the third band without width.
         d = {1000, 1e8f, 1e9f, 12000};
       }},
      {"length NaN", [](auto&, auto&, auto& d) { d.fRegionLength = kNaN; }},
      {"length 0: no length beyond the bottom row",
       [](auto&, auto&, auto& d) { d.fRegionLength = 0; }},
  };
  // The person stands 1.43 m from the flank, in the second band.
  scene_.figures = {{Camera::kRightFront, Kind::kPerson, 660, 520}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const _CameraCalibration sound = {0, 0, 0, 0, 0, 2000, 2.4f, 0.003f, 5, 5};  // 800 pixels
  const _BsdWarnDistance bands = {1000, 2000, 3500, 12000};
  const _CalibrationPoint vanishing = {700, 100};
  _CameraCalibration camera = sound;
  _BsdWarnRegion region;
  ASSERT_EQ(QmBsdCalibration(1, &camera, &vanishing, &bands, &region), 0);
  // Kept apart because the loop overwrites region; it is offered to the entry at the end.
  const _BsdWarnRegion installed = region;

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    camera = sound;
    // Row 150 differs from the installed row 100, so a refused point that was stored all the same
    // would show.
    _CalibrationPoint odd_vanishing = {960, 150};
    _BsdWarnDistance odd_bands = bands;
    c.change(camera, odd_vanishing, odd_bands);
    // A recognisable fill, so that even a partial write to the output shows in the comparison of
    // bytes.
    std::memset(&region, 0x5A, sizeof region);
    const _BsdWarnRegion untouched = region;
    EXPECT_EQ(QmBsdCalibration(1, &camera, &odd_vanishing, &odd_bands, &region), -1);
    EXPECT_EQ(std::memcmp(&region, &untouched, sizeof region), 0) << "the output was written";
    EXPECT_EQ(camera.fPitch, 5) << "the record was changed";
    _CalibrationPoint stored{};
    QmGetBsdVanishPoint(1, &stored);
    EXPECT_EQ(stored.y, 100) << "the vanishing point was stored";
  }
  // Played once after all the refusals: level 2 shows that none of them disturbed the installed
  // bands.
  Play(kChannel, 0, 0.4);
  EXPECT_EQ(Last().nDangerLevel, 2) << "the bands in force were lost";
  // What the calibration gives out must also be acceptable to the entry.
  EXPECT_EQ(QmSetBsdWarnRegion(&installed, kChannel), 0);
}

// A region in which no object can stand would never warn: refused, and the areas in force stay.
TEST_F(Regions, ARegionInWhichNoObjectCanStandIsRefused) {
  constexpr int kChannel = DATA_CHANNEL_BSD_RIGHT_REAR;
  scene_.figures = {{Camera::kRightRear, Kind::kPerson, 720}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  const _BsdWarnRegion sound = Bands();
  ASSERT_EQ(QmSetBsdWarnRegion(&sound, kChannel), 0);
  // Gives all three areas the same box, since a single usable area would be enough for the region
  // to be taken.
  const auto everywhere = [](int left, int top, int right, int bottom) {
    _BsdWarnRegion region;
    for (auto* area :
         {&region.tFirstRegionPoint, &region.tSecondRegionPoint, &region.tThirdRegionPoint}) {
      SetBox(*area, left, top, right, bottom);
    }
    return region;
  };
  _BsdWarnRegion collinear = Bands();
  for (auto* area : {&collinear.tFirstRegionPoint, &collinear.tSecondRegionPoint,
                     &collinear.tThirdRegionPoint}) {
    // Six different corners on one diagonal, from 100,100 to 150,150: they span a width and a
    // height but enclose nothing.
    for (int i = 0; i < 6; ++i) (*area)[i] = {100 + 10 * i, 100 + 10 * i};
  }
  for (const auto& [name, region] :
       {std::pair{"1 x 1", everywhere(400, 400, 401, 401)},
        std::pair{"one point", everywhere(500, 500, 500, 500)},
        std::pair{"beyond the image", everywhere(1300, 0, 1500, 700)},
        std::pair{"far beyond", everywhere(INT32_MAX - 9, INT32_MAX - 9, INT32_MAX, INT32_MAX)},
        std::pair{"corners on a line", collinear}}) {
    // The check and the entry must agree, whichever way the check is told to read the corners.
    EXPECT_EQ(QmIsWarnRegion(&region, QM_AREAS_QUADRILATERALS), 0) << name;
    EXPECT_EQ(QmIsWarnRegion(&region, QM_AREAS_POLYGONS), 0) << name;
    EXPECT_EQ(QmSetBsdWarnRegion(&region, kChannel), -1) << name;
  }
  EXPECT_EQ(QmIsWarnRegion(&sound, QM_AREAS_QUADRILATERALS), 1);
  Play(kChannel, 0, 0.4);
  EXPECT_EQ(Last().nDangerLevel, 3) << "the areas in force were lost";

  // For a door only the first area is filled; the other two stay zero.
  _BsdWarnRegion door{};
  SetBox(door.tFirstRegionPoint, 200, 220, 201, 221);
  EXPECT_EQ(QmSetBsdWarnRegion(&door, DATA_CHANNEL_PASSENGER_FRONT), -1) << "a door of 1 x 1";
  SetBox(door.tFirstRegionPoint, 200, 220, 1100, 220);
  EXPECT_EQ(QmIsWarnRegion(&door, QM_AREAS_DOOR), 0);
  EXPECT_EQ(QmSetBsdWarnRegion(&door, DATA_CHANNEL_PASSENGER_FRONT), -1) << "a door of no height";
}

// Three board and two alight through the front door, in 4.4 s; heads 120 pixels high cross it in
// 1.2 s, two at a time, side by side.
void PassThroughTheDoor(std::vector<sim::Figure>& figures) {
  // `rows` are those of the chin at the start, middle and end.
  const auto pass = [&figures](double x, double from_s, std::array<double, 3> rows) {
    const sim::Curve chin = {{from_s, rows[0]}, {from_s + 0.6, rows[1]}, {from_s + 1.2, rows[2]}};
    figures.push_back({Camera::kFrontDoor, Kind::kHead, x, chin, 120, 120, from_s, from_s + 1.2});
  };
  // A chin that moves down the image boards, one that moves up alights. The first, second and
  // fifth passes board, the third and sixth alight, and the fourth counts as neither.
  pass(400, 0, {200, 350, 500});
  pass(900, 0, {200, 450, 700});
  pass(400, 1.6, {500, 350, 200});
  pass(900, 1.6, {200, 400, 200});  // Turns back.
  pass(400, 3.2, {200, 350, 500});
  pass(900, 3.2, {500, 350, 200});
}

void WatchTheDoor(int channel) {
  _BsdWarnRegion door{};
  // Rows 220 to 480 lie within the full passes between 200 and 500. The head that turns back at
  // row 400 enters and leaves by the upper edge.
  SetBox(door.tFirstRegionPoint, 200, 220, 1100, 480);
  ASSERT_EQ(QmSetBsdWarnRegion(&door, channel), 0);
}

TEST_F(Regions, CountsWhoBoardsAndWhoAlights) {
  constexpr int kChannel = DATA_CHANNEL_PASSENGER_FRONT;
  PassThroughTheDoor(scene_.figures);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  WatchTheDoor(kChannel);

  // The totals count from the library's load, not from the channel's start.
  Play(kChannel, 0, kFrameS);
  // Taken after the first frame, before any head has got through, as the base for the differences
  // below.
  const int32_t on = Last().nPassOnNum, off = Last().nPassOffNum;
  Play(kChannel, kFrameS, 4.8);
  EXPECT_EQ(Last().nPassOnNum - on, 3);
  EXPECT_EQ(Last().nPassOffNum - off, 2);
}

// The count follows heads from frame to frame: from the least pace that it is made for on.
class Passengers : public LayerRig, public testing::WithParamInterface<double> {};

TEST_P(Passengers, AreCountedAtAnyPaceFromEightFramesASecond) {
  constexpr int kChannel = DATA_CHANNEL_PASSENGER_FRONT;
  // At 8 frames a second a step is 0.125 s, so a pass of 1.2 s is seen in about ten frames.
  const double step_s = 1 / GetParam();
  PassThroughTheDoor(scene_.figures);
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  WatchTheDoor(kChannel);

  // The totals count from the library's load, not from the channel's start.
  Play(kChannel, 0, step_s, step_s);
  const int32_t on = Last().nPassOnNum, off = Last().nPassOffNum;
  Play(kChannel, step_s, 6, step_s);
  EXPECT_EQ(Last().nPassOnNum - on, 3);
  EXPECT_EQ(Last().nPassOffNum - off, 2);
}

INSTANTIATE_TEST_SUITE_P(Paces, Passengers, testing::Values(8, 10, 100));

TEST_F(Regions, ALoadIsOverboardOnlyInsideASetRegion) {
  constexpr int kChannel = DATA_CHANNEL_OVERBOARD;
  scene_.figures = {{Camera::kLoad, Kind::kLoad, 640, 400, 200, 150, 0, 6.5}};
  ASSERT_EQ(Start(Flag(kChannel)), 0);
  Play(kChannel, 0, 1.92);
  EXPECT_EQ(Last().nObjectNumber, 1);
  EXPECT_EQ(Events(), 0u);

  const _OverBoardWarnRegion region = {{{500, 300}, {800, 300}, {800, 450}, {500, 450}}};
  // The load has been in view since 0 s, but its 4 s inside count from the first look with a
  // region, at 1.92 s.
  ASSERT_EQ(QmSetOverBoardWarnRegion(&region), 0);
  // Regions that no load can stand in are refused, and the one in force stays.
  for (const _OverBoardWarnRegion& odd :
       {_OverBoardWarnRegion{},
        _OverBoardWarnRegion{{{600, 400}, {601, 400}, {601, 401}, {600, 401}}},
        _OverBoardWarnRegion{{{1300, 0}, {1500, 0}, {1500, 700}, {1300, 700}}},
        _OverBoardWarnRegion{{{-900, -900}, {-10, -900}, {-10, -10}, {-900, -10}}},
        _OverBoardWarnRegion{{{100, 300}, {1100, 300}, {1100, 301}, {100, 301}}},
        _OverBoardWarnRegion{{{1279, 0}, {1400, 0}, {1400, 719}, {1279, 719}}}}) {
    // The second corner's column differs in each of these regions, so it names the case in a
    // failure.
    EXPECT_EQ(QmIsOverBoardWarnRegion(&odd), 0) << odd.tPoint[1].x;
    EXPECT_EQ(QmSetOverBoardWarnRegion(&odd), -1) << odd.tPoint[1].x;
  }
  EXPECT_EQ(QmIsOverBoardWarnRegion(&region), 1);
  // The channel looks every 0.24 s. By default the load must stay inside for 4 s, and the warning
  // ends once it has stayed outside for 1 s.
  Play(kChannel, 1.92, 6.72);
  // The looks fall on multiples of 0.24 s: the one at 5.76 s is too early for 1.92 + 4 = 5.92 s,
  // and the next is at 6.00 s.
  EXPECT_NEAR(FirstTime(EVENT_OVERBOARD).value_or(0), 6, 0.01) << "the first look after 5.92 s";
  EXPECT_EQ(Last().nEventType, EVENT_OVERBOARD) << "the load gone since the look at 6.72 s";
  // The load leaves at 6.5 s, so the look at 6.48 s still saw it. This stretch ends with the look
  // at 7.68 s, short of the 1 s outside; the next, at 7.92 s, is past it.
  Play(kChannel, 6.72, 7.92);
  EXPECT_EQ(Last().nEventType, EVENT_OVERBOARD) << "gone for 0.96 s";
  Play(kChannel, 7.92, 8.16);
  EXPECT_EQ(Last().nEventType, 0u) << "gone for 1.2 s";
}

}  // namespace
