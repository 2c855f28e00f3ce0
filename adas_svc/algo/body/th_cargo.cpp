/*
 * Turns the results of the cargo box's camera into state reports for the host. Frames go to the
 * layer unless the cargo feed switch holds them back; admitted results come to
 * ProcessCargoAlgResult, which sends a record only when one of the four state values differs from
 * the last report. That last report is kept per process, not per object, so a newly made object
 * does not repeat what the host already knows.
 */
#include "adas_svc/algo/body/th_cargo.h"

#include <array>
#include <utility>

#include "adas_svc/algo/host_reports.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// Load, lid, lift and kind of cargo.
using CargoState = std::array<uint8_t, 4>;

/// What the host was last told, by this object or an earlier one. The cargo worker's own.
CargoState g_ReportedState{};

}  // namespace

th_cargo::th_cargo(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
                   int data_channel, std::string name)
    : BodyCameraAlgo({"Cargo:", EVENT_OVERBOARD, "Cargo: Simulate done", ProcessCargoAlgResult},
                     real_time, std::move(serial_number), data_channel, std::move(name)) {
  LogConstruction();
}

int th_cargo::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                         unsigned size) {
  ReportAlive(Activity::kBodyCameraFrame);
  // A held frame has already been reported as a sign of life above, so switching the feed off does
  // not make the camera look dead.
  if (IsHeldByFeedSwitch(kFeedCargo, "Cargo: ")) return 0;
  return FeedImage(timestamp_us, frame, size);
}

int th_cargo::Calibrate() {
  ZQ_LOG_DETAIL("Cargo: Calibrate done");
  return 0;
}

int th_cargo::ProcessCargoAlgResult(int channel, _ObjectTrackEventResult* result, void* user) {
  if (result == nullptr || !Self<th_cargo>(user).AdmitResult()) return 0;
  // Narrowed to bytes before the comparison, so that a change is judged on exactly the values that
  // are sent.
  const CargoState state = {
      static_cast<uint8_t>(result->nCargoStatus), static_cast<uint8_t>(result->nCargoCloseStatus),
      static_cast<uint8_t>(result->nCargoLiftStatus), static_cast<uint8_t>(result->nCargoType)};
  // The exchange stores the new state and gives back the old one in a single step. The stored
  // state starts as four zeros, so a first result of {0, 0, 0, 0} sends nothing; {1, 0, 0, 2}
  // after it is sent once, and its repeats are not.
  if (std::exchange(g_ReportedState, state) == state) return 0;
  ZQ_LOG_DETAIL(
      "Cargo: nDataChannel=%u,nCargoStatus=%u,nCargoCloseStatus=%u,nCargoLiftStatus=%u,"
      "nCargoType=%u",
      channel, state[0], state[1], state[2], state[3]);
  const CVemla_CargoStateInfo record{{0, 1}, state[0], state[1], state[2], state[3], {}};
  zx_server_send_capi_common_ind(ASI_CAPI_CARGO_STATE_IND, ShareRecord(record));
  return 0;
}

}  // namespace zq::rpc
