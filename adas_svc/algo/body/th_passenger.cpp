/*
 * Counts boardings and alightings at the two doors and reports them to the host in one record.
 * Each door's callback puts its counts into the shared g_Report, which hands back a copy of the
 * record when a change is waiting and the minimum gap has passed; the callback then sends it. The
 * first door to register also asks the host for a frame rate that suits the engine's other work.
 * OnEnvent gives the layer the door's stored region once the camera is known to deliver.
 */
#include "adas_svc/algo/body/th_passenger.h"

#include <optional>
#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// The report that the two doors' workers share.
class PassengerReport {
 public:
  /// Takes a door's counts; gives the record when it is time to send it.
  std::optional<CVemla_PassengerCountInfo> Update(int door, CVemla_DoorCounts counts) {
    constexpr uint32_t kMinSendGapMs = 900;
    // The lock covers the clock reading too, so the times that the two workers compare and store
    // follow one another in order.
    const std::lock_guard lock(m_Mutex);
    const uint32_t now_ms = osal::get_tickcount32();
    // The first call only starts the gap, so nothing is sent in the first 900 ms. An optional is
    // used because 0 is a valid tick count.
    if (!m_LastSendMs) m_LastSendMs = now_ms;
    // The counts replace the door's earlier ones, they are not added. This happens on each call,
    // so the record is current for both doors whichever of them triggers the sending.
    const CVemla_DoorCounts before = std::exchange(m_Record.Doors[door], counts);
    if (before.uBoarded != counts.uBoarded || before.uAlighted != counts.uAlighted) {
      // Stays set until a record goes out. A change that falls within the gap is therefore not
      // lost: the next result from either door after the gap sends it.
      m_Changed = true;
    }
    // The unsigned difference stays right when the tick count wraps: from 4294967000 to 700 it
    // gives 996, which is enough.
    if (!m_Changed || now_ms - *m_LastSendMs < kMinSendGapMs) return std::nullopt;
    m_Changed = false;
    m_LastSendMs = now_ms;
    return m_Record;
  }

 private:
  std::mutex m_Mutex;
  CVemla_PassengerCountInfo m_Record{};
  bool m_Changed = false;
  std::optional<uint32_t> m_LastSendMs;
};

PassengerReport g_Report;
std::atomic<bool> g_FrameRateRequested{false};

// Gives the index into the record's Doors and of the stored region: 0 for the front, 1 for any
// other channel.
int DoorOf(int channel) { return channel == DATA_CHANNEL_PASSENGER_FRONT ? 0 : 1; }

/// How many cameras besides the doors' the neural engine serves.
int CountOtherCameras(const CVemla_tagAlgoInitParam& init) {
  using Init = CVemla_tagAlgoInitParam;
  // `from_version` is the lowest record version for which the function's field is read; `cameras`
  // is what the function adds to the count when it is on.
  constexpr struct {
    CVemla_AlgoFunc Init::*function;
    uint16_t from_version;
    int cameras;
  } kFunctions[] = {
      {&Init::Adas, 0, 1},          {&Init::Dms, 0, 1},          {&Init::Wrd, 0, 1},
      {&Init::Obd, 0, 1},           {&Init::BsdFront, 0, 1},     {&Init::BsdRear, 0, 1},
      {&Init::BsdRightFront, 0, 1}, {&Init::BsdRightRear, 0, 1}, {&Init::BsdLeftFront, 0, 1},
      {&Init::BsdLeftRear, 0, 1},   {&Init::Fusion360, 17, 4},   {&Init::DmsRear, 21, 1},
      {&Init::HeadBlur, 21, 1},     {&Init::WaterTank, 22, 1},
  };
  int count = 0;
  for (const auto& [function, from_version, cameras] : kFunctions) {
    // The version is compared first, so a field that an older record does not have is not read.
    // With Adas, Dms and Fusion360 on, version 17 gives 1 + 1 + 4 = 6 and a rate of 12; version 16
    // gives 2 and a rate of 25.
    if (init.uVersion >= from_version && (init.*function).uOn == 1) count += cameras;
  }
  return count;
}

/// Asks the host for half the door cameras' frames when the engine has much else to do.
void SetPassengerFrame() {
  constexpr uint8_t kPassengerFrameRateItem = 4;
  const int other_cameras = CountOtherCameras(*LockedParams()->GetAdapterAsiAlgoInitParam());
  const uint8_t frame_rate = other_cameras > 2 ? 12 : 25;
  ZQ_LOG_DETAIL("Passenger: Frame:%u", frame_rate);
  SendByteSetting(kPassengerFrameRateItem, frame_rate);
}

}  // namespace

th_passenger::th_passenger(const SharedRealTimeInfo* real_time,
                           std::shared_ptr<std::string> serial_number, int data_channel,
                           std::string name)
    : BodyCameraAlgo({"Passenger:", EVENT_OVERBOARD, "PassengerDetect: Simulate done",
                      ProcessPassengerAlgResult},
                     real_time, std::move(serial_number), data_channel, std::move(name)) {
  LogConstruction();
}

int th_passenger::Init(osal::zq_executor* executor) {
  if (Subscribe(executor) == 0) return 0;
  // The exchange lets just one of the doors make the request, even if both start at once. It comes
  // after Subscribe, so a door that the layer refuses does not use up the request.
  if (!g_FrameRateRequested.exchange(true)) SetPassengerFrame();
  return 1;
}

void th_passenger::OnEnvent() {
  if (!TakeRegionTurn()) return;
  // `store` is kept until Calibrate returns, because Calibrate reads the region through the
  // pointer obtained from it.
  const LockedParams store;
  Calibrate(store->GetAdapterAsiPassengerRegion(DoorOf(nDataChannel)));
}

int th_passenger::Calibrate(const _BsdWarnRegion* region) {
  if (region == nullptr) return 0;
  const int result = QmSetBsdWarnRegion(region, nDataChannel);
  const auto& p = region->tFirstRegionPoint;
  ZQ_LOG_DETAIL("Passenger region done: (%u,%u) (%u,%u) (%u,%u) (%u,%u) ,ret=%d ch=%d", p[0].x,
                p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, result, nDataChannel);
  return result;
}

int th_passenger::ProcessPassengerAlgResult(int channel, _ObjectTrackEventResult* result,
                                            void* user) {
  if (result == nullptr || !Self<th_passenger>(user).AdmitResult()) return 0;
  const CVemla_DoorCounts counts{static_cast<uint16_t>(result->nPassOnNum),
                                 static_cast<uint16_t>(result->nPassOffNum)};
  // Update has released its lock by the time the record is sent, so the other door's worker does
  // not wait for the sending.
  if (const std::optional<CVemla_PassengerCountInfo> record =
          g_Report.Update(DoorOf(channel), counts)) {
    zx_server_send_capi_common_ind(ASI_CAPI_PASSENGER_COUNT_IND, ShareRecord(*record));
    const auto& [front, rear] = record->Doors;
    ZQ_LOG_DETAIL("Passenger: FRONT:(%u,%u),REAR(%u,%u)", front.uBoarded, front.uAlighted,
                  rear.uBoarded, rear.uAlighted);
  }
  return 0;
}

}  // namespace zq::rpc
