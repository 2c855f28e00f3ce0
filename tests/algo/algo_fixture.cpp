/*
 * Supplies the results, frames and service state that the tests of the detection objects run on,
 * and collects what the fake host received. The constructor puts process-wide state back to a
 * known start; a test then edits parameters, starts an object and delivers results through the
 * layer. The clock is held, so time passes where a helper advances it, and timed rules can be met
 * to the millisecond.
 */
#include "tests/algo/algo_fixture.h"

#include <algorithm>

#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/common_data.h"
#include "platform/clock_control.h"
#include "platform/files.h"
#include "platform/log.h"

namespace test {
namespace {

// Edits a copy of a stored record and writes it back, so fields that the edit leaves alone keep
// their values.
template <typename Getter, typename Setter, typename Edit>
void EditRecord(Getter get, Setter set, const Edit& edit) {
  // Held until the function returns, so it spans the read, the edit and the write.
  const LockedParams lock;
  zq_svc_param_mgr* const store = zq_svc_param_mgr::GetInstance();
  auto record = *(store->*get)();
  edit(record);
  (store->*set)(&record);
}

}  // namespace

_ObjectInfo Object(int id, int object_class, int left, int top, int right, int bottom) {
  return {id, object_class, left, top, right, bottom, 0.0f, 0.0f, (left + right) / 2, bottom};
}

Result ResultOf(uint32_t event, const std::vector<_ObjectInfo>& objects) {
  Result result{};
  result.nEventType = event;
  result.nObjectNumber = static_cast<int32_t>(objects.size());
  std::copy(objects.begin(), objects.end(), result.objInfo);
  // -1 means no main object, because 0 is a valid id: the face in DriverResult has it.
  result.nMainObjectId = objects.empty() ? -1 : objects.front().nId;
  return result;
}

Result DriverResult(uint32_t event) {
  Result result =
      ResultOf(event, {Object(0, 1, 500, 200, 740, 520), Object(1, 2, 600, 450, 640, 500),
                       Object(2, 3, 700, 300, 820, 460)});
  // The resting state that other helpers depart from: closed eyes are shown as 0.1, a yawning
  // mouth as 0.8.
  result.fEyeRatio = 0.8f;
  result.fMouthRatio = 0.1f;
  return result;
}

// Three bytes for two pixels, as in YUV 4:2:0: 1280 by 720 takes 1,382,400.
Frame::Frame(uint8_t grey, uint32_t width, uint32_t height) : pixels(width * height * 3 / 2, grey) {
  descriptor.width = width;
  descriptor.height = height;
  descriptor.vir_addr = pixels.data();
}

int Frame::OfferTo(th_zq_algo& object, int times) const {
  int result = 0;
  for (int i = 0; i < times; ++i) {
    result = object.OnYuvFrame(0, &descriptor, static_cast<unsigned>(pixels.size()));
  }
  return result;
}

AlgoTest::AlgoTest() {
  constexpr uint64_t kOneDayUs = 86'400'000'000;
  zq::platform::HoldClock();
  zq::platform::SetClock(kOneDayUs);
  // Every entry is still formatted, for the sanitizers to see.
  x_log_set_filter_level(1000);
  zq::platform::SetLogSink([](int, std::string_view, std::string_view) {});
  zq::platform::MakeDirectories(zq_svc_param_mgr::GetConfigPathRw());
  // The fake layer outlives a test, so regions, thresholds and a calibration result left in it go
  // here.
  layer = {};
  LockedParams()->InitAsiParam();
  // What the host or the service core set in an earlier test, back to what a fresh load has.
  const _AlgoSwitchParms no_switches{};
  LockedParams()->SetAlgoSwitch(&no_switches);
  g_nPlatSetDsmFrameChnl = 0;
  g_nRadarType = 3;  // The service's own until the host names a radar.
  g_nAdasAlarmHappenTick = 0;
  g_dmsChannelType = 0;
  SetSpeed(40);
}

// Runs before host_ is destroyed, so the link is cleared while the fake host still exists.
AlgoTest::~AlgoTest() { InstallHostLink(nullptr); }

void AlgoTest::Advance(uint64_t ms) { zq::platform::AdvanceClock(ms * 1000); }

void AlgoTest::EditVehicle(const std::function<void(tagAsiRealTimeInfo&)>& edit) {
  tagAsiRealTimeInfo info = vehicle_.Get();
  edit(info);
  vehicle_.Set(info);
}

void AlgoTest::SetSpeed(uint8_t kmh) {
  ReportSpeed(kmh);
  // A step that no vehicle can make is taken once it has lasted.
  if (vehicle_.SpeedKmh() == kmh) return;
  // One millisecond past the longest hold, so that the second report is accepted. SetSpeed may
  // therefore move the clock, which ReportSpeed does not.
  Advance(zq::vehicle::SpeedModel::kLongestHoldMs + 1);
  ReportSpeed(kmh);
}

void AlgoTest::ReportSpeed(uint8_t kmh) {
  EditVehicle([=](tagAsiRealTimeInfo& info) { info.uSpeed = kmh; });
}

void AlgoTest::EditWarn(const std::function<void(tagAsiCVemla_WARNPARAM&)>& edit) {
  EditRecord(&zq_svc_param_mgr::GetAdapterAsiWarnParam, &zq_svc_param_mgr::SetAdapterAsiWarnParam,
             edit);
}

void AlgoTest::EditExt(const std::function<void(CVemla_tagAlgoParamExt&)>& edit) {
  EditRecord(&zq_svc_param_mgr::GetAdapterAsiAlgoParamExt,
             &zq_svc_param_mgr::SetAdapterAsiAlgoParamExt, edit);
}

void AlgoTest::EditExt2(const std::function<void(CVemla_tagAlgoParamExt2&)>& edit) {
  EditRecord(&zq_svc_param_mgr::GetAdapterAsiAlgoParamExt2,
             &zq_svc_param_mgr::SetAdapterAsiAlgoParamExt2, edit);
}

void AlgoTest::EditInit(const std::function<void(CVemla_tagAlgoInitParam&)>& edit) {
  EditRecord(&zq_svc_param_mgr::GetAdapterAsiAlgoInitParam,
             &zq_svc_param_mgr::SetAdapterAsiAlgoInitParam, edit);
}

void AlgoTest::Show(int channel, const Result& result, uint32_t duration_ms) {
  constexpr uint32_t kFrameMs = 40;
  for (uint32_t shown_ms = 0; shown_ms < duration_ms; shown_ms += kFrameMs) {
    layer.Deliver(channel, result);
    // The last step is cut to the remainder: 100 ms gives results at 0, 40 and 80 ms, then a step
    // of 20.
    Advance(std::min(kFrameMs, duration_ms - shown_ms));
  }
}

void AlgoTest::Yawn(uint32_t event) {
  Result result = DriverResult(event);
  result.fMouthRatio = 0.8f;
  Show(DATA_CHANNEL_DSM, result, 2000);
  // The mouth must shut again, since a yawn is judged by a length known at its end.
  Show(DATA_CHANNEL_DSM, DriverResult(event), 400);
}

std::vector<Alarm> AlgoTest::TakeAllAlarms() {
  std::vector<Alarm> alarms;
  for (const FakeHostLink::Alarm& alarm : host_->Take().alarms) {
    alarms.push_back({alarm.id, alarm.attribute, alarm.flag});
  }
  return alarms;
}

std::vector<Alarm> AlgoTest::TakeAlarms() {
  std::vector<Alarm> alarms = TakeAllAlarms();
  // Id 14 tells that the driver came (flag 1) or went (flag 2).
  const auto is_presence = [](const Alarm& alarm) { return alarm.id == 14; };
  alarms.erase(std::remove_if(alarms.begin(), alarms.end(), is_presence), alarms.end());
  return alarms;
}

std::vector<Bytes> AlgoTest::TakeIndications(uint32_t id) {
  std::vector<Bytes> payloads;
  for (FakeHostLink::Indication& indication : host_->Take().indications) {
    if (indication.id == id) payloads.push_back(std::move(indication.payload));
  }
  return payloads;
}

}  // namespace test
