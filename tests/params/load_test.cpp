#include <cmath>
#include <limits>
#include <random>

#include "adas_svc/params/eeprom_codec.h"
#include "adas_svc/params/occlusion_config.h"
#include "platform/testing.h"
#include "tests/params/terminal.h"

namespace test {
namespace {

using namespace zq::rpc;
using testing::ElementsAre;
using Loading = Terminal;

/// Differs from the factory's in every record.
Bytes UsedImage() {
  Bytes image = FactoryImage();
  Put(image, 6, Ramp(20, 1));
  Put(image, 32, With(Ramp(56, 1), 48, "09 1E 00 00 80 02 68 01"));
  Put(image, 88, Hex("96 14 64 F0 90 01 F4 01"));
  Put(image, 96, Ramp(8, 70));
  Put(image, 104 + 2 * 92 + 12, Demarcation(3, 1));
  Put(image, 660, Ramp(36, 80));
  Put(image, 689, Hex("01"));     // the blind-spot warning on
  Put(image, 690, Hex("6F 6E"));  // blind-spot speeds up to 111 km/h from 110
  Put(image, 694, Hex("50 46"));  // face similarities 80 % and 70 %
  Put(image, 700, Ramp(76, 3));
  Put(image, 776, LoadRegion(120));
  Put(image, 876, Track(333));
  Put(image, 1132 + 5 * 48, Ramp(48, 9));
  Put(image, 1450, Ramp(26, 1));
  Put(image, 1662, Ramp(64, 100));
  Put(image, 1662, RampOfEvents(1));
  Put(image, 1728, With(Ramp(136, 1), 6, "01 FF"));
  Put(image, 1866, Ramp(46, 10));
  Put(image, 1912, Ramp(32, 200));
  return Slice(WriteBackOf(image), 0, 1944);
}

Bytes Damaged(Bytes image) {
  image.at(40) ^= 1;
  return image;
}

Bytes Package(uint8_t type, const Bytes& data) {
  Bytes package(32 + data.size());
  Put(package, 0, Bytes{'Z', 'Q', 'A', 'G', type, 0x55, 1});
  Put<uint32_t>(package, 20, {BitwiseCrc(data), static_cast<uint32_t>(data.size())});
  Put(package, 28, data);
  return package;
}

TEST_F(Loading, ABlankEepromGetsTheFactoryImageAndTheAlgorithmsStart) {
  for (const uint8_t erased : {0xFF, 0x00}) {
    PowerOn();
    manager_->EepData_V3_Rsp(View(Bytes(2048, erased)));
    manager_->MA_InitParam_Set(View(InitParamsOf(FactoryImage(), 0)));
    EXPECT_FALSE(manager_->IsReady());
    Run(250);
    EXPECT_TRUE(manager_->IsReady());
    Run(10'000);

    const auto sent = link_->Take();
    std::vector<uint32_t> ids;
    for (const auto& indication : sent.indications) ids.push_back(indication.id);
    ASSERT_THAT(ids, ElementsAre(142, 192, 192, 143));
    EXPECT_TRUE(Same(sent.indications[1].payload, NotificationOf(FactoryImage(), 4)));
    EXPECT_TRUE(Same(sent.indications[2].payload, NotificationOf(FactoryImage(), 2)));
    EXPECT_TRUE(Same(sent.indications[3].payload, WriteBackOf(FactoryImage())));
    EXPECT_TRUE(Same(Raw(*Store().GetNotifyParam()), sent.indications[2].payload));
    EXPECT_THAT(sent.messages, ElementsAre(17));
  }
}

TEST_F(Loading, AsksForTheImageEvery3sAndGivesTheHostsCopy20s) {
  PowerOn();
  Run(8750);
  EXPECT_EQ(Sent(142).size(), 3U);
  manager_->EepData_V3_Rsp(View(UsedImage()));
  manager_->EepData_V3_Rsp(View(FactoryImage()));  // answers a repeated request
  Run(20'000);
  EXPECT_TRUE(manager_->IsLoading());
  Run(750);
  EXPECT_TRUE(Same(LastSent(143), WriteBackOf(UsedImage())));
}

TEST_F(Loading, RecoversFromTheDiskCopyOrElseTheFactoryValues) {
  const Bytes used = UsedImage();
  const Bytes factory = FactoryImage();
  const Bytes other = With(used, 33, "63");
  const struct {
    const char* name;
    Bytes eeprom, copy, in_force, copy_after;
    bool eeprom_is_bad;
  } cases[] = {
      {"first good image", WriteBackOf(used), {}, used, used, false},
      {"newer than the copy", used, factory, used, used, false},
      {"copy damaged behind its CRC", used, Damaged(used), used, used, false},
      {"bad image", Damaged(factory), used, used, used, true},
      {"bad image, no copy", Damaged(used), {}, factory, {}, true},
      {"both bad", Damaged(used), other, factory, other, true},
      {"no payload, CRC 0", Sealed(Slice(factory, 0, 32)), used, used, used, true},
      {"good CRC, short of any version", Sealed(With(Slice(factory, 0, 1419), 4, "02 03")), used,
       used, used, true},
      {"good CRC, short of its version", Sealed(Slice(factory, 0, 1943)), used, used, used, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zq::platform::RemovePath(kBadCopy);
    Save(kGoodCopy, c.copy);
    PowerOn();
    manager_->EepData_V3_Rsp(View(c.eeprom));
    EXPECT_TRUE(Same(LastSent(192), NotificationOf(c.in_force, c.in_force == factory ? 4 : 1)));
    EXPECT_TRUE(Same(FinishLoading(), WriteBackOf(c.in_force)));
    EXPECT_EQ(zq::platform::ReadFile(kGoodCopy), c.copy_after);
    EXPECT_EQ(zq::platform::ReadFile(kBadCopy) == c.eeprom, c.eeprom_is_bad);
    Save(kRunTrack, Track());
  }
}

TEST_F(Loading, TheCopyOfAnOlderLayoutStandsInForADamagedImage) {
  Bytes older = UsedImage();
  Put<uint16_t>(older, 4, {0x302});
  older = Sealed(Slice(older, 0, 1420));
  // That layout ends before the later records, which keep the factory's values.
  Bytes in_force = UsedImage();
  for (const auto& [offset, size] : {std::pair{1448, 28}, {1660, 68}, {1728, 136}, {1864, 80}}) {
    Put(in_force, offset, Slice(FactoryImage(), offset, size));
  }
  zq::platform::RemovePath(kGoodCopy);
  EXPECT_TRUE(Same(Boot(older), WriteBackOf(in_force)));
  EXPECT_EQ(zq::platform::ReadFile(kGoodCopy), older);

  PowerOn();
  manager_->EepData_V3_Rsp(View(Damaged(UsedImage())));
  EXPECT_TRUE(Same(LastSent(192), NotificationOf(in_force, 1)));
  EXPECT_TRUE(Same(FinishLoading(), WriteBackOf(in_force)));
  EXPECT_EQ(zq::platform::ReadFile(kGoodCopy), older);
}

TEST_F(Loading, AWriteThatFailsHalfWayLeavesThePreviousCopy) {
  Save(kGoodCopy, FactoryImage());
  PowerOn();
  zq::platform::testing::Fail(zq::platform::testing::Call::kFileWrite);
  manager_->EepData_V3_Rsp(View(UsedImage()));
  EXPECT_EQ(zq::platform::ReadFile(kGoodCopy), FactoryImage());
  EXPECT_TRUE(Same(FinishLoading(), WriteBackOf(UsedImage())));
}

TEST_F(Loading, EachLayoutVersionGivesOnlyItsOwnRecords) {
  const struct {
    uint16_t since;
    size_t offset, size;
  } later_records[] = {{0x303, 1660, 68},
                       {0x304, 1728, 136},
                       {0x305, 1864, 48},
                       {0x307, 1448, 28},
                       {0x308, 1912, 32}};
  for (uint16_t version = 0x302; version <= 0x308; ++version) {
    Bytes expected = UsedImage();
    size_t shortest = 1420;
    for (const auto& [since, offset, size] : later_records) {
      if (version < since) Put(expected, offset, Slice(FactoryImage(), offset, size));
      if (version >= since) shortest = std::max(shortest, offset + size);
    }
    Bytes stored = UsedImage();
    Put<uint16_t>(stored, 4, {version});
    Put(stored, 1476, Ramp(184, 1));  // reserved
    for (const size_t size : {shortest, stored.size()}) {
      EXPECT_TRUE(Same(Boot(Sealed(Slice(stored, 0, size))), WriteBackOf(expected)))
          << version << " " << size;
    }
  }
}

TEST_F(Loading, OlderExtendedRecordsLeaveTheNewerFieldsAtTheirDefaults) {
  const Bytes used = UsedImage();
  const struct {
    size_t record, size;
    const char* stored_head;
    const char* head_after;
    std::vector<std::pair<size_t, size_t>> taken;
  } cases[] = {
      {656, 40, "55 26 11 00", "55 28 12 00", {{4, 34}}},
      {656, 40, "54 08 10 00", "55 08 10 00", {{4, 4}}},
      {656, 40, "55 28 FF 00", "55 28 12 00", {}},
      {656, 40, "55 28 00 00", "55 28 12 00", {}},
      {1660, 68, "00 00", "05 55", {{2, 30}, {38, 18}}},
      {1660, 68, "02 55", "05 55", {{2, 30}, {38, 18}, {62, 3}}},
      {1660, 68, "03 55", "05 55", {{2, 30}, {38, 18}, {62, 4}}},
      {1660, 68, "04 55", "05 55", {{2, 64}}},
      {1660, 68, "06 55", "06 55", {{2, 64}}},
  };
  for (const auto& c : cases) {
    Bytes expected = With(Slice(FactoryImage(), c.record, c.size), 0, c.head_after);
    for (const auto& [at, count] : c.taken) Put(expected, at, Slice(used, c.record + at, count));
    const Bytes stored = With(With(used, 1726, "AA BB"), c.record, c.stored_head);
    EXPECT_TRUE(Same(Slice(Boot(Sealed(stored)), c.record, c.size), expected)) << c.stored_head;
  }
}

// The settings block is judged by the rule that the forward channel starts with: sizes, the
// vanishing point, the focal lengths across (104) and down (120) and the vehicle, each at its
// limit and one step past it.
TEST_F(Loading, OnlyAPlausibleTrackReplacesTheSettingsFile) {
  const std::pair<size_t, Bytes> faults[] = {
      {0, Raw(0)},        {12, Raw(-1)},       {52, Raw(1281)},     {52, Raw(0)},
      {56, Raw(-1)},      {60, Raw(999)},      {60, Raw(60001)},    {64, Raw(999)},
      {64, Raw(3001)},    {92, Raw(499.9F)},   {92, Raw(3000.1F)},  {92, Raw(NAN)},
      {92, Raw(1e9F)},    {104, Raw(0.0F)},    {104, Raw(NAN)},     {104, Raw(1e9F)},
      {104, Raw(369.9F)}, {120, Raw(4900.1F)}, {120, Raw(-1800.0F)}};
  for (const auto& [offset, value] : faults) {
    Bytes stored = UsedImage();
    Put(stored, 876 + offset, value);
    EXPECT_TRUE(Same(Slice(Boot(Sealed(stored)), 876, 208), Track())) << offset;
    EXPECT_EQ(zq::platform::ReadFile(kRunTrack), Track()) << offset;
  }
  const std::pair<size_t, Bytes> limits[] = {
      {52, Raw(1280)},    {56, Raw(0)},       {56, Raw(720)},     {60, Raw(1000)},
      {60, Raw(60000)},   {64, Raw(1000)},    {64, Raw(3000)},    {92, Raw(500.0F)},
      {92, Raw(3000.0F)}, {104, Raw(370.0F)}, {120, Raw(4900.0F)}};
  for (const auto& [offset, value] : limits) {
    Bytes stored = UsedImage();
    Put(stored, 876 + offset, value);
    Bytes taken = Track(333);
    Put(taken, offset, value);
    Boot(Sealed(stored));
    EXPECT_EQ(zq::platform::ReadFile(kRunTrack), taken) << offset;
  }
  Boot(UsedImage());
  EXPECT_EQ(zq::platform::ReadFile(kRunTrack), Track(333));

  zq::platform::RemovePath(kRunTrack);
  Boot(Bytes(2048, 0xFF));
  EXPECT_FALSE(zq::platform::FileExists(kRunTrack));
}

// An image is the host's copy of what was set, but a copy written by an older service, or damaged
// past its checksum's notice, may hold what no SET takes. What a SET would hold is held; a record
// that a SET would refuse gives way to the program's own, and a number that is no number is never
// taken. The image written back carries the outcome.
TEST_F(Loading, AnImageValueThatNoFunctionCouldWorkWithIsHeldOrGivesWayToTheDefault) {
  const Bytes factory = FactoryImage();
  const size_t kWarn = 32, kCamera = 88, kConf2 = 104 + 2 * 92, kZones3 = 104 + 3 * 92 + 12,
               kInter = 696, kExt = 656, kExt2 = 1660, kBsdCamera1 = 1132 + 48, kLoadRegion = 776;
  const Bytes zones = Demarcation(2, 1);
  const auto sized = [&](uint32_t width, uint32_t height) {
    Bytes record = zones;
    Put<uint32_t>(record, 4, {width, height});
    return record;
  };
  // Four edges side by side from row 700 down to row `bottom`.
  const auto side_zones = [&](uint32_t bottom) {
    Bytes record = zones;
    Put<uint32_t>(record, 12,
                  {700, 100, 700, 110, bottom, 400, 700, 410, bottom, 300, 700, 310, bottom, 200,
                   700, 210, bottom});
    return record;
  };
  const auto load_box = [](uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    Bytes record(16);
    Put<uint16_t>(record, 0, {left, top, right, top, right, bottom, left, bottom});
    return record;
  };
  const auto bias = [](float yaw, float pitch) {
    Bytes record(8);
    Put<float>(record, 0, {yaw, pitch});
    return record;
  };
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    size_t offset;
    Bytes stored;
    Bytes kept;  ///< Empty: the factory's bytes.
  } cases[] = {
      {"collision time 25.5 s", kWarn + 36, Hex("FF"), Hex("63")},
      {"lane interval 0", kWarn + 46, Hex("00 00"), Hex("0A 00")},
      {"vanishing point at x 0", kWarn + 52, Hex("00 00"), {}},
      {"vanishing point at y 65535", kWarn + 54, Hex("FF FF"), {}},
      {"camera all zero", kCamera, Bytes(8), {}},
      {"camera 5 cm high", kCamera, Hex("05 00 7D FA 16 03 70 03"), {}},
      {"camera 50 cm high on 1 m", kCamera, Hex("32 00 32 64 16 03 70 03"),
       Hex("32 00 32 64 16 03 70 03")},
      {"vehicle 126 mm long", kCamera + 4, Bytes(4), {}},
      {"threshold NaN", kConf2 + 4, Raw(std::nanf("")), {}},
      {"zones of a 1 x 1 picture", kZones3, sized(1, 1), {}},
      {"zones of a huge picture", kZones3, sized(UINT32_MAX, UINT32_MAX), {}},
      {"zones of a 640 x 360 picture", kZones3, sized(640, 360), sized(640, 360)},
      {"zones side by side on one row", kZones3, side_zones(700), {}},
      {"zones side by side two pixels high", kZones3, side_zones(702), side_zones(702)},
      {"blind-spot lens of 0", kBsdCamera1 + 8, Bytes(4), {}},
      {"load region of one point", kLoadRegion + 4, Bytes(16), {}},
      {"load region a pixel high", kLoadRegion + 4, load_box(100, 300, 1100, 301), {}},
      {"load region in the last column", kLoadRegion + 4, load_box(1279, 0, 1400, 719), {}},
      {"camera at the right side of a vehicle 201 cm wide", kCamera, Hex("C8 00 C9 C9 16 03 70 03"),
       Hex("C8 00 C9 C9 16 03 70 03")},
      {"blind-spot camera 65.5 m high", kBsdCamera1 + 4, Hex("FF FF"), {}},
      {"extended record erased", kExt, Bytes(40, 0xFF), {}},
      {"second extended record erased", kExt2, Bytes(68, 0xFF), {}},
      {"pedestrian below 0 km/h", kExt2 + 2, Hex("01 01 3C 00 00 00"), {}},
      {"pedestrian time 255 s", kExt2 + 3, Hex("FF"), Hex("09")},
      {"yaw NaN", kInter + 4, bias(std::nanf(""), 0), {}},
      {"pitch infinite", kInter + 4, bias(0, -kInf), {}},
      {"yaw 1e30", kInter + 4, bias(1e30F, 0), {}},
      {"pitch 91 degrees", kInter + 4, bias(0, 91), {}},
      {"roll NaN", kInter + 12, Raw(std::nanf("")), {}},
      {"yaw 12, pitch -5", kInter + 4, bias(12, -5), bias(12, -5)},
  };
  for (const auto& c : cases) {
    Bytes image = factory;
    Put(image, c.offset, c.stored);
    Bytes expected = image;
    Put(expected, c.offset, c.kept.empty() ? Slice(factory, c.offset, c.stored.size()) : c.kept);
    EXPECT_TRUE(Same(Boot(Sealed(image)), WriteBackOf(expected))) << c.name;
    const Alg_Dms_CalibInfo dms = *Store().GetDmsCalibInfo();
    EXPECT_TRUE(std::isfinite(dms.fYaw) && std::isfinite(dms.fPitch)) << c.name;
  }
}

/// A terminal whose EEPROM is still in the first two generations.
class OldGenerations : public Terminal {
 protected:
  OldGenerations() {
    Put(record_, 0, Hex("02 00 55"));
    Put(record_, 16, Slice(UsedImage(), 32, 72));
    Put(record_, 88 + 12, Demarcation(1, 0));
    Put(record_, 180 + 12, With(Demarcation(2, 1), 12, "00"));  // never drawn
    Put(record_, 272, Ramp(12, 1));
    Put(record_, 364 + 12, Demarcation(9, 0));  // no such camera
    Put(record_, 456, With(Ramp(40, 20), 0, "55"));
    Put(record_, 496, Ramp(80, 5));

    Put(algo_, 0, Hex("01 00 55"));
    Put(algo_, 32, Demarcation(2, 2));
    Put(algo_, 112, Ramp(12, 40));
    Put(algo_, 124, Demarcation(3, 2));
    Put(algo_, 204, LoadRegion(60));

    Put(after_record_, 32, Slice(UsedImage(), 32, 72));
    for (size_t position = 0; position < 6; ++position)
      Put(after_record_, 104 + 92 * position, Ramp(12, 1));
    Put(after_record_, 104 + 92 * 5 + 12, Demarcation(1, 0));
    Put(after_record_, 660, Ramp(4, 24));
    Put(after_record_, 696, Ramp(80, 5));
  }

  Bytes BootOld(const Bytes& algo_package, const Bytes& track_package) {
    PowerOn();
    manager_->EepData_V3_Rsp(View(record_));
    EXPECT_EQ(Sent(3).size(), 1U);
    manager_->EepData_V1_Rsp(View(record_));
    EXPECT_THAT(Sent(135), ElementsAre(Bytes{1}));
    manager_->EepData_V2_Algo_Rsp(View(algo_package));
    EXPECT_THAT(Sent(135), ElementsAre(Bytes{2}));
    manager_->EepData_V2_Kt4_Rsp(View(track_package));
    EXPECT_EQ(LastSent(192).at(1), 1);
    return FinishLoading();
  }

  Bytes record_ = Bytes(640);
  Bytes algo_ = Bytes(240);
  Bytes after_record_ = FactoryImage();
};

TEST_F(OldGenerations, AreCarriedIntoTheCurrentImage) {
  Bytes expected = after_record_;
  for (size_t position = 0; position < 6; ++position)
    Put(expected, 104 + 92 * position, Ramp(12, 40));
  Put(expected, 104 + 12, Demarcation(3, 2));
  Put(expected, 104 + 92 + 12, Demarcation(2, 2));
  Put(expected, 776, LoadRegion(60));
  Put(expected, 876, Track(444));
  EXPECT_TRUE(Same(BootOld(Package(1, algo_), Package(2, Track(444))), WriteBackOf(expected)));
}

TEST_F(OldGenerations, UnusablePackagesAreSkipped) {
  const Bytes algo = Package(1, algo_);
  const Bytes track = Package(2, Track(444));
  const std::pair<Bytes, Bytes> cases[] = {
      {Damaged(algo), Damaged(track)},
      {With(algo, 24, "FF FF FF FF"), With(track, 24, "FF FF FF FF")},
      {Package(1, With(algo_, 0, "00")), Package(2, Bytes(208))},
      {Package(1, With(algo_, 2, "54")), Package(2, Slice(Track(), 0, 13))},
      {Package(1, Slice(algo_, 0, 239)), Package(2, {})},
  };
  for (const auto& [algo_package, track_package] : cases) {
    EXPECT_TRUE(Same(BootOld(algo_package, track_package), WriteBackOf(after_record_)));
  }
}

TEST_F(OldGenerations, NoAnswerCutShortChangesAnything) {
  const Bytes unchanged = NotificationOf(FactoryImage(), 0);
  const auto loaded_nothing = [&](uint8_t reason) {
    const Bytes notification = LastSent(192);
    return notification.size() > 2 && notification[1] == reason &&
           std::equal(notification.begin() + 2, notification.end(), unchanged.begin() + 2);
  };
  const Bytes algo = Package(1, algo_);
  const Bytes track = Package(2, Track(444));
  const Bytes params = InitParamsOf(UsedImage(), 0);
  for (size_t size = 0; size < record_.size(); ++size) {
    PowerOn();
    manager_->EepData_V3_Rsp(View(record_));
    manager_->MA_InitParam_Set(View(Slice(params, 0, size % 296)));
    manager_->EepData_V1_Rsp(View(Slice(record_, 0, size)));
    ASSERT_TRUE(loaded_nothing(4)) << size;
    ASSERT_FALSE(manager_->MA_InitParam_IsSet()) << size;

    PowerOn();
    manager_->EepData_V3_Rsp(View(record_));
    manager_->EepData_V1_Rsp(View(record_));
    manager_->EepData_V2_Algo_Rsp(View(Slice(algo, 0, size % (28 + 240))));
    manager_->EepData_V2_Kt4_Rsp(View(Slice(track, 0, size % (28 + 208))));
    ASSERT_TRUE(Same(LastSent(192), NotificationOf(after_record_, 1))) << size;
  }
}

// A host that has dropped or never knew the older generations gets each request again every 3 s;
// the answers to both the first and the repeat are taken once.
TEST_F(OldGenerations, EachRequestIsRepeatedUntilAnsweredAndTakenOnce) {
  PowerOn();
  manager_->EepData_V3_Rsp(View(record_));
  Run(6000);
  EXPECT_EQ(Sent(3).size(), 3U);
  manager_->EepData_V1_Rsp(View(record_));
  manager_->EepData_V1_Rsp(View(record_));
  Run(3000);
  EXPECT_THAT(Sent(135), ElementsAre(Bytes{1}, Bytes{1}));
  manager_->EepData_V2_Algo_Rsp(View(Package(1, algo_)));
  manager_->EepData_V2_Algo_Rsp(View(Package(1, algo_)));
  Run(3000);
  EXPECT_THAT(Sent(135), ElementsAre(Bytes{2}, Bytes{2}));
  manager_->EepData_V2_Kt4_Rsp(View(Package(2, Track(444))));
  manager_->EepData_V2_Kt4_Rsp(View(Package(2, Track(444))));
  EXPECT_EQ(Sent(192).size(), 1U);
  Run(6000);
  EXPECT_TRUE(Sent(3).empty());
  EXPECT_TRUE(Sent(135).empty());

  Bytes expected = after_record_;
  for (size_t position = 0; position < 6; ++position)
    Put(expected, 104 + 92 * position, Ramp(12, 40));
  Put(expected, 104 + 12, Demarcation(3, 2));
  Put(expected, 104 + 92 + 12, Demarcation(2, 2));
  Put(expected, 776, LoadRegion(60));
  Put(expected, 876, Track(444));
  EXPECT_TRUE(Same(FinishLoading(), WriteBackOf(expected)));
}

// However far the host gets, 60 s after the start the service starts without its image: on the
// program's defaults (reason 4), what a version-1 record gave without its packages gone too, but
// writes nothing back to a host whose image it has not read.
TEST_F(OldGenerations, AHostThatStopsAnsweringGetsTheProgramDefaultsAfter60sAndNoWriteBack) {
  zq::platform::RemovePath(kGoodCopy);
  const std::function<void()> answers_until[] = {
      [] {},
      [&] { manager_->EepData_V3_Rsp(View(record_)); },
      [&] {
        manager_->EepData_V3_Rsp(View(record_));
        manager_->EepData_V1_Rsp(View(record_));
      },
      [&] {
        manager_->EepData_V3_Rsp(View(record_));
        manager_->EepData_V1_Rsp(View(record_));
        manager_->EepData_V2_Algo_Rsp(View(Package(1, algo_)));
      },
  };
  for (const auto& answers : answers_until) {
    const int index = static_cast<int>(&answers - answers_until);
    PowerOn();
    answers();
    Run(59'750);
    EXPECT_TRUE(manager_->IsLoading()) << index;
    link_->Take();
    Run(250);
    EXPECT_FALSE(manager_->IsLoading()) << index;
    const auto notifications = Sent(192);
    ASSERT_EQ(notifications.size(), 2U) << index;
    EXPECT_TRUE(Same(notifications[0], NotificationOf(FactoryImage(), 4))) << index;
    EXPECT_TRUE(Same(notifications[1], NotificationOf(FactoryImage(), 2))) << index;
    EXPECT_TRUE(FinishLoading().empty()) << index;
  }
}

// The host's start-up, with its EEPROM holding an image that differs from the defaults in every
// record (the installation, the driver camera's calibration, the load region among them). Real-time
// messages come four a second while the host is connected; a host that drops sends none until it
// comes back with a new initialisation. Whatever the host does, the algorithms start within 63 s
// of the first start, nothing but the host's own image is ever written back to it, and once it has
// answered its image is in force.
TEST_F(Loading, NoHostsImageIsReplacedByWhatTheServiceDidNotReadFromIt) {
  const Bytes used = UsedImage();
  // The device's copy of an older image of the host's, with another load region.
  Bytes own_copy = used;
  Put(own_copy, 776, LoadRegion(60));
  own_copy = Sealed(own_copy);
  struct Case {
    const char* name;
    std::optional<int> answer_ms;  ///< When the host answers the image request.
    std::optional<int> back_ms;    ///< A host that drops at 0.25 s comes back then.
  };
  const Case cases[] = {
      {"at once", 0, {}},
      {"after 30 s", 30'000, {}},
      {"after 59 s", 59'000, {}},
      {"after 61 s", 61'000, {}},
      {"after 65 s", 65'000, {}},
      {"after 90 s", 90'000, {}},
      {"back after 10 s", 11'500, 10'000},
      {"back after 59 s", 60'500, 59'000},
      {"back after 70 s", 71'500, 70'000},
      {"back after 150 s", 151'500, 150'000},
      {"never", {}, {}},
      {"back after 70 s, never", {}, 70'000},
  };
  for (const bool has_copy : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (has_copy ? ", own copy" : ", no copy"));
      zq::platform::RemovePath(kBadCopy);
      zq::platform::RemovePath(kGoodCopy);
      if (has_copy) Save(kGoodCopy, own_copy);
      Save(kRunTrack, Track());
      PowerOn();
      std::optional<int> started_ms;
      Bytes in_force;
      std::vector<Bytes> written;
      for (int t_ms = 0; t_ms <= 160'000; t_ms += 250) {
        const bool away = c.back_ms && t_ms > 0 && t_ms < *c.back_ms;
        if (c.back_ms && t_ms == *c.back_ms) manager_->OnHostConnected();
        if (c.answer_ms && t_ms == *c.answer_ms) manager_->EepData_V3_Rsp(View(used));
        if (!away) manager_->Scan();
        for (const auto& indication : link_->Take().indications) {
          if (indication.id == 192) in_force = indication.payload;
          if (indication.id == 143) written.push_back(Slice(indication.payload, 0, 1944));
        }
        if (!started_ms && !manager_->IsLoading()) started_ms = t_ms;
        zq::platform::AdvanceClock(250'000);
      }
      ASSERT_TRUE(started_ms);
      // The start-up's clock is the host's real-time messages: a host away sends none.
      EXPECT_LE(*started_ms, std::max(63'000, c.back_ms.value_or(0)));
      ASSERT_FALSE(in_force.empty());
      const Bytes expected = c.answer_ms ? used : has_copy ? own_copy : FactoryImage();
      EXPECT_TRUE(Same(in_force, NotificationOf(expected, in_force.at(1))));
      EXPECT_EQ(written.empty(), !c.answer_ms) << "written back once the host has answered";
      for (const Bytes& image : written) EXPECT_TRUE(Same(image, used));
    }
  }
}

// A host that connects while the load is unfinished has the load begun again from the start, so
// that it sees every request; what the host before it answered late is not taken. The 60 s count
// from the first start: a host that boots again and again never holds the algorithms back longer
// than that and one request period.
TEST_F(OldGenerations, ALoadBegunAgainAsksFromTheStartWithinTheFirstStartsTime) {
  PowerOn();
  manager_->EepData_V3_Rsp(View(record_));
  manager_->EepData_V1_Rsp(View(record_));
  Run(50'000);
  link_->Take();
  manager_->Start();
  EXPECT_EQ(Sent(142).size(), 1U);
  manager_->EepData_V2_Algo_Rsp(View(Package(1, algo_)));
  EXPECT_TRUE(Sent(135).empty());
  Run(9'750);
  EXPECT_TRUE(manager_->IsLoading());
  manager_->EepData_V3_Rsp(View(UsedImage()));
  EXPECT_TRUE(Same(FinishLoading(), WriteBackOf(UsedImage())));
}

TEST_F(OldGenerations, AnImageAnsweredAfterTheStartIsTakenAndWrittenBack) {
  zq::platform::RemovePath(kGoodCopy);
  PowerOn();
  manager_->EepData_V3_Rsp(View(record_));
  Run(50'000);
  manager_->OnHostConnected();
  Run(10'000);
  EXPECT_FALSE(manager_->IsLoading());
  EXPECT_TRUE(LastSent(143).empty());
  manager_->OnHostConnected();
  EXPECT_EQ(Sent(142).size(), 1U) << "the new connection is asked at once";
  manager_->EepData_V3_Rsp(View(UsedImage()));
  EXPECT_TRUE(Same(FinishLoading(), WriteBackOf(UsedImage())));
}

// A host that boots again while its own copy (196) is awaited has the load begun again, which
// forgets what the first load read of its EEPROM. If the new load then gets no answer, the service
// starts on the defaults and writes nothing over the older-generation image the host still holds.
TEST_F(OldGenerations, ALoadBegunAgainAfterTheImageWritesNothingBackUnlessAnsweredAgain) {
  zq::platform::RemovePath(kGoodCopy);
  PowerOn();
  manager_->EepData_V3_Rsp(View(record_));
  manager_->EepData_V1_Rsp(View(record_));
  manager_->EepData_V2_Algo_Rsp(View(Package(1, algo_)));
  manager_->EepData_V2_Kt4_Rsp(View(Package(2, Track(444))));
  ASSERT_TRUE(manager_->IsLoading()) << "the host's copy is awaited";
  manager_->OnHostConnected();
  Run(64'000);
  EXPECT_FALSE(manager_->IsLoading());
  EXPECT_TRUE(FinishLoading().empty());
}

TEST_F(OldGenerations, AHostThatBootsEverySecondAndNeverAnswersStillGetsTheAlgorithmsIn63s) {
  PowerOn();
  for (int second = 1; second < 60; ++second) {
    Run(1000);
    ASSERT_TRUE(manager_->IsLoading()) << second;
    manager_->OnHostConnected();
  }
  Run(3000);
  EXPECT_FALSE(manager_->IsLoading());
  EXPECT_TRUE(FinishLoading().empty());
}

TEST(ImageCheck, FailsAtEveryShorterLength) {
  x_log_set_filter_level(0);
  const Bytes image = UsedImage();
  EXPECT_TRUE(EepV3_IsChkOK(View(image)));
  for (size_t size = 0; size < image.size(); ++size) {
    ASSERT_FALSE(EepV3_IsChkOK(EepV3_Extent(View(Slice(image, 0, size))))) << size;
  }
}

TEST_F(Loading, MarkerFilesSetTheOcclusionSensitivityAndTheBenchSpeed) {
  PowerOn();
  EXPECT_EQ(g_SigmaGT, 20);
  EXPECT_FALSE(g_Speed66);
  for (const char* marker : {"/appset/cfgocc.ini", "/appset/speed66.ini", "/appset/svc.ini"}) {
    Save(marker, {});
  }
  // The detailed dumps must keep within the records too.
  EXPECT_TRUE(Same(Boot(UsedImage()), WriteBackOf(UsedImage())));
  EXPECT_EQ(g_SigmaGT, 30);
  EXPECT_TRUE(g_Speed66);
}

// ---- The host's own copy ----

/// The merge over plain offsets, and the ranges that a SET keeps to.
Bytes MergeModel(Bytes image, const Bytes& host, bool everything) {
  const Bytes before = image;
  const auto keep = [&](size_t at, size_t count) {
    std::copy_n(before.begin() + static_cast<ptrdiff_t>(at), count,
                image.begin() + static_cast<ptrdiff_t>(at));
  };
  size_t bit = 0;
  const auto merge = [&](size_t from, size_t to, size_t count, size_t always) {
    for (size_t i = 0; i < count; ++i, ++bit) {
      if (i < always || everything || (host[8 + bit / 8] >> bit % 8 & 1))
        image[to + i] = host[from + i];
    }
  };
  Put(image, 8, Bytes{host[6], host[7], 0, 0, host[4], host[5], 0, 0});
  merge(40, 32, 64, 0);
  merge(104, 656, host[106] > 17 ? 40 : host[106] == 17 ? 38 : 8, 4);
  // An older record leaves the version and the size in force; the blind-spot switch loses the
  // mark (10) of the forced regions that the read-back carries.
  if ((host[106] | host[107] << 8) < (before[658] | before[659] << 8)) keep(657, 3);
  if (image[689] >= 10) image[689] -= 10;
  if (host[0] > 0x21) {
    image[1660] = std::max(image[1660], host[144]);
    image[1661] = host[145];
    merge(144, 1660, host[144] > 2 ? 66 : host[144] > 0 ? 65 : 62, 0);
  }
  if (host[0] > 0x22) merge(212, 1864, 48, 2);
  if (host[0] > 0x23) merge(260, 1448, 28, 2);
  if (host[0] > 0x24) merge(288, 1936, 8, 2);

  if (image[80] > 40) image[80] = 20;
  // Collision and headway times, forward intervals, detection times.
  for (const size_t at : {68, 73}) image[at] = std::clamp<uint8_t>(image[at], 5, 99);
  for (const size_t at : {70, 74, 78}) {
    if ((image[at] | image[at + 1] << 8) < 10) Put<uint16_t>(image, at, {10});
  }
  for (const size_t at : {33, 40, 43, 50, 53, 58}) image[at] = std::max<uint8_t>(image[at], 1);
  if (image[63] == 0 && image[83] == 0) image[63] = 1;
  // A vanishing point where the forward camera's calibration does not take it, outside 322 to 959
  // across or 12 to 699 down, leaves the one before.
  const int vanish_x = image[84] | image[85] << 8, vanish_y = image[86] | image[87] << 8;
  if (vanish_x < 322 || vanish_x > 959) keep(84, 2);
  if (vanish_y < 12 || vanish_y > 699) keep(86, 2);
  // A camera below 50 cm, a vehicle narrower than 1 m, shorter than 1 m or longer than 60 m, or a
  // camera further behind the front than the vehicle is long, each as the held fields give them,
  // is not taken.
  const int wheel_base_cm = std::clamp(image[92] | image[93] << 8, 5, UINT16_MAX - 5);
  const int to_front_cm = std::max(image[94] | image[95] << 8, wheel_base_cm + 5);
  const int length_mm = static_cast<int>(to_front_cm * 12.5) + 1;
  if (image[88] < 50 || image[91] < 100 || length_mm < 1000 || length_mm > 60'000 ||
      image[89] * 10 > length_mm) {
    keep(88, 8);
  }
  // Nor is an extended record that is not marked valid,
  if (image[656] != 0x55) keep(656, 40);
  if (image[1661] != 0x55) keep(1660, 68);
  // nor one with a switched-on blind-spot warning that no speed can warn at,
  const bool bsd_defined = (image[658] | image[659] << 8) >= 17;
  if (bsd_defined && image[689] != 0 && (image[690] == 0 || image[690] < image[691])) {
    keep(656, 40);
  }
  // nor one with a face similarity that no face reaches,
  if ((image[658] | image[659] << 8) >= 18 && (image[694] > 99 || image[695] > 99)) keep(656, 40);
  // or a second extended record with a switched-on event that no speed can warn at.
  std::vector<size_t> events = {1662, 1668, 1680, 1686, 1710};
  if (image[1660] >= 4) events.insert(events.end(), {1692, 1716});
  for (const size_t at : events) {
    if (image[at] != 0 && (image[at + 4] == 0 || image[at + 4] < image[at + 5])) {
      keep(1660, 68);
      break;
    }
  }
  image[1663] = std::min<uint8_t>(image[1663], 9);
  image[1681] = std::min<uint8_t>(image[1681], 99);
  for (const size_t at : {1662, 1668, 1680, 1686, 1692, 1710, 1716}) {
    if (image[at + 2] == 0 && image[at + 3] == 0) image[at + 2] = 1;
  }
  for (const size_t at : {88, 91}) image[at] = std::max<uint8_t>(image[at], 5);
  image[90] = std::min(image[90], image[91]);
  const int base = std::clamp(image[92] | image[93] << 8, 5, 65'530);
  const int rear = std::max(image[94] | image[95] << 8, base + 5);
  Put<uint16_t>(image, 92, {static_cast<uint16_t>(base), static_cast<uint16_t>(rear)});
  return image;
}

TEST_F(Loading, MergesTheMarkedBytesOfEveryVersionOfTheHostsCopy) {
  std::mt19937 random(9);
  const Bytes stored = Sealed(With(UsedImage(), 8, "03 00 00 00"));
  for (int round = 0; round < 60; ++round) {
    Bytes host(296);
    for (uint8_t& byte : host) byte = static_cast<uint8_t>(random());
    host[0] = static_cast<uint8_t>(0x21 + round % 6);
    Put<uint16_t>(host, 6, {7});
    Put<uint16_t>(host, 106, {static_cast<uint16_t>(16 + random() % 4)});
    host[144] = random() % 7;
    // Every few rounds a vanishing point at an edge of the calibration's window, or one past it.
    if (round % 3 == 0) {
      const uint16_t xs[] = {321, 322, 959, 960}, ys[] = {11, 12, 699, 700};
      Put<uint16_t>(host, 92, {xs[round / 3 % 4], ys[(round / 3 + 1) % 4]});
      host[14] |= 0xF0;  // the marks of both coordinates
    }
    const size_t lengths[] = {144, 212, 260, 288, 296, 296};

    // It may come before the image or after it.
    PowerOn();
    if (round % 5 < 2) manager_->EepData_V3_Rsp(View(stored));
    manager_->MA_InitParam_Set(View(Slice(host, 0, lengths[round % 6])));
    manager_->EepData_V3_Rsp(View(stored));
    Run(500);
    ASSERT_TRUE(Same(LastSent(143), WriteBackOf(MergeModel(stored, host, false)))) << round;
  }
}

TEST_F(Loading, TheSyncSequencesDecideWhetherToMerge) {
  enum Outcome { kNothing, kMarked, kEverything };
  constexpr int kBlank = -1;
  const struct {
    int mine;
    uint16_t hosts;
    Outcome outcome;
  } cases[] = {{5, 5, kNothing},        {6, 5, kNothing},    {0, 0, kNothing},
               {4, 5, kMarked},         {4, 0, kEverything}, {kBlank, 0, kEverything},
               {kBlank, 7, kEverything}};
  for (const auto& c : cases) {
    Bytes stored = FactoryImage();
    Put<int32_t>(stored, 8, {std::max(c.mine, 0)});
    const Bytes host = With(InitParamsOf(UsedImage(), c.hosts), 8, "06");
    PowerOn();
    manager_->EepData_V3_Rsp(View(c.mine == kBlank ? Bytes(2048) : stored));
    manager_->MA_InitParam_Set(View(host));
    Run(500);
    if (c.outcome != kNothing) stored = MergeModel(stored, host, c.outcome == kEverything);
    EXPECT_TRUE(Same(LastSent(143), WriteBackOf(stored))) << c.mine << " " << c.hosts;
  }
}

// The service started on the defaults with no host's copy, so the first copy would have been taken
// whole. The copy comes after that, and the image after it: the image is what is in force then, so
// only the bytes the host marks as changed are laid over it, as in a load that got both in time.
TEST_F(Loading, AnImageAnsweredLateTakesOnlyTheMarkedBytesOfTheHostsCopy) {
  zq::platform::RemovePath(kGoodCopy);
  Bytes stored = FactoryImage();
  Put<int32_t>(stored, 8, {4});
  stored = Sealed(stored);
  const Bytes host = With(InitParamsOf(UsedImage(), 5), 8, "06");
  PowerOn();
  Run(61'000);
  ASSERT_FALSE(manager_->IsLoading());
  manager_->MA_InitParam_Set(View(host));
  manager_->EepData_V3_Rsp(View(stored));
  Run(500);
  EXPECT_TRUE(Same(LastSent(143), WriteBackOf(MergeModel(stored, host, false))));
}

// A warning record set between the end of a load without the host's image and the readiness that
// follows it waits for that readiness, also when the image comes in between.
TEST_F(Loading, AWarningRecordSetJustBeforeReadinessOutlastsALateImage) {
  zq::platform::RemovePath(kGoodCopy);
  const Bytes warn = Ramp(56, 1);
  const Bytes clamped = With(warn, 48, "14");
  PowerOn();
  while (manager_->IsLoading()) Run(250);
  ASSERT_FALSE(manager_->IsReady());
  EXPECT_EQ(manager_->ASI_Set_AlgoWarnParam(View(warn), kSourceHost, true), 0);
  manager_->EepData_V3_Rsp(View(UsedImage()));
  Run(2000);
  EXPECT_TRUE(Same(Slice(LastSent(143), 32, 56), clamped));
  EXPECT_TRUE(Same(Raw(*Store().GetAdapterAsiWarnParam()), clamped));
}

TEST_F(Loading, AWarningRecordSetBeforeReadinessIsNotLost) {
  const Bytes warn = Ramp(56, 1);
  const Bytes clamped = With(warn, 48, "14");
  for (const bool after_merge : {false, true}) {
    PowerOn();
    manager_->MA_InitParam_Set(View(InitParamsOf(FactoryImage(), 0)));
    if (after_merge) manager_->EepData_V3_Rsp(View(FactoryImage()));
    EXPECT_EQ(manager_->ASI_Set_AlgoWarnParam(View(Ramp(56, 9)), kSourceHost, true), 0);
    EXPECT_EQ(manager_->ASI_Set_AlgoWarnParam(View(warn), kSourceHost, true), 0);
    manager_->EepData_V3_Rsp(View(FactoryImage()));
    Run(2000);
    EXPECT_TRUE(Same(Slice(LastSent(143), 32, 56), clamped));
    EXPECT_TRUE(Same(Raw(*Store().GetAdapterAsiWarnParam()), clamped));
    EXPECT_EQ(gAdasParamChanged, after_merge);
  }
}

// A record kept until readiness is held to the limits of one set when ready: a collision warning
// time of 0 is raised to 5 (0.5 s), a detection time of 0 to 1.
TEST_F(Loading, AWarningRecordSetBeforeReadinessKeepsEveryWarningAlive) {
  constexpr size_t kFcwThre = 36, kDfwDet = 1;
  const Bytes warn = With(With(Ramp(56, 1), kFcwThre, "00"), kDfwDet, "00");
  const Bytes clamped = With(With(With(warn, 48, "14"), kFcwThre, "05"), kDfwDet, "01");
  PowerOn();
  manager_->MA_InitParam_Set(View(InitParamsOf(FactoryImage(), 0)));
  EXPECT_EQ(manager_->ASI_Set_AlgoWarnParam(View(warn), kSourceHost, true), 0);
  manager_->EepData_V3_Rsp(View(FactoryImage()));
  Run(2000);
  EXPECT_TRUE(Same(Slice(LastSent(143), 32, 56), clamped));
  EXPECT_TRUE(Same(Raw(*Store().GetAdapterAsiWarnParam()), clamped));
}

// The extended record at each door that takes it: a SET (108), the image, the host's copy (196)
// and a restore. At every door the blind-spot switch loses the mark of the forced regions (10)
// that its read-back (109) carries, an older version leaves the newer one and its fields in force,
// and a face similarity that no face reaches (above 99 %) leaves the whole record in force.
TEST_F(Loading, TheExtendedRecordIsJudgedAlikeAtEveryDoor) {
  const Bytes factory = FactoryImage();
  const Bytes in_factory = Slice(factory, 656, 40);
  ASSERT_EQ(in_factory[2], 18) << "the factory's version";
  const Bytes record = With(With(in_factory, 33, "01"), 38, "50 46");
  const struct {
    const char* name;
    Bytes sent;
    Bytes in_force;
  } cases[] = {
      {"switch 1", record, record},
      {"switch 11: 1 and the mark", With(record, 33, "0B"), record},
      {"switch 10: off and the mark", With(record, 33, "0A"), With(record, 33, "00")},
      {"similarities 99 and 0", With(record, 38, "63 00"), With(record, 38, "63 00")},
      {"similarity 100", With(record, 38, "64"), in_factory},
      {"similarity 255", With(record, 39, "FF"), in_factory},
      {"version 17, similarities 255", With(With(record, 2, "11"), 38, "FF FF"),
       [&] {
         Bytes kept = record;
         Put(kept, 38, Slice(in_factory, 38, 2));
         return kept;
       }()},
  };
  const auto ext_in_force = [] { return Raw(*Store().GetAdapterAsiAlgoParamExt()); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Save(kRunTrack, Track());
    zq::platform::RemovePath(kGoodCopy);
    Boot(factory);
    const int result = manager_->ASI_Set_AlgoExtParam(View(c.sent), kSourceHost);
    EXPECT_EQ(result, c.in_force == in_factory ? -3 : 0);
    EXPECT_TRUE(Same(ext_in_force(), c.in_force)) << "the SET";

    // The image of a version 17 record holds no similarity, so that case is the SET's alone.
    if (c.sent[2] == 18) {
      Bytes image = factory;
      Put(image, 656, c.sent);
      Boot(Sealed(image));
      EXPECT_TRUE(Same(ext_in_force(), c.in_force)) << "the image";
    }

    PowerOn();
    manager_->EepData_V3_Rsp(View(factory));
    Bytes hosts_copy = InitParamsOf(factory, 3);
    Put(hosts_copy, 8, Bytes(32, 0xFF));  // every byte marked as changed
    Put(hosts_copy, 104, c.sent);
    manager_->MA_InitParam_Set(View(hosts_copy));
    FinishLoading();
    EXPECT_TRUE(Same(ext_in_force(), c.in_force)) << "the host's copy";
    manager_->MA_RestoreAlgoParam(View(Hex("00 07")));
    Run(1250);
    EXPECT_TRUE(Same(ext_in_force(), c.in_force)) << "the restore";
  }
}

TEST_F(Loading, RestoreReturnsToTheHostsCopyOverTheDefaultsAndKeepsWhatWasMeasured) {
  const Bytes used = UsedImage();
  const Bytes hosts_own = With(With(FactoryImage(), 33, "09"), 1866, "4D");
  PowerOn();
  manager_->EepData_V3_Rsp(View(used));
  manager_->MA_InitParam_Set(View(With(With(InitParamsOf(hosts_own, 3), 0, "24"), 4, "2A")));
  ASSERT_TRUE(Same(FinishLoading(), WriteBackOf(used)));

  manager_->MA_RestoreAlgoParam(View(Hex("00 07")));
  EXPECT_EQ(LastSent(192).at(1), 4);
  Bytes expected = hosts_own;
  const std::pair<size_t, size_t> kept[] = {{16, 9}, {96, 8}, {876, 544}, {1912, 32}};
  for (const auto& [offset, size] : kept) Put(expected, offset, Slice(used, offset, size));
  expected = With(With(expected, 6, "02 02 03 00 00 00 2A"), 25, "07");
  Run(1250);
  EXPECT_TRUE(Same(LastSent(143), WriteBackOf(expected)));
  EXPECT_TRUE(Same(Raw(*Store().GetAdapterAsiWarnParam()), Slice(expected, 32, 56)));
  EXPECT_TRUE(gDmsParamChanged && gAdasParamChanged && gAdasCamChanged);
}

}  // namespace
}  // namespace test
