/*
 * Checks the blind spot object from a delivered result to what the host hears: where a target must
 * stand, which classes count, and how speed and time hold warnings back. Parameters are edited
 * before a camera starts, and the region follows the start. Two outputs are read separately:
 * alarms, which obey the warning interval, and the indication, whose level goes to 1 for a target
 * and back to 0.
 */
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "tests/algo/algo_fixture.h"

namespace test {
namespace {

constexpr uint32_t kBsdIndication = 199;

class BlindSpot : public AlgoTest {
 protected:
  BlindSpot() {
    // The interval is in seconds. At 1, probes that are a second apart do not hold each other
    // back.
    EditExt([](auto& ext) {
      ext.u8BsdEnable = 1;
      ext.u16BsdDuaTime = 1;
    });
    SetSpeed(15);
  }

  void StartCamera(int channel, int position, const _BsdWarnRegion& region = {}) {
    bsd_ = Start<th_bsd>(channel, position);
    bsd_->SetBsdRegion(&region);
  }

  void Show(uint32_t event, int object_class = 1, uint32_t duration_ms = 40) {
    AlgoTest::Show(bsd_->GetDataChannel(),
                   ResultOf(event, {Object(3, object_class, 600, 400, 700, 600)}), duration_ms);
  }

  // Waits out the interval first, then delivers a small box whose target point is exactly (x, y):
  // for x = 640 it spans 635 to 645.
  bool Warns(int x, int y, int object_class = 1) {
    Advance(1000);
    layer.Deliver(bsd_->GetDataChannel(),
                  ResultOf(EVENT_BSD_WARN, {Object(3, object_class, x - 5, y - 9, x + 5, y)}));
    return !TakeAlarms().empty();
  }

  // Byte 1 of a record is the level: 1 while a target is shown, 0 once it is cleared.
  std::vector<int> TakeLevels() {
    std::vector<int> levels;
    for (const Bytes& record : TakeIndications(kBsdIndication)) levels.push_back(record.at(1));
    return levels;
  }

  std::unique_ptr<th_bsd> bsd_;
};

TEST_F(BlindSpot, AnInvalidFisheyeRegionGivesWayToTheDefaultTrapezoid) {
  EditInit([](auto& init) { init.BsdRightFront.uPro = 1; });
  const struct {
    int channel;
    int position;
    std::vector<cv::Point> outline;
  } cameras[] = {
      {DATA_CHANNEL_FISHEYE_RIGHT, 0, {{36, 713}, {1243, 713}, {1134, 351}, {145, 351}}},
      {DATA_CHANNEL_FISHEYE_FRONT, 4, {{245, 713}, {952, 713}, {843, 344}, {354, 344}}},
  };
  for (const auto& camera : cameras) {
    StartCamera(camera.channel, camera.position);
    const _BsdWarnRegion& given = layer.regions.at(camera.channel);
    EXPECT_EQ(given.tFirstRegionPoint[1].x, camera.outline[1].x);
    EXPECT_EQ(given.tThirdRegionPoint[5].y, camera.outline[3].y);

    // Rows count downwards, so this is 20 rows nearer than the upper edge: 371 for the right
    // camera, 364 for the front one.
    const int first_row = camera.outline[3].y + 20;  // The far end is left out.
    // Starts one step above the first row that warns, so each column is also probed where it must
    // stay silent.
    for (int y = first_row - 49; y <= 713; y += 49) {
      for (int x = 10; x <= 1280; x += 13) {
        // A point on the edge gives 0 and counts as inside.
        const bool inside = cv::pointPolygonTest(camera.outline, cv::Point(x, y), false) >= 0;
        ASSERT_EQ(Warns(x, y), inside && y >= first_row) << x << ", " << y;
      }
    }
    EXPECT_FALSE(Warns(640, first_row - 1));
  }
}

TEST_F(BlindSpot, ASideCameraKeepsItsRegionAndWarnsInsideTheSlantedOuterEdge) {
  _BsdWarnRegion region{};
  region.tThirdRegionPoint[2] = {200, 700};
  region.tThirdRegionPoint[3] = {500, 100};
  StartCamera(DATA_CHANNEL_BSD_RIGHT_FRONT, ASI_BSD_RIGHT_FRONT, region);
  EXPECT_EQ(std::memcmp(&layer.regions.at(DATA_CHANNEL_BSD_RIGHT_FRONT), &region, sizeof region),
            0);
  // The edge runs from (200, 700) to (500, 100), so halfway up, at y = 400, it passes x = 350. The
  // later probes lie one pixel outside: left of the edge, above its top end, and beyond column
  // 1280.
  EXPECT_TRUE(Warns(350, 400));
  EXPECT_FALSE(Warns(349, 400));
  EXPECT_FALSE(Warns(800, 99));
  EXPECT_FALSE(Warns(1281, 400));
}

TEST_F(BlindSpot, TheHostsProfileChoosesTheClasses) {
  const struct {
    uint8_t profile;
    std::vector<int> classes;
  } cases[] = {
      {0x01, {1, 7}}, {0x04, {2, 3, 4, 5, 6, 7}}, {0x06, {1, 2, 3, 4, 5, 6, 7}}, {0x08, {7}}};
  for (const auto& c : cases) {
    EditInit([&](auto& init) { init.BsdRear.uPro = c.profile; });
    StartCamera(DATA_CHANNEL_FISHEYE_REAR, ASI_BSD_REAR);
    std::vector<int> warned;
    for (int object_class = 0; object_class <= 8; ++object_class) {
      if (Warns(640, 600, object_class)) warned.push_back(object_class);
    }
    EXPECT_EQ(warned, c.classes) << int{c.profile};
  }
}

TEST_F(BlindSpot, TheIndicationShowsTheTargetAndThenClears) {
  StartCamera(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
  Show(EVENT_BSD_WARN);
  // From byte 6 on stands the box, low byte first: 0x58, 2 is 600, then 400, 700 and 600.
  Bytes expected = {4, 1, 2, 17, 5, 0, 0x58, 2, 0x90, 1, 0xBC, 2, 0x58, 2};
  expected.resize(36);
  expected[34] = 1;
  EXPECT_THAT(TakeIndications(kBsdIndication), ElementsAre(expected));

  // Four results without the event are too few to clear the indication; within ten more it is
  // cleared, once.
  Show(0, 1, 4 * 40);
  EXPECT_THAT(TakeLevels(), IsEmpty());
  Show(0, 1, 10 * 40);
  EXPECT_THAT(TakeLevels(), ElementsAre(0));
}

TEST_F(BlindSpot, TheCycleClearsTheIndicationWhenResultsStop) {
  StartCamera(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
  // The second episode shows that a cleared indication can be raised and cleared again.
  for (int episode = 0; episode < 2; ++episode) {
    Show(EVENT_BSD_WARN);
    for (int cycle = 0; cycle < 2; ++cycle) bsd_->OnEnvent();
    EXPECT_THAT(TakeLevels(), ElementsAre(1));
    for (int cycle = 0; cycle < 10; ++cycle) bsd_->OnEnvent();
    EXPECT_THAT(TakeLevels(), ElementsAre(0, 0, 0));
  }
}

TEST_F(BlindSpot, OverlayType2ShowsTargetsWithoutAWarning) {
  StartCamera(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
  bsd_->SetWaterMask(2);
  Show(0, 1, 2 * 40);
  AlgoTest::Show(DATA_CHANNEL_FISHEYE_FRONT, ResultOf(0), 8 * 40);
  EXPECT_THAT(TakeLevels(), ElementsAre(1, 1, 0));
}

// The standstill withholds the warnings that come due while the person stays, and these use up
// nothing: the first warning after the vehicle moves off is not held back by a whole interval.
TEST_F(BlindSpot, AWarningWithheldAtRestComesAsSoonAsTheVehicleMovesOff) {
  EditExt([](auto& ext) { ext.u16BsdDuaTime = 300; });
  EditInit([](auto& init) { init.FuncProp = 1; });
  StartCamera(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
  SetSpeed(0);
  Show(EVENT_BSD_WARN, 1, 3000);
  EXPECT_THAT(TakeAlarms(), SizeIs(1));
  Show(EVENT_BSD_WARN, 1, 300'000);
  EXPECT_THAT(TakeAlarms(), IsEmpty());
  // SetSpeed could advance the clock; a bare report leaves the very next frame to bring the
  // warning.
  ReportSpeed(4);
  Show(EVENT_BSD_WARN);
  EXPECT_THAT(TakeAlarms(), SizeIs(1));
}

TEST_F(BlindSpot, AtRestAPersonWhoStaysIsWarnedOfOnce) {
  EditInit([](auto& init) { init.FuncProp = 1; });
  StartCamera(DATA_CHANNEL_FISHEYE_FRONT, ASI_BSD_FRONT);
  SetSpeed(0);
  Show(EVENT_BSD_WARN, 1, 3000);
  EXPECT_THAT(TakeAlarms(), SizeIs(1));
  // After 1.2 s without results the person counts as newly arrived and is warned of again.
  Advance(1200);
  Show(EVENT_BSD_WARN, 1, 3000);
  EXPECT_THAT(TakeAlarms(), SizeIs(1));
  SetSpeed(1);
  Show(EVENT_BSD_WARN, 1, 3000);
  // At 1 km/h the interval rules again: three warnings in 3 s.
  EXPECT_THAT(TakeAlarms(), SizeIs(3));
}

}  // namespace
}  // namespace test
