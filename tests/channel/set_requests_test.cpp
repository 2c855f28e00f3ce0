// What a host sees of its SET requests: when they are taken, which are notified and written back,
// and which GETs do not give back what was set.

#include <algorithm>

#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SetRequests : public ChannelTest {
 protected:
  /// Sends vehicle states until the algorithm manager has got `message`, which the changes send
  /// a second after the state that wrote them back; false if it has not come in 30 s.
  [[nodiscard]] bool AwaitApplied(int message) {
    constexpr int kStatePeriodMs = 100, kPatienceMs = 30'000;
    for (int waited_ms = 0; waited_ms < kPatienceMs; waited_ms += kStatePeriodMs) {
      host_->Request(sim::kApiRealTime, Bytes());
      const std::vector<int> messages = core_->Take().messages;
      if (std::find(messages.begin(), messages.end(), message) != messages.end()) return true;
      zq::osal::sleep_ms(kStatePeriodMs);
    }
    return false;
  }
};

constexpr uint32_t kNotifyChange = 192, kStoreImage = 143;

std::vector<uint32_t> CommonIndications(const std::vector<sim::Message>& messages) {
  std::vector<uint32_t> ids;
  for (const sim::Message& message : messages) {
    if (message.header.type == sim::kIndication) ids.push_back(message.common_id);
  }
  return ids;
}

const Bytes kLens = Hex("00 00 00 00 55 01 00 00") + Words({4000, 3000});

// The cargo box's side as a trapezoid of the 1280 x 720 picture.
const Bytes kLoadRegion =
    Hex("00 05 D0 02  F4 01 3C 00 90 01 94 02  70 03 94 02 0C 03 3C 00  55") + Bytes(15);

// The right rear blind-spot camera 1.8 m up, 6 mm lens, 4.2 um pixels, bands to 1, 2 and 3 m.
const Bytes kBsdCamera = Hex("55 03 01 00  08 07 00 00") + Words({6000, 42'000}) +
                         Hex("00 00 00 00 C0 03 78 00  E8 03 D0 07 B8 0B 10 27") + Bytes(16);

// The host's first initialisation of the process makes the configuration manager, which then stays:
// this begins without one.
TEST_F(SetRequests, AreTakenFromTheFirstVehicleStateAfterTheLoadIsNotified) {
  RunInOwnProcess([&] {
    constexpr uint8_t kLoadEnded = 2;
    host_->KeepEeprom();
    host_->Request(sim::kApiInit);
    ASSERT_EQ(Result(196, With(Bytes(296), 0, {0x25})), 0);
    const std::vector<sim::Message> notes = Drain();
    ASSERT_TRUE(std::any_of(notes.begin(), notes.end(), [](const sim::Message& note) {
      return note.common_id == kNotifyChange && note.payload.at(1) == kLoadEnded;
    }));

    const Bytes speeds = With(Bytes(48), 1, {0x55});
    EXPECT_EQ(Result(34, speeds), -13);
    host_->Send(sim::kApiRealTime, Bytes());  // No need to wait: requests are served in order.
    EXPECT_EQ(Result(34, speeds), 0);
  });
}

TEST_F(SetRequests, OnlyThoseOfTheImagesRecordsAreNotifiedAndWrittenBack) {
  MakeReady();
  host_->Request(sim::kApiRealTime, Bytes());  // Writes back what the start left to write.
  Drain();
  const struct {
    uint32_t id;
    Bytes record;
    bool in_image;
  } kCases[] = {
      {34, With(Bytes(48), 1, {0x55}), true},
      {98, With(Bytes(68), 1, {0x55}), true},
      {108, With(Bytes(40), 0, {0x55, 0, 18}), true},
      {110, Bytes(56), true},
      {123, kBsdCamera, true},
      {217, Bytes(24), true},
      {219, Bytes(8), true},
      {5, Bytes(92), false},
      {9, Bytes(312), false},
      {36, Bytes(80), false},
      {137, Bytes(32), false},
      {139, kLens, false},
      {198, Bytes(16), false},
  };
  for (const auto& [id, record, in_image] : kCases) {
    EXPECT_EQ(Result(id, record), 0) << id;
    const std::vector<uint32_t> at_once = CommonIndications(Drain());
    host_->Request(sim::kApiRealTime, Bytes());
    const std::vector<uint32_t> with_next_state = CommonIndications(Drain());
    if (in_image) {
      EXPECT_THAT(at_once, ElementsAre(kNotifyChange)) << id;
      EXPECT_THAT(with_next_state, ElementsAre(kStoreImage)) << id;
    } else {
      EXPECT_THAT(at_once, IsEmpty()) << id;
      EXPECT_THAT(with_next_state, IsEmpty()) << id;
    }
  }
}

// A window that no speed falls in would stop its function for good, so it is refused; one of 0 to 0
// runs its function while the vehicle stands, which a host may mean, and is taken.
TEST_F(SetRequests, AFeedWindowThatHoldsNoSpeedIsRefused) {
  constexpr size_t kDriverWindow = 20 + 24;
  MakeReady();
  const Bytes valid = With(Bytes(188), 0, {1, 0x55});
  const auto stored = [] {
    const CVemla_CtrlAlgoFeed feed = *zq::rpc::LockedParams()->AsiGetAlgoFeedCtrlInfo();
    return std::vector<int>{feed.uValid, feed.Dsm.uEnable, feed.Dsm.uLowSpeed, feed.Dsm.uHighSpeed};
  };
  const std::vector<int> before = stored();
  EXPECT_EQ(Result(58, With(valid, kDriverWindow, {0, 1, 30, 10})), -3);
  EXPECT_EQ(Result(58, With(valid, kDriverWindow, {0, 1, 1, 0})), -3);
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(Result(58, With(valid, kDriverWindow, {0, 0, 30, 10})), 0) << "a window that is off";
  EXPECT_EQ(Result(58, With(valid, kDriverWindow, {0, 1, 0, 0})), 0);
  EXPECT_THAT(stored(), ElementsAre(0x55, 1, 0, 0));
  EXPECT_EQ(Result(58, With(valid, kDriverWindow, {0, 1, 10, 255})), 0);
  EXPECT_THAT(stored(), ElementsAre(0x55, 1, 10, 255));
}

TEST_F(SetRequests, SomeGetsDoNotGiveBackWhatWasSet) {
  MakeReady();
  EXPECT_EQ(Result(219, Hex("01 55 01 0A 14 00 1E 05")), 0);
  const sim::Message configuration = host_->Common(218);
  EXPECT_EQ(configuration.header.result, -3);
  EXPECT_THAT(configuration.payload, IsEmpty());

  const Bytes installation = Get(113);
  EXPECT_EQ(Result(139, kLens), 0);
  EXPECT_EQ(Get(113), installation) << "the lens is no part of the installation";

  const Bytes extended = With(With(Pattern(40), 0, {0x55, 40, 18, 0}), 33, {12, 36, 35});
  EXPECT_EQ(Result(108, extended), 0);
  EXPECT_EQ(Get(109), With(extended, 33, {2})) << "a blind-spot switch of 10 or more loses 10";
}

// A lens that no forward camera has would leave the collision warning blind or false: it is
// refused, and neither stored nor calibrated with. The narrowest and the widest lens are taken.
TEST_F(SetRequests, ALensThatNoForwardCameraHasIsRefusedAndLeavesTheLensInForce) {
  static constexpr int kCalibrateForward = 3;
  const auto lens = [](uint32_t focus_um, uint32_t pitch_nm) {
    return Hex("00 00 00 00 55 01 00 00") + Words({focus_um, pitch_nm});
  };
  const auto stored_focus_mm = [] {
    return zq::rpc::LockedParams()->GetQmAdasCalibParams()->camera.fCameraFocus;
  };
  const auto calibrated = [this] {
    const std::vector<int> messages = core_->Take().messages;
    return std::count(messages.begin(), messages.end(), kCalibrateForward);
  };
  MakeReady();
  ASSERT_EQ(Result(139, lens(4000, 3000)), 0);
  EXPECT_EQ(calibrated(), 1);
  const struct {
    const char* name;
    uint32_t focus_um, pitch_nm;
  } kRefused[] = {
      {"focus 0", 0, 3000},
      {"focus 1 um", 1, 3000},
      {"focus 100 mm: 33,333 pixels", 100000, 3000},
      {"focus UINT32_MAX", UINT32_MAX, 3000},
      {"every bit set", UINT32_MAX, UINT32_MAX},
      {"pitch 0", 4000, 0},
      {"pitch UINT32_MAX: 1 pixel", 4000, UINT32_MAX},
      {"365 pixels", 1095, 3000},
      {"4,905 pixels", 14715, 3000},
  };
  for (const auto& c : kRefused) {
    EXPECT_EQ(Result(139, lens(c.focus_um, c.pitch_nm)), -3) << c.name;
    EXPECT_EQ(calibrated(), 0) << c.name;
    EXPECT_FLOAT_EQ(stored_focus_mm(), 4.0f) << c.name;
  }
  for (const uint32_t focus_um : {1110u, 14700u}) {  // 370 and 4,900 pixels.
    EXPECT_EQ(Result(139, lens(focus_um, 3000)), 0) << focus_um;
    EXPECT_EQ(calibrated(), 1) << focus_um;
    EXPECT_FLOAT_EQ(stored_focus_mm(), focus_um / 1000.0f) << focus_um;
  }
  EXPECT_EQ(Result(139, With(lens(0, 0), 4, {0x54})), 0) << "not valid: answered 0, not taken";
  EXPECT_EQ(calibrated(), 0);
}

TEST_F(SetRequests, OnlyPassengerRegionsReachTheirGetBeforeTheNextStart) {
  constexpr int kRegionsApplied = 24, kOverloadApplied = 8;
  MakeReady();
  const Bytes regions_before = Get(216);
  // 1280 x 720, the front door from (100, 50) to (300, 200), the rear one from (400, 60) to
  // (600, 260).
  const Bytes doors =
      Hex("03 55 00 00 00 05 D0 02  64 00 32 00 2C 01 C8 00  90 01 3C 00 58 02 04 01");

  EXPECT_EQ(Result(217, doors), 0);
  EXPECT_EQ(Result(125, kLoadRegion), 0);  // Its change, applied with the regions', shows when.
  ASSERT_TRUE(AwaitApplied(kOverloadApplied));
  EXPECT_EQ(Get(216), regions_before) << "water-injection regions";

  const Bytes passenger_doors = With(doors, 2, {17});
  EXPECT_EQ(Result(217, passenger_doors), 0);
  ASSERT_TRUE(AwaitApplied(kRegionsApplied));
  EXPECT_EQ(Get(216), passenger_doors);
}

TEST_F(SetRequests, TheRegionsGetGivesTheDoorsInForceWhateverTheRecordsKind) {
  constexpr int kOverloadApplied = 8;
  MakeReady();
  // Water-injection regions of 640 x 360. A restore, like the next start, puts what the image
  // holds in force.
  const Bytes water =
      Hex("01 55 00 00 80 02 68 01  64 00 32 00 2C 01 C8 00  90 01 3C 00 58 02 04 01");
  ASSERT_EQ(Result(217, water), 0);
  ASSERT_EQ(Result(190, Bytes(2)), 0);
  ASSERT_EQ(Result(125, kLoadRegion), 0);  // Its change, applied with the restore, shows when.
  ASSERT_TRUE(AwaitApplied(kOverloadApplied));

  // No door has a region of its own, so both have the default one, (320, 144) to (960, 288) of
  // 1280 x 720, given in the record's units: scaled by 1280 / 640 and 720 / 360.
  Bytes doors;
  for (const uint16_t value : {640, 288, 1920, 576, 640, 288, 1920, 576}) {
    doors.push_back(static_cast<uint8_t>(value));
    doors.push_back(static_cast<uint8_t>(value >> 8));
  }
  EXPECT_EQ(Get(216), With(water, 8, doors));
}

}  // namespace
}  // namespace test
