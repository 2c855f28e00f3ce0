#include "adas_svc/channel/alarm.h"

#include <algorithm>
#include <mutex>

#include "adas/service.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

struct AlarmGroup {
  int32_t first_id;  ///< The id of the group's number 0.
  ASI_AlarmGroup group;
};
constexpr AlarmGroup kDriverGroup{6, ASI_ALARM_GROUP_DRIVER};
constexpr AlarmGroup kRoadGroup{43, ASI_ALARM_GROUP_ROAD};
constexpr AlarmGroup kBlindSpotGroup{96, ASI_ALARM_GROUP_BLIND_SPOT};

std::mutex gEventIndLock;
uint32_t g_lastSequence = 0;  // Under the lock, so that the host sees the numbers in order.

AlarmGroup GroupOf(int32_t id) {
  if (id >= kBlindSpotGroup.first_id) return kBlindSpotGroup;
  return id >= kRoadGroup.first_id ? kRoadGroup : kDriverGroup;
}

ASI_AlarmEvent MakeEvent(const Alarm& alarm, const tagAsiRealTimeInfo& vehicle) {
  const auto id = static_cast<int32_t>(alarm.id);
  const AlarmGroup group = GroupOf(id);
  ASI_AlarmEvent event{};
  event.group = group.group;
  event.number = static_cast<uint8_t>(id - group.first_id);
  event.flag = alarm.flag;
  event.attribute = alarm.attribute;
  event.raised_at_ms = static_cast<uint32_t>(alarm.raised_at_ms);
  event.speed_kmh = vehicle.uSpeed;
  event.altitude = vehicle.uAlti;
  event.vehicle_status = vehicle.uVchStatus;
  std::copy(std::begin(vehicle.bcdTime), std::end(vehicle.bcdTime), event.bcd_time);
  return event;
}

}  // namespace

void DeliverAlarm(void* context, const Alarm& alarm, const tagAsiRealTimeInfo& vehicle) {
  ASI_AlarmEvent event = MakeEvent(alarm, vehicle);
  const unsigned long long raised_ms = alarm.raised_at_ms;
  const unsigned long long now_ms = osal::get_tickcount64();
  ZQ_LOG_INFO("timestamp(%llu)-timeSend(%llu)=%llums, %p", raised_ms, now_ms, now_ms - raised_ms,
              static_cast<void*>(&gEventIndLock));

  const std::lock_guard lock(gEventIndLock);
  event.sequence = ++g_lastSequence;
  ASI_OnEventInd(context, osal::get_tickcount32(), &event);
}

}  // namespace zq::rpc
