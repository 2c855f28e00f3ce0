/*
 * Feeds records straight into the parameter store and reads back what it hands to a fake layer and
 * what its own getters return. Most tests call InitDefault first, because a record set before it
 * does not reach the layer, and then set whole records made from the factory image, zeros or a
 * ramp of offsets. They pin down the units, the mapping of bytes to events, the limits on extreme
 * input and the marks and versions that decide how much of a record counts. The layer and the
 * store outlive a single check, so the order of the calls matters.
 */
#include <limits>

#include "tests/params/fake_layer.h"
#include "tests/params/terminal.h"
#include "tests/support/own_process.h"

namespace test {
namespace {

using namespace zq::rpc;
using testing::ElementsAre;

// Loads the store's own parameters but leaves InitDefault to the tests, since one of them checks
// what happens before it.
class ParamStore : public Terminal {
 protected:
  ParamStore() { Store().InitAsiParam(); }

  static void SetWarn(const Bytes& bytes) {
    const auto warn = As<tagAsiCVemla_WARNPARAM>(bytes);
    Store().SetAdapterAsiWarnParam(&warn);
  }
  static void SetExt(const Bytes& bytes) {
    const auto ext = As<CVemla_tagAlgoParamExt>(bytes);
    Store().SetAdapterAsiAlgoParamExt(&ext);
  }
  static void SetExt2(const Bytes& bytes) {
    const auto ext2 = As<CVemla_tagAlgoParamExt2>(bytes);
    Store().SetAdapterAsiAlgoParamExt2(&ext2);
  }

  // The layer's record is packed, so its members are read by value.
  static _EventWarnParamConfig Cfg() { return layer.event_warn; }
  /// Switch, frames of evidence and frames between warnings.
  static std::array<int, 3> Event(int index) {
    return {Cfg().bStartWarn[index], Cfg().nAbnormalWarnFrameCount[index],
            Cfg().nWarnIntervalFrameCount[index]};
  }
  // The first is the score for an abnormal state, the second the one for the return to normal.
  static std::array<float, 2> Thresholds(int index) {
    return {Cfg().fAbnormalWarnScoreThreshold[index], Cfg().fNormalWarnScoreThreshold[index]};
  }

  const Bytes warn_ = Slice(FactoryImage(), 32, 56);
  const Bytes ext_ = Slice(FactoryImage(), 656, 40);
  const Bytes ext2_ = Slice(FactoryImage(), 1660, 68);
};

// The store takes the layer's defaults once per process, so this begins in a process of its own.
TEST_F(ParamStore, TheDefaultsReachTheLayerOnlyOnceItRunsAndOnTopOfItsOwn) {
  RunInOwnProcess([&] {
    // Two values that the layer brings along itself. Both must still be there after the defaults
    // have been laid on top, as the checks for 0.7 and 11 show.
    layer.event_warn.fAbnormalWarnScoreThreshold[9] = 0.7F;
    layer.event_warn.nNormalWarnFrameCount[16] = 11;
    SetWarn(warn_);
    EXPECT_EQ(layer.pushes, 0);
    Store().InitDefault();

    // Frames count at 25 a second, so this is 2 s of evidence and 60 s between warnings.
    EXPECT_THAT(Event(16), ElementsAre(1, 50, 1500));
    for (int head = 17; head <= 20; ++head) EXPECT_THAT(Event(head), ElementsAre(1, 125, 75));
    EXPECT_THAT(Event(12), ElementsAre(1, 2500, 90'000));
    // The added 0 turns the packed member into a plain value, as the check takes its arguments by
    // reference and a packed member cannot be bound to one.
    EXPECT_EQ(Cfg().nFcwHighTime + 0, 3500);
    EXPECT_EQ(Cfg().nHmwTime + 0, 1000);
    EXPECT_EQ(Cfg().fDsmVel + 0, 30);
    EXPECT_EQ(Cfg().nNormalWarnFrameCount[16] + 0, 11);
    const std::pair<int, float> scores[] = {{8, 0.55F}, {9, 0.7F}, {14, 0.5F}, {16, 0.95F}};
    for (const auto& [event, score] : scores) EXPECT_FLOAT_EQ(Thresholds(event)[0], score) << event;
  });
}

TEST_F(ParamStore, EveryFieldOfTheWarningRecordsReachesItsOwnEvent) {
  Store().InitDefault();
  // Every byte holds its own offset, apart from the versions.
  const auto word = [](int offset) { return offset + 256 * (offset + 1); };
  // Times in half seconds at 25 frames each second, rounded up: byte 1 gives 13 frames for 12.5,
  // byte 8 gives exactly 100.
  const auto halves = [](int offset) { return (offset * 25 + 1) / 2; };
  SetWarn(Ramp(56, 0));
  SetExt2(Ramp(68, 0));
  SetExt(Ramp(40, 0));

  // Since each byte holds its offset, an expected number tells which byte it came from. Event 16
  // is off because its switch is byte 0 and so holds 0. Its interval is the word at byte 2, 2 +
  // 256 * 3 = 770 s, times 25 frames. Event 13 joins its time from bytes 51 and 31.
  const std::pair<int, std::array<int, 3>> events[] = {
      {16, {0, halves(1), 25 * word(2)}},
      {9, {1, halves(8), 25 * word(6)}},
      {17, {1, halves(11), 75}},
      {8, {1, halves(18), 25 * word(16)}},
      {7, {1, halves(21), 25 * word(22)}},
      {11, {1, 25 * 26, 25 * word(28)}},
      {13, {1, 25 * (51 * 256 + 31), 25 * word(32)}},
      {23, {1, 25 * 14, 0}},
      {25, {1, 25 * 19, 0}},
      {24, {1, 25 * 24, 0}},
      {14, {1, 25 * 29, 25 * word(30)}},
      {10, {1, 25 * 27, 25 * word(28)}},
  };
  for (const auto& [index, expected] : events) EXPECT_EQ(Event(index), expected) << index;
  // All in ms, but from different units: the bytes 36, 41 and 21 are tenths of a second, while the
  // pedestrian time in byte 3 is whole seconds.
  const _EventWarnParamConfig c = Cfg();
  EXPECT_THAT((std::array<int, 4>{c.nFcwHighTime, c.nHmwTime, c.nPcwTime, c.nUFcwTime}),
              ElementsAre(3600, 4100, 3000, 2100));
  EXPECT_THAT((std::array<float, 4>{c.fFcwVel, c.fHmwVel, c.fLdwVel, c.fDsmVel}),
              ElementsAre(37, 44, 49, 4));

  const zq_svc_param_mgr& s = Store();
  EXPECT_THAT(
      (std::array{s.GetDfwUpSpeed(), s.GetDyaUpSpeed(), s.GetDdwUpSpeed(), s.GetDcaUpSpeed(),
                  s.GetDsaUpSpeed(), s.GetDcwUpSpeed(), s.GetDaaUpSpeed(), s.GetDsmBeltUpSpeed(),
                  s.GetFcwUpSpeed(), s.GetHwlUpSpeed(), s.GetLdwUpSpeed()}),
      ElementsAre(4, 9, 14, 19, 24, 27, 34, 15, 37, 44, 49));
  // This record adds a third, highest byte to the intervals and counts only with 55 in byte 0. For
  // the first one that makes 2 * 65,536 + 770 = 131,842 s. The last three intervals have no such
  // byte and are in tenths: word(38) is 10,022, thus 1,002,200 ms.
  const auto high = As<tagAsiCVemla_DuaHeightByte>(With(Ramp(28, 0), 0, "55"));
  Store().SetAdapterAsiAlgoWarnDuaHeightByte(&high);
  const auto ms = [&](int high_offset, int offset) {
    return (high_offset * 65'536 + word(offset)) * 1000;
  };
  EXPECT_THAT(
      (std::array{s.GetDfwDuaTime(), s.GetDyaDuaTime(), s.GetDdwDuaTime(), s.GetDcaDuaTime(),
                  s.GetDsaDuaTime(), s.GetDcwDuaTime(), s.GetDaaDuaTime(), s.GetDsmBeltDuaTime(),
                  s.GetFcwDuaTime(), s.GetHwlDuaTime(), s.GetLdwDuaTime()}),
      ElementsAre(ms(2, 2), ms(3, 6), ms(4, 12), ms(5, 16), ms(6, 22), ms(7, 28), ms(8, 32),
                  ms(10, 16), 100 * word(38), 100 * word(42), 100 * word(46)));
}

TEST_F(ParamStore, EachSwitchTurnsOnItsOwnEvents) {
  Store().InitDefault();
  // The record is 0 for the warning record, 1 for the first and 2 for the second extended record;
  // the offset is that of the switch. Event 23 appears twice because either of two switches turns
  // it on.
  const struct {
    int record;
    size_t offset;
    std::vector<int> events;
  } switches[] = {{0, 0, {16}},    {0, 5, {9}},   {0, 10, {17, 18, 19, 20}},
                  {0, 15, {8}},    {0, 20, {7}},  {0, 25, {11}},
                  {0, 30, {13}},   {0, 35, {2}},  {0, 40, {4}},
                  {0, 45, {0, 1}}, {1, 8, {22}},  {1, 13, {23}},
                  {1, 18, {25}},   {1, 23, {24}}, {1, 28, {14}},
                  {1, 33, {6}},    {2, 2, {3}},   {2, 8, {5}},
                  {2, 26, {10}},   {2, 65, {23}}};
  for (const auto& [record, offset, events] : switches) {
    // Fresh copies in every round, so the switch of the round before is off again.
    Bytes records[] = {Bytes(56), ext_, ext2_};
    // Any value but 0 has to count as on, and the layer must still receive 1.
    records[record][offset] = 2;
    SetWarn(records[0]);
    SetExt2(records[2]);
    SetExt(records[1]);
    std::vector<int> on;
    for (int event = 0; event < 26; ++event) {
      // Event 12 is on by default and has no switch in this table, so it is left out.
      if (Event(event)[0] == 1 && event != 12) on.push_back(event);
    }
    EXPECT_EQ(on, events) << record << " " << offset;
  }
}

TEST_F(ParamStore, ZeroAndExtremeTimesStayUsable) {
  Store().InitDefault();
  SetWarn(Bytes(56));
  // A time or interval of 0 counts as one unit: half a second is 13 frames, one second is 25.
  EXPECT_THAT(Event(16), ElementsAre(0, 13, 25));
  EXPECT_EQ(Cfg().nFcwHighTime + 0, 100);
  EXPECT_EQ(Store().GetDdwDuaTime(), 1000U);
  EXPECT_EQ(Store().GetFcwDuaTime(), 100U);
  SetWarn(Bytes(56, 0xFF));
  // The largest fields without overflow: (255 * 25 + 1) / 2 = 3188 and 65,535 * 25 = 1,638,375.
  EXPECT_THAT(Event(16), ElementsAre(1, 3188, 1'638'375));
  // 65 * 65,536 + 35,127 is 4,294,967 s, the last whole second whose ms fit into 32 bits. One
  // second more is held at the maximum and does not wrap round to a short interval.
  EXPECT_EQ(Store().GetTotalDuaTime(65, 35'127), 4'294'967'000U);
  EXPECT_EQ(Store().GetTotalDuaTime(65, 35'128), UINT32_MAX);

  _EventWarnParamConfig cfg{};
  // 2000 * 25 / 1000 gives 50 frames. The second call has a frame rate of 0 and must leave that
  // count alone.
  Store().IfSetFrameCount(10, 1000, 2000, 25, 3, &cfg);
  Store().IfSetFrameCount(10, 1000, 2000, 0, 3, &cfg);
  EXPECT_EQ(cfg.nAbnormalWarnFrameCount[3] + 0, 50);
}

TEST_F(ParamStore, DecodesTheLaneDistanceAndTheHeadAngles) {
  Store().InitDefault();
  // Codes up to 20 stand for themselves, 21 to 40 for 20 minus the code, so 21 is -1 and 40 is
  // -20. Code 41 is outside and falls back to 20.
  const std::pair<const char*, int> codes[] = {{"14", 20}, {"15", -1}, {"28", -20}, {"29", 20}};
  for (const auto& [code, distance] : codes) {
    SetWarn(With(warn_, 48, code));
    EXPECT_EQ(Cfg().nLdwDistance + 0, distance) << code;
  }
  // Version 16 has the angles only, so the overload switch behind them is not read.
  SetExt(With(ext_, 2, "10 00 5F 23 5A 83 01"));
  // The four angles are sent as 95, 35, 90 and 131 and arrive as 5, 35, 90 and 40. The threshold
  // for returning to normal lies 5 below each.
  EXPECT_THAT(Thresholds(17), ElementsAre(5, 0));
  EXPECT_THAT(Thresholds(18), ElementsAre(35, 30));
  EXPECT_THAT(Thresholds(19), ElementsAre(90, 85));
  EXPECT_THAT(Thresholds(20), ElementsAre(40, 35));
  EXPECT_EQ(Event(22)[0], 0);
  // No head turns further than a quarter turn and stays in the camera's view.
  SetExt(With(ext_, 2, "10 00 B6 FF 5B 00"));
  EXPECT_THAT(Thresholds(17), ElementsAre(90, 85));
  EXPECT_THAT(Thresholds(18), ElementsAre(90, 85));
  EXPECT_THAT(Thresholds(19), ElementsAre(5, 0));
  EXPECT_THAT(Thresholds(20), ElementsAre(5, 0));
}

TEST_F(ParamStore, TheHostsStandardDecidesTheYawnAndDistractionIntervals) {
  Store().InitDefault();
  // Without 55 in the first field the standard and the properties are not used, as the last row
  // shows: it has the same yawn and distraction intervals as standard 3. In frames, 75 is 3 s,
  // 1500 is 60 s and 4500 is 180 s.
  const struct {
    uint8_t valid, standard, dms_properties;
    int yawn_frames, distraction_frames;
  } cases[] = {
      {0x55, 1, 0, 1, 75}, {0x55, 2, 1, 1, 4500}, {0x55, 3, 2, 1500, 75}, {0, 1, 1, 1500, 75}};
  for (const auto& c : cases) {
    Bytes bytes(92);
    bytes[2] = c.valid;
    bytes[6] = c.standard;
    bytes[18] = c.dms_properties;
    const auto init = As<CVemla_tagAlgoInitParam>(bytes);
    Store().SetAdapterAsiAlgoInitParam(&init);
    // The warning record is set again after the host's record, so that its intervals are worked
    // out under the new standard before they are read.
    SetWarn(warn_);
    EXPECT_EQ(Event(9)[2], c.yawn_frames);
    EXPECT_EQ(Event(20)[2], c.distraction_frames);
  }
}

TEST_F(ParamStore, TheEyeClosingThresholdComesFromItsFile) {
  const std::pair<const char*, float> cases[] = {{"88\n", 0.88F}, {"high", 0.95F}};
  for (const auto& [text, threshold] : cases) {
    // The file has to be in place before the store starts up. It holds a percentage, so 88 becomes
    // 0.88; text that is no number leaves the default of 0.95.
    ASSERT_TRUE(zq::platform::ReplaceFile("/appset/qmconfig/data/KTDFW.txt", text));
    Store().InitAsiParam();
    Store().InitDefault();
    EXPECT_FLOAT_EQ(Thresholds(16)[0], threshold);
  }
}

TEST_F(ParamStore, SwitchesAreTakenAsFarAsTheirVersionGoes) {
  EXPECT_EQ(Raw(*Store().GetAlgoSwitch()), With(With(Bytes(21), 0, "01 01 01"), 11, "15"));
  const auto set = [](uint8_t value, const char* version) {
    // Byte 11 is the version and the others carry the value, so the result shows which bytes were
    // taken. The slice begins at byte 10, just before the version.
    const auto switches = As<_AlgoSwitchParms>(With(Bytes(21, value), 11, version));
    Store().SetAlgoSwitch(&switches);
    return Slice(Raw(*Store().GetAlgoSwitch()), 10, 11);
  };
  EXPECT_EQ(set(1, "15"), Hex("01 15 01 01 01 01 01 01 01 01 01"));
  // Version 11 reaches as far as byte 12. Bytes 13 to 16 are cleared, while 17 to 20 keep the 01
  // from the call before. Version 10 in the next call clears byte 12 as well.
  EXPECT_EQ(set(2, "11"), Hex("02 11 02 00 00 00 00 01 01 01 01"));
  EXPECT_EQ(set(3, "10"), Hex("03 10 00 00 00 00 00 01 01 01 01"));
  EXPECT_EQ(Store().GetBsdOnCnt(), 6);
}

// The driver camera's bias is handed to the layer at every start, so one that no camera can have
// would turn every later head pose.
TEST_F(ParamStore, KeepsADriverCameraCalibrationThatNoCameraHas) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const Alg_Dms_CalibInfo sound = {1, 12.5F, -3};
  const Alg_Dms_CalibInfo impossible[] = {{1, kNaN, 0},  {1, 0, kNaN},  {1, kInf, 0},
                                          {1, 0, -kInf}, {1, 1e30F, 0}, {1, 0, -80.5F}};
  for (const Alg_Dms_CalibInfo& calibration : impossible) {
    // Set anew in every round, so that a value found afterwards is known to be from this
    // calibration. Most rows spoil only one angle, yet both must stay, which means a calibration
    // is taken whole or not at all.
    Store().SetDmsCalibInfo(&sound);
    Store().SetDmsCalibInfo(&calibration);
    EXPECT_EQ(Store().GetDmsCalibInfo()->fYaw, 12.5F)
        << calibration.fYaw << " " << calibration.fPitch;
    EXPECT_EQ(Store().GetDmsCalibInfo()->fPitch, -3)
        << calibration.fYaw << " " << calibration.fPitch;
  }
  // The head pose is measured to 80 degrees either way.
  const Alg_Dms_CalibInfo furthest = {1, 80, -80};
  // The limit itself is still taken; the 80.5 above is the nearest value that is not.
  Store().SetDmsCalibInfo(&furthest);
  EXPECT_EQ(Store().GetDmsCalibInfo()->fYaw, 80);
}

TEST_F(ParamStore, DistrustsWhatTheHostSends) {
  const auto device = As<CVemla_tagDeviceParam>(Bytes(312, '7'));
  Store().SetAdapterAsiDeviceParam(&device);
  // The text fills the record with no end mark, so the length must come from the field: 304 of the
  // 312 bytes.
  EXPECT_EQ(Store().GetDeviceID(), std::string(304, '7'));

  const auto control = As<CVemla_CtrlParam>(With(Bytes(32, 1), 2, "14 00"));
  Store().SetAdapterAsiCtrlParam(&control);
  EXPECT_EQ(Raw(*Store().GetAdapterAsiCtrlParam()), With(Bytes(32), 1, "08 20"));

  // 54 is one below the mark 55, so none of these three records may be taken. Otherwise the level
  // would read 84 and not 50, and the interval would gain a high byte of 84.
  const auto speeds = As<CVemla_tagAlgoWranSpeedUp2>(Bytes(48, 0x54));
  const auto high = As<tagAsiCVemla_DuaHeightByte>(Bytes(28, 0x54));
  const auto times = As<CVemla_tagAlgoAlarmStartTime>(Bytes(80, 0x54));
  Store().SetAdapterAsiAlgoWarnSpeed2(&speeds);
  Store().SetAdapterAsiAlgoWarnDuaHeightByte(&high);
  Store().AsiSetAlgoAlarmTimeInfo(&times);
  EXPECT_EQ(Store().GetAdapterAsiAlgoWarnSpeed2()->u8SpeedLevel[0], 50);
  EXPECT_EQ(Store().GetDfwDuaTime(), 60'000U);
  EXPECT_EQ(Store().AsiGetAlgoAlarmTimeInfo()->uDfw, 0U);

  const _QmBsdCalibParams calibration{};
  // The values on either side of the valid positions 0 to 5. Setting is ignored, and the getters
  // answer with null.
  for (const int position : {-1, 6}) {
    Store().SetQmBsdCalibParams(&calibration, position);
    EXPECT_EQ(Store().GetQmBsdCalibParams(position), nullptr);
    EXPECT_EQ(Store().GetBsdWarnRegion(position), nullptr);
    EXPECT_EQ(Store().GetAdapterAsiBsdParamExt(position), nullptr);
    EXPECT_EQ(Store().GetAdapterAsiPassengerRegion(position), nullptr);
  }
  EXPECT_EQ(Store().GetAdapterAsiOverloadParm()->Width, 1280);
}

TEST_F(ParamStore, GivesAFaceFeatureOnlyWhenTheLayerFoundOneAndItFits) {
  const uint8_t jpeg[] = {0xFF, 0xD8};
  std::vector<float> feature(512);
  layer.face.fFaceFeature[511] = 0.5F;
  // Room for 511 values is one too few, so nothing is written even though the layer did find a
  // face.
  EXPECT_EQ(Store().ExtractFeatureFromImage(jpeg, 2, feature.data(), 511), 0);
  layer.face.nErrorCode = 2;
  EXPECT_EQ(Store().ExtractFeatureFromImage(jpeg, 2, feature.data(), 512), 0);
  // The error code is reset before the result is spoilt, so each refusal has a single cause.
  layer.face.nErrorCode = 0;
  layer.face_result = -1;
  EXPECT_EQ(Store().ExtractFeatureFromImage(jpeg, 2, feature.data(), 512), 0);
  // The last value is still 0 after three refusals, so none of them wrote to the caller's buffer
  // up to its end.
  EXPECT_EQ(feature[511], 0);
  layer.face_result = 0;
  EXPECT_EQ(Store().ExtractFeatureFromImage(jpeg, 2, feature.data(), 512), 1);
  EXPECT_EQ(feature[511], 0.5F);
}

}  // namespace
}  // namespace test
