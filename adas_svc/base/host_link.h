// How the service's lower folders reach the host: alarms, indications, parameter-image traffic
// and the host's monitor function. Everything here may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "adas_svc/base/common_api_id.h"
#include "adas_svc/base/indication_records.h"

namespace zq::rpc {

/// Alarm ids. 1 to 42 concern the driver and the cabin, 43 to 95 the road ahead, 96 and above
/// the blind spots and the load.
enum class WarnAudio : int32_t {
  kFatigue = 7,
  kPhoneCall = 8,
  kSmoking = 9,
  kDistraction = 10,
  kDriverAbsent = 11,
  kHandsOffWheel = 12,
  kDriverCameraCovered = 13,
  kDriverPresenceChanged = 14,
  kCabinSeatBelt = 21,
  kDriverChanged = 23,
  kNoAlignment = 26,
  kEyesMasked = 27,
  kCabinPhone = 28,
  kOverboard = 29,
  kSeatBelt = 31,
  kForwardCollision = 44,
  kLaneDeparture = 45,
  kHeadway = 46,
  kPedestrian = 47,
  kRoadCameraCovered = 51,
  kUrbanForwardCollision = 79,
  kBlindSpotRear = 97,
  kBlindSpotLeft = 98,
  kBlindSpotRight = 99,
  kBlindSpotFront = 100,
  kWaterTankEmpty = 128,
};

/// The `flag` of an alarm that announces a warning which is not due yet.
inline constexpr uint8_t kPreAlarmFlag = 128;

/// Payloads are shared with the host-API thread, which sends them later.
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;
using SharedPoints = std::shared_ptr<const std::vector<int32_t>>;  ///< x, y pairs.

/// A shared copy of `size` bytes.
SharedBytes ShareBytes(const void* data, size_t size);

/// A shared copy of a wire record.
template <typename Record>
SharedBytes ShareRecord(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
  return ShareBytes(&record, sizeof record);
}

/// What the parameter configuration manager needs of the channel's parameter member.
class ParamLink {
 public:
  /// Asks the host for its version-1 parameter record.
  virtual void SendSyncEepromV1(E_ASI_COMMON_API_ID id) = 0;
  /// Asks for a version-2 package: type 1 algorithm parameters, 2 ADAS track calibration.
  virtual void SendSyncEepromV2(E_ASI_COMMON_API_ID id, uint8_t type, bool valid) = 0;
  /// Sends a copy of the bytes as a common indication; no bytes travel as one zero byte.
  virtual int ASI_SendMsg(E_ASI_COMMON_API_ID id, const void* data, size_t size) = 0;
  /// Delivers a mediator message; the target has handled it when the call returns.
  virtual int SendMsg(int target, int msgid, void* param) = 0;

 protected:
  ~ParamLink() = default;
};

/// The running service's end of the roads to the host. The host-API thread implements it.
class HostLink {
 public:
  virtual ~HostLink() = default;

  /// Calls the host on this thread. `id` is at least 1; `raised_at_ms` is a platform tick.
  virtual void RaiseAlarm(WarnAudio id, uint8_t attribute, uint8_t flag, uint64_t raised_at_ms) = 0;

  // Each is sent at once on the host-API thread and queued, in order, from any other.
  virtual void PostCommonInd(E_ASI_COMMON_API_ID id, SharedBytes payload) = 0;
  virtual void PostFidRecogInd(SharedBytes result) = 0;
  virtual void PostLdwInfoInd(std::shared_ptr<const AsiLdwInfo> lanes, uint64_t timestamp) = 0;
  virtual void PostFcwInfoInd(std::shared_ptr<const tagAsiFcwInfo> targets, uint64_t timestamp) = 0;
  virtual void PostFaceFeatureInd(SharedPoints points, uint32_t point_count) = 0;

  /// Lives as long as this link.
  virtual ParamLink& GetParamLink() = 0;
};

/// Publishes the link when the service starts; null withdraws it when the service stops.
void InstallHostLink(std::shared_ptr<HostLink> link);

/// The published link, or null while the service is not running.
std::shared_ptr<HostLink> GetHostLink();

/// Raises an alarm and returns when the host has taken it. `attribute` names the camera or the
/// sub-kind; `flag` is 0, `kPreAlarmFlag` or a level. Ids below 1 raise nothing.
void zq_play_audio(WarnAudio id, uint8_t attribute, uint8_t flag);

// The forwarders return 0, or -1 while the service is not running; 0 is no proof of delivery.

int zx_server_send_capi_common_ind(E_ASI_COMMON_API_ID id, SharedBytes payload);
/// `result` is a `FidRecogResult` followed by its picture.
int zx_server_ind_fidrecog_info(SharedBytes result);
/// The two records are copied: the caller may change them at once.
int zx_server_ind_ldw_info(const LdwInfo& lanes, uint64_t timestamp);
int zx_server_ind_fcw_info(const tagFcwInfo& targets, uint64_t timestamp);
int zx_server_ind_face_feature(SharedPoints points, uint32_t point_count);

// These two give the forwarders' results but send nothing.
int zx_server_ind_eventinfo(uint32_t alarm_id, uint8_t attribute, uint8_t flag, int event_type);
int zx_server_send_capi_ack(E_ASI_COMMON_API_ID id, const SharedBytes& payload);

using MonitorFunc = void (*)(uint32_t code, uint32_t value, const char* text, bool flag);

/// Stores the host's monitor function; null keeps the current one. Returns the one in force.
MonitorFunc InstallMonitorFunc(MonitorFunc monitor);

/// Calls the host's monitor function, if it has set one, on this thread.
void ALGO_WRITEMONITORLOG(uint32_t code, uint32_t value, const char* text, bool flag);

}  // namespace zq::rpc
