/*
 * Checks how the store turns the host's camera, blind-spot and door records into its own units and
 * regions and back, and which blind-spot records the validity checks refuse. Records are built as
 * raw bytes, read as the host's structures and handed to the store, whose regions are then
 * compared point by point. The validity tests skip the store: they start from one good record and
 * spoil it.
 */
#include "adas_svc/base/zq_tool.h"
#include "tests/params/terminal.h"

namespace test {
namespace {

using namespace zq::rpc;
using testing::ElementsAre;
using Conversion = Terminal;
using Record = tagAsiCVemla_BSDDEMARCATE;

/// x, y of the six points of one of a region's areas.
std::array<int32_t, 12> Area(const _BsdWarnRegion* region, size_t index) {
  return As<std::array<int32_t, 12>>(Slice(Raw(*region), 48 * index, 48));
}

// Three outlines of five x, y pairs start at bytes 16, 36 and 56, each running from the roof point
// down the left side, along the base and up the right. The points are the same whatever size is
// given.
Bytes Pentagons(uint32_t width, uint32_t height) {
  Bytes record = With(Bytes(80), 0, "04 00 10");
  Put<uint32_t>(record, 4, {width, height, 50});
  Put<uint16_t>(record, 16, {640, 500, 400, 540, 300, 700, 980, 700, 880, 540});
  Put<uint16_t>(record, 36, {640, 300, 300, 340, 200, 710, 1080, 710, 980, 340});
  Put<uint16_t>(record, 56, {640, 100, 200, 140, 0, 720, 1280, 720, 1080, 140});
  return record;
}

void SetDemarcation(const Bytes& bytes) {
  const auto record = As<Record>(bytes);
  Store().SetAdapterAsiBsdDemarcate(&record);
}

// From byte 4 come the width, the height and x1, y1, x2, y2 of each of two doors; numbers left out
// stay 0.
void SetDoors(const char* head, std::initializer_list<uint16_t> numbers) {
  Bytes bytes = With(Bytes(24), 0, head);
  Put(bytes, 4, numbers);
  const auto record = As<CVemla_tagWATERINJECEYIONParam>(bytes);
  Store().SetAdapterAsiPassenger(&record);
}

TEST_F(Conversion, TheForwardCameraBecomesMillimetresAndComesBackUnchanged) {
  // The expected length of 6263 mm comes from the last field: 501 x 12.5 is 6262.5, which goes up
  // to the next whole millimetre.
  const tagAsiCVemla_ADASCAMPARAM camera = {150, 20, 100, 241, 401, 501};
  Store().SetAdapterAsiADASCam(&camera);
  // The last two numbers are 2500 and 3000, for a focal length of 2.5 and a pixel size of 0.003.
  const auto lens = As<CVemla_CameraInter>(Hex("00 00 00 00 55 01 00 00 C4 09 00 00 B8 0B 00 00"));
  Store().SetAdapterAdasCamInter(&lens);
  const _CameraCalibration& mm = Store().GetQmAdasCalibParams()->camera;
  // The camera stands 1000 mm from the left side of a vehicle 2410 mm wide: 205 mm off its centre.
  EXPECT_THAT((As<std::array<int32_t, 6>>(Raw(mm))), ElementsAre(6263, 2410, 205, 200, -800, 1500));
  EXPECT_FLOAT_EQ(mm.fCameraFocus, 2.5F);
  EXPECT_FLOAT_EQ(mm.fCameraDx, 0.003F);
  EXPECT_EQ(Raw(*Store().GetAdapterAsiADASCam()), Raw(camera));
}

TEST_F(Conversion, TheBlindSpotCamerasAnglesAreTruncatedOnTheWayBack) {
  CVemla_BSDCameraCalibParam camera{};
  camera.uPitch = 251;
  camera.uYaw = 1234;
  camera.uCameraDx = 42'000;
  const _QmBsdCalibParams calibration = Store().CvtAsiBsdCamToQmCalib(camera);
  EXPECT_FLOAT_EQ(calibration.fYaw, 1.234F);
  EXPECT_FLOAT_EQ(calibration.fCameraDx, 0.0042F);
  Store().CvtQmCalibToAsiBsdCam(calibration, camera);
  // As a float 0.251 lies just below its decimal value, so a thousand times it is cut to 250,
  // whereas 1234 survives.
  EXPECT_EQ(camera.uPitch, 250);
  EXPECT_EQ(camera.uYaw, 1234);
}

TEST_F(Conversion, BandsBecomeTheAreasBetweenNeighbouringEdges) {
  // A record without a size is in the reference size.
  for (const char* width : {"00 05", "00 00"}) {
    SetDemarcation(With(Demarcation(2, 1), 4, width));
    const _BsdWarnRegion* region = Store().GetBsdWarnRegion(3);
    // An area runs down one edge and up the next: (100, 50), (110, 700), then (500, 690), (200,
    // 50). The fourth point is repeated to fill six.
    EXPECT_THAT(Area(region, 0),
                ElementsAre(100, 50, 110, 700, 500, 690, 200, 50, 200, 50, 200, 50));
    EXPECT_THAT(Area(region, 1),
                ElementsAre(200, 50, 500, 690, 800, 680, 300, 70, 300, 70, 300, 70));
    EXPECT_THAT(Area(region, 2),
                ElementsAre(300, 70, 800, 680, 1280, 670, 400, 80, 400, 80, 400, 80));
    EXPECT_EQ(Raw(Store().GetAdapterAsiBsdParamExt(3)->Demarcate), Demarcation(2, 1));
  }
}

TEST_F(Conversion, PolylinesAreScaledAndEachCameraRemembersItsLayout) {
  SetDemarcation(Pentagons(640, 180));
  const _BsdWarnRegion* region = Store().GetBsdWarnRegion(4);
  // Points are scaled by the record's size over 1280 x 720: 640 becomes 320 across, and 100
  // becomes 25 down.
  EXPECT_THAT(Area(region, 2), ElementsAre(320, 25, 100, 35, 0, 180, 640, 180, 540, 35, 540, 35));
  SetDemarcation(Pentagons(640, 360));
  EXPECT_EQ(Raw(Store().GetAdapterAsiBsdParam(4, 0)->Demarcate), Pentagons(640, 360));

  // With -1 for both version fields a camera uses its own remembered layout, which is 0 for camera
  // 5 as it was never set. Naming camera 4 borrows its 16, and an explicit 15 gives 0. Cameras 6
  // and 9 and version -2 are refused.
  const struct {
    int position, version_position, version, layout;  // layout -1: refused
  } cases[] = {{4, -1, -1, 16}, {5, -1, -1, 0},  {5, 4, -1, 16}, {4, 4, 15, 0},
               {4, 6, -1, -1},  {4, -1, -2, -1}, {9, -1, -1, -1}};
  for (const auto& c : cases) {
    Record out{};
    const int done =
        Store().CvtQmRegionToAsiBsdParam(region, &out, c.position, c.version_position, c.version);
    EXPECT_EQ(done == 1 ? out.Version : -1, c.layout) << &c - cases;
  }
}

TEST_F(Conversion, ADoorWithoutAUsableRectangleGetsTheDefaultRegion) {
  const auto default_door = ElementsAre(320, 144, 320, 288, 960, 288, 960, 144, 960, 144, 960, 144);
  const auto door = [](int index) { return Area(Store().GetAdapterAsiPassengerRegion(index), 2); };
  // The first door has equal left and right sides, so it has no width; the second is valid and is
  // halved by the scale.
  SetDoors("01 55 11", {640, 360, 100, 40, 100, 80, 20, 40, 640, 360});
  EXPECT_THAT(door(0), default_door);
  EXPECT_THAT(door(1), ElementsAre(10, 20, 10, 180, 320, 180, 320, 20, 320, 20, 320, 20));
  SetDoors("01 55 11", {640, 360, 1, 1, 641, 2, 1, 1, 2, 361});
  EXPECT_THAT(door(0), default_door);
  EXPECT_THAT(door(1), default_door);
  // A size of 1 x 1 scales every rectangle to a point; one of every bit set scales this one out of
  // the picture, and the first over all of it.
  SetDoors("01 55 11", {1, 1, 0, 0, 1, 1, 0, 0, 1, 1});
  EXPECT_THAT(door(0), default_door);
  EXPECT_THAT(door(1), default_door);
  // The second door starts at 100 x 65535 / 1280, about 5119, far beyond the right edge at 1280.
  SetDoors("01 55 11", {65535, 65535, 0, 0, 65535, 65535, 100, 100, 200, 200});
  EXPECT_EQ(Area(Store().GetAdapterAsiPassengerRegion(0), 2).front(), 0);
  EXPECT_THAT(door(1), default_door);

  // The host reads back the doors in force, in a record of any kind.
  SetDoors("00 00 00", {});
  EXPECT_EQ(Store().GetAdapterAsiPassenger()->Rect[1].x2, 960);
  // The second door is two pixels each way, which is large enough, so it is the third byte, 01 and
  // not 11, that keeps it out.
  SetDoors("01 55 01", {1280, 720, 1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_THAT(door(1), default_door);
  EXPECT_EQ(Store().GetAdapterAsiPassenger()->Rect[1].x2, 960);
  // In a record of 1 x 1 the default comes back as large as its fields go, not wrapped to a small
  // rectangle elsewhere: 320 x 1280 is 409,600.
  SetDoors("01 55 01", {1, 1, 1, 2, 3, 4, 5, 6, 7, 8});
  // Cut to 16 bits, 409,600 would come back as 16,384.
  const CVemla_HostRect back = Store().GetAdapterAsiPassenger()->Rect[0];
  EXPECT_THAT((std::array{back.x1, back.y1, back.x2, back.y2}),
              ElementsAre(65535, 65535, 65535, 65535));

  // The door camera works in half-size pixels: a door of one column or row of the picture halves
  // to none and is refused as the camera would; one of two is taken.
  SetDoors("01 55 11", {1280, 720, 100, 40, 101, 400, 100, 40, 400, 41});
  // Columns 100 and 101 both halve to 50, which leaves no width, while 100 and 102 give 50 and 51.
  // The second door fails likewise in its rows.
  EXPECT_THAT(door(0), default_door);
  EXPECT_THAT(door(1), default_door);
  SetDoors("01 55 11", {1280, 720, 100, 40, 102, 400, 100, 40, 400, 42});
  EXPECT_THAT(door(0), ElementsAre(100, 40, 100, 400, 102, 400, 102, 40, 102, 40, 102, 40));
  EXPECT_THAT(door(1), ElementsAre(100, 40, 100, 42, 400, 42, 400, 40, 400, 40, 400, 40));
}

// ---- Validity ----

template <typename Coordinate>
void ExpectOnlyTheOriginalValid(bool (*is_valid)(const Record*), const Bytes& valid,
                                std::initializer_list<std::pair<size_t, Coordinate>> faults) {
  x_log_set_filter_level(0);
  auto record = As<Record>(valid);
  EXPECT_TRUE(is_valid(&record));
  EXPECT_FALSE(is_valid(nullptr));
  // Every fault goes into a fresh copy of the good record, so a refusal can only come from that
  // one value.
  for (const auto& [offset, value] : faults) {
    Bytes changed = valid;
    Put(changed, offset, Raw(value));
    record = As<Record>(changed);
    EXPECT_FALSE(is_valid(&record)) << value << " at " << offset;
  }
}

TEST(RegionCheck, PentagonsLieInTheImageWithTheirRoofAboveTheirBase) {
  // Touching is refused as well as crossing: byte 18 lowers the first roof from 500 to its base at
  // 700, and byte 20 moves the left shoulder onto the right one at 880. The edges 1280 and 720 are
  // themselves allowed.
  ExpectOnlyTheOriginalValid<uint16_t>(ZqTool::IsValidPentagonBsdParam, Pentagons(1280, 720),
                                       {{72, 1281},
                                        {66, 721},
                                        {18, 700},
                                        {42, 710},
                                        {74, 720},
                                        {30, 540},
                                        {20, 880},
                                        {44, 980},
                                        {68, 200}});
}

TEST(RegionCheck, SideViewsRunOutwardsFromTheCollisionLine) {
  ExpectOnlyTheOriginalValid<uint32_t>(ZqTool::IsValidRightBackBsdParam, Demarcation(3, 1),
                                       {{12, 51},
                                        {68, 51},
                                        {28, 721},
                                        {44, 79},
                                        {40, 1281},
                                        {32, 1281},
                                        {16, 200},
                                        {56, 500},
                                        {48, 400}});

  Bytes mirrored = Demarcation(3, 2);
  // The x values stand 8 bytes apart, so this step mirrors them and leaves each y alone.
  for (size_t x = 16; x < 80; x += 8)
    Put(mirrored, x, Raw(1280 - As<uint32_t>(Slice(mirrored, x, 4))));
  ExpectOnlyTheOriginalValid<uint32_t>(ZqTool::IsValidRightForntBsdParam, mirrored,
                                       {{12, 51}, {16, 1281}, {24, 1281}, {64, 1180}, {40, 480}});
  const auto record = As<Record>(mirrored);
  EXPECT_FALSE(ZqTool::IsValidRightBackBsdParam(&record));
}

TEST(RegionCheck, FisheyeLinesAreLevelAndNestUpwards) {
  Bytes lines(80);
  // The lines lie at rows 720, 0, 300 and 500, so their order in the record is not their order in
  // the picture. The size fields stay 0, yet 1280 still bounds the columns.
  Put<uint32_t>(lines, 16,
                {1, 720, 1280, 720, 300, 0, 900, 0, 300, 300, 900, 300, 100, 500, 1100, 500});
  ExpectOnlyTheOriginalValid<uint32_t>(
      ZqTool::IsValidFishEyeBsdParam, lines,
      {{16, 0}, {24, 1281}, {60, 301}, {32, 299}, {40, 901}, {32, 901}, {72, 899}});
  // Both ends move together, so the line stays level and only its row is wrong: 721 is below the
  // picture, and 500 meets the line already there.
  for (const auto& [line, y] : {std::pair<size_t, uint32_t>{16, 721}, {48, 500}}) {
    Bytes moved = lines;
    Put(moved, line + 4, Raw(y));
    Put(moved, line + 12, Raw(y));
    const auto record = As<Record>(moved);
    EXPECT_FALSE(ZqTool::IsValidFishEyeBsdParam(&record)) << y;
  }
}

}  // namespace
}  // namespace test
