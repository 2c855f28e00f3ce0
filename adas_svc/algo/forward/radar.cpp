#include "adas_svc/algo/forward/radar.h"

#include <cstdlib>
#include <cstring>

#include "adas_svc/algo/shared_flags.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

struct RadarRecord {
  uint8_t kind;
  uint8_t reserved[3];
  uint8_t object_id;
  uint8_t position[3];  ///< Big-endian: 13 bits of distance ahead, then 11 bits of lateral.
  uint8_t motion[4];
};
static_assert(sizeof(RadarRecord) == 12);

constexpr uint8_t kObjectRecord = 11;

RadarObject Decode(const RadarRecord& record) {
  constexpr int kStepDm = 2;
  constexpr int kAheadOriginDm = 5000;
  constexpr int kLateralOriginDm = 2046;
  const int ahead = record.position[0] << 5 | record.position[1] >> 3;
  const int lateral = (record.position[1] & 0x07) << 8 | record.position[2];
  return {record.object_id, ahead * kStepDm - kAheadOriginDm, lateral * kStepDm - kLateralOriginDm};
}

bool IsInLaneAhead(const RadarObject& object) {
  constexpr int kNearDm = 20;
  constexpr int kFarDm = 500;
  constexpr int kLaneWidthDm = 37;
  return object.ahead_dm > kNearDm && object.ahead_dm < kFarDm &&
         2 * std::abs(object.lateral_dm) <= kLaneWidthDm;
}

}  // namespace

std::optional<RadarObject> FindNearestRadarObject(const uint8_t* records, size_t size) {
  constexpr uint8_t kTraceRadar = 100;
  const size_t count = size / sizeof(RadarRecord);
  std::optional<RadarObject> nearest;
  for (size_t i = 0; i < count; ++i) {
    RadarRecord record;
    std::memcpy(&record, records + i * sizeof record, sizeof record);
    if (record.kind != kObjectRecord) continue;
    const RadarObject object = Decode(record);
    if (!IsInLaneAhead(object)) continue;
    if (g_nTestVal1 == kTraceRadar) {
      ZQ_LOG_DETAIL("Adas: nOjbID:%u DistLong:%f Distlat:%f", object.id, object.ahead_dm / 10.0,
                    object.lateral_dm / 10.0);
    }
    if (!nearest || object.ahead_dm < nearest->ahead_dm) nearest = object;
  }
  if (size % sizeof(RadarRecord) != 0) {
    ZQ_LOG_ERROR("Adas: ERR ALL IDcnt:%d DataLen:%d", static_cast<int>(count),
                 static_cast<int>(size));
  }
  if (nearest && (g_nTestVal1 == kTraceRadar || g_nTestVal2 == kTraceRadar)) {
    ZQ_LOG_DETAIL("Adas: MostNearObj: ID:%u DistLong:%f DistLat:%f", nearest->id,
                  nearest->ahead_dm / 10.0, nearest->lateral_dm / 10.0);
  }
  return nearest;
}

}  // namespace zq::rpc
