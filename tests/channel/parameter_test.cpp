/*
 * Checks how parameters are set by request, read back, converted to the host's units, written to
 * its EEPROM and announced to the algorithm manager. Most tests go through the host's requests;
 * some plant a value in the store through LockedParams and check what a request makes of it.
 * Several sets answer -13 until the configuration manager exists, so tests that rely on those call
 * MakeReady first. Expected numbers are written out low byte first.
 */
#include <cmath>

#include "adas_svc/channel/algo_switches.h"
#include "adas_svc/channel/param_member.h"
#include "adas_svc/params/param_store.h"
#include "tests/channel/channel_fixture.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using namespace zq::rpc;
using ::testing::IsEmpty;
using Parameters = ChannelTest;

// CRC-32 with the reflected polynomial 0xEDB88320, one bit at a time. It is worked out here so
// that the expected checksums do not rest on the service's own code. No bytes give 0.
uint32_t BitwiseCrc32(const Bytes& bytes) {
  uint32_t crc = ~0u;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320 : 0);
  }
  return ~crc;
}

// The magic, the type, 0x55 and 1 stand in the first 20 bytes, then come the checksum and the size
// of the data alone. Four zero bytes close the package, so one without data has 32 bytes.
Bytes EepromPackage(uint8_t type, const Bytes& data) {
  return With(Text("ZQAG", 20), 4, {type, 0x55, 1}) +
         Words({BitwiseCrc32(data), static_cast<uint32_t>(data.size())}) + data + Bytes(4);
}

// How the host names the blind-spot cameras.
const Bytes kRear = {1, 0}, kLeftRear = {2, 1}, kRightRear = {3, 1}, kFront = {4, 0};
const Bytes kLeftFront = {2, 2}, kRightFront = {3, 2};

// The host's first initialisation of the process makes the configuration manager, which then stays:
// this begins without one.
TEST_F(Parameters, SetsWaitForTheConfigurationManager) {
  RunInOwnProcess([&] {
    for (const uint32_t id : {0, 34, 110, 116, 133, 143, 196}) EXPECT_EQ(Result(id), -13) << id;

    host_->Request(sim::kApiInit);
    for (const uint32_t id :
         {0, 34, 96, 98, 100, 101, 108, 112, 114, 123, 125, 143, 190, 217, 219}) {
      EXPECT_EQ(Result(id, Bytes(136)), -13) << id;
    }
    EXPECT_EQ(Result(110, Bytes(56)), 0) << "warning settings are taken while loading";
    EXPECT_EQ(Result(133, EepromPackage(3, {})), -13);
  });
}

TEST_F(Parameters, GetReturnsWhatSetStored) {
  MakeReady();
  const struct {
    uint32_t set;
    uint32_t get;
    Bytes record;
  } kPairs[] = {
      {9, 10, Pattern(312)},
      {34, 33, With(Pattern(48), 1, {0x55})},
      {108, 109, With(With(Pattern(40), 0, {0x55, 40, 18, 0}), 33, {1, 36, 35})},
      {110, 111, With(Pattern(56), 48, Hex("05 1E 00 00 8A 02 72 01"))},
      {112, 113, Hex("96 0A 64 F0 20 03 84 03")},
      {137, 138, With(Pattern(32), 1, {8, 32, 0})},
  };
  for (const auto& [set, get, record] : kPairs) {
    EXPECT_EQ(Result(set, record), 0) << set;
    EXPECT_EQ(Get(get), record) << get;
  }
  EXPECT_EQ(Result(114, Bytes(8)), -9);
  EXPECT_EQ(Result(218), -3);
}

TEST_F(Parameters, AChangeIsWrittenBackToTheHostsEeprom) {
  MakeReady();
  const Bytes camera = Hex("96 0A 64 F0 20 03 84 03");
  ASSERT_EQ(Result(112, camera), 0);
  // The answer to the set does not show that the EEPROM has the change, so the image is read only
  // after indication 143.
  host_->Request(sim::kApiRealTime, Bytes());
  ASSERT_TRUE(host_->AwaitCommonIndication(143));

  const Bytes image = host_->Eeprom();
  EXPECT_EQ(image.size(), 2048u);
  EXPECT_EQ(Slice(image, 32 + 56, 8), camera) << "behind the header and the warning settings";
  EXPECT_THAT(DrainResponses(), IsEmpty());
}

TEST_F(Parameters, RepliesHaveTheirRecordsSizes) {
  const std::pair<uint32_t, size_t> kSizes[] = {{11, 92},  {97, 136},  {99, 68}, {103, 11},
                                                {126, 36}, {195, 296}, {216, 24}};
  for (const auto& [id, size] : kSizes) EXPECT_EQ(Get(id).size(), size) << id;
}

TEST_F(Parameters, SetsAndCommandsReachTheAlgorithmManager) {
  // Byte 4 must be 0x55 for message 3: with 0x54 the result is still 0, but nothing is sent on.
  const Bytes lens = Hex("00 00 00 00 55 01 00 00") + Words({4000, 3000});
  const struct {
    uint32_t id;
    Bytes payload;
    std::vector<int> messages;
  } kCases[] = {
      {9, Bytes(312), {1}},   {5, Bytes(92), {2}}, {139, With(lens, 4, {0x54}), {}},
      {139, lens, {3}},       {214, {}, {12}},     {211, Bytes(8), {13}},
      {137, Bytes(32), {18}}, {121, {}, {20}},     {198, Bytes(16), {21}},
  };
  for (const auto& [id, payload, messages] : kCases) {
    EXPECT_EQ(Result(id, payload), 0) << id;
    EXPECT_EQ(core_->Take().messages, messages) << id;
  }
}

TEST_F(Parameters, FunctionSwitchesFollowTheRecordsVersion) {
  // Every byte holds its own offset, so the switch record shows where each switch came from.
  Bytes record(92);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
  record[18] = 4;
  const Bytes always = {12, 16, 20, 24, 28, 40, 48, 44, 52, 32, 36};
  // Each row starts with the version, which is also the value expected at that place among the
  // switches. A newer version adds the offsets that its longer record reaches: 17 has 60 bytes and
  // adds 56, 21 has 80 and adds 64 to 76. Offsets beyond the version's length give 0, although the
  // record here holds 92 bytes throughout.
  const Bytes kByVersion[] = {
      {16, 0, 0, 0, 0, 0, 0, 1, 0, 0},        {17, 56, 0, 0, 0, 0, 0, 1, 0, 0},
      {21, 56, 64, 68, 72, 76, 0, 1, 0, 0},   {23, 56, 64, 68, 72, 76, 80, 1, 0, 0},
      {24, 56, 64, 68, 72, 76, 80, 1, 88, 0},
  };
  for (const Bytes& rest : kByVersion) {
    record = With(record, 0, {rest[0], 0});
    const _AlgoSwitchParms switches =
        ToAlgoSwitches(ReadRecord<CVemla_tagAlgoInitParam>({record.data(), record.size()}));
    EXPECT_EQ(Bytes(BytesOf(switches).begin(), BytesOf(switches).end()), always + rest);
  }

  EXPECT_EQ(Result(5, record), 0);
  EXPECT_EQ(Get(11), With(With(record, 2, {0x55}), 10, {0}));
  EXPECT_EQ(LockedParams()->GetAlgoSwitch()->uPetrolTheft, 88);
}

TEST_F(Parameters, ForcedDefaultRegionsShowInTheBlindSpotSwitch) {
  const uint8_t stored = Get(109).at(33);
  // Byte 11 has no effect in version 17; in version 18 it adds 10 to the switch that request 109
  // reports.
  const Bytes forced = With(Bytes(92), 11, {1});
  Result(5, With(forced, 0, {17}));
  EXPECT_EQ(Get(109).at(33), stored);
  Result(5, With(forced, 0, {18}));
  EXPECT_EQ(Get(109).at(33), stored + 10);
}

TEST_F(Parameters, CollectiveRepliesHoldTheSingleOnes) {
  const Alg_Dms_CalibInfo calibration{1, 2.0f, -0.5f};
  LockedParams()->SetDmsCalibInfo(&calibration);
  EXPECT_EQ(Get(119), Words({86101, 0x40000000, 0xBF000000, 0, 1}) + Bytes(60));

  const Bytes cameras =
      Get(104, kRear) + Get(104, kLeftRear) + Get(104, kRightRear) + Get(104, kFront);
  EXPECT_EQ(Get(107), cameras);
  EXPECT_EQ(Get(117), Hex("02 00 55") + Bytes(11) + Hex("80 02") + Get(111) + Get(113) + Bytes(8) +
                          cameras + Get(109) + Get(119) + Bytes(64));
}

TEST_F(Parameters, VersionTwoPackagesCarryTheirChecksums) {
  const Bytes content = Get(104, kLeftFront) + Get(104, kRightFront) + Get(126);
  // F0 00 is the size 240: 16 bytes in front, 4 of checksum and 220 of content. This checksum
  // covers the content only, while the one that EepromPackage adds covers the whole record.
  const Bytes sets =
      Hex("01 00 55") + Bytes(11) + Hex("F0 00") + Words({BitwiseCrc32(content)}) + content;
  EXPECT_EQ(Get(134, EepromPackage(1, {})), EepromPackage(1, sets));

  host_->SendCommon(134, EepromPackage(2, {}));  // No calibration file yet.
  host_->SendCommon(134, EepromPackage(3, {}));
  host_->SendCommon(134, With(EepromPackage(1, {}), 0, {'X'}));
  EXPECT_THAT(Drain(), IsEmpty());

  const Bytes track = Pattern(208);
  ASSERT_EQ(zq_svc_param_mgr::SaveAdasCalibFile(track.data(), 208), 1);
  EXPECT_EQ(Get(134, EepromPackage(2, {})), EepromPackage(2, track));
}

TEST_F(Parameters, BlindSpotCalibrationIsInHostUnits) {
  const _QmBsdCalibParams calibration{
      {}, 1800,      6.0f,      0.00390625f, 0.5f, -1.0f, 960, 120, {1000, 2000, 3000, 4000},
      1,  {2, 3, 4}, {0x178, 5}};
  LockedParams()->SetQmBsdCalibParams(&calibration, ASI_BSD_LEFT_REAR);
  // 6.0 goes out in thousandths as 6000, and 0.00390625 times ten million as 39062, cut from
  // 39062.5. 0.5 becomes 500 (F4 01), -1.0 is held at 0, and of 0x178 only the low byte 78
  // travels.
  EXPECT_EQ(Get(124, kLeftRear), Hex("55 00 00 01 08 07 00 00") + Words({6000, 39062}) +
                                     Hex("F4 01 00 00 C0 03 78 00 E8 03 D0 07 B8 0B A0 0F") +
                                     Bytes(4) + Hex("02 03 04 78 05") + Bytes(7));

  const sim::Message no_calibration = host_->Common(124, {9, 0});
  EXPECT_EQ(no_calibration.header.result, -3);
  EXPECT_EQ(no_calibration.payload, Bytes(48));
  const sim::Message no_parameters = host_->Common(104, {9, 0});
  EXPECT_EQ(no_parameters.header.result, -3);
  EXPECT_THAT(no_parameters.payload, IsEmpty());
}

TEST_F(Parameters, HeadPoseIsInTenthsFromMinusNinety) {
  // Before any estimate: straight ahead, and a quality of 0 for no face.
  EXPECT_EQ(Get(121), Hex("02 00 00 00 84 03 84 03 84 03") + Bytes(34));
  // The angles go out as (angle + 90) * 10, the third one first: 12.34 gives 1023 (FF 03), -100 is
  // held at 0, and 0 gives 900 (84 03).
  const tagAsiDsmFrontalEstimate estimate{0.0f, -100.0f, 12.34f, 600, 300, 1280, 720, 200, {}};
  LockedParams()->SetFrontalEstimat(&estimate);
  EXPECT_EQ(Get(121),
            Hex("02 00 00 00 FF 03 00 00 84 03 00 00 58 02 2C 01 00 05 D0 02 C8") + Bytes(23));
  // Ordered comparisons with NaN are false, so a clamp alone could let it through to the integer
  // conversion.
  EXPECT_EQ(NormalizeAng(NAN), 0);
}

TEST(SingleBlindSpot, KeepsOneOfTheCamerasThatWereOn) {
  CVemla_tagAlgoInitParam init{};
  init.BsdLeftFront.uOn = init.BsdRightRear.uOn = init.BsdRear.uOn = 1;
  SetSingleBsd(init);
  // Which of the three stays on is left open, but cameras that were off must stay off.
  EXPECT_EQ(init.BsdLeftFront.uOn + init.BsdRightRear.uOn + init.BsdRear.uOn, 1);
  EXPECT_EQ(init.BsdRightFront.uOn + init.BsdLeftRear.uOn + init.BsdFront.uOn, 0);
}

}  // namespace
}  // namespace test
