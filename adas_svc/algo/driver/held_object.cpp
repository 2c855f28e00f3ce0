#include "adas_svc/algo/driver/held_object.h"

#include <cmath>

#include "adas_svc/algo/result_record.h"
#include "adas_svc/base/host_records.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// What the driver holds touches the face's box, give or take this much.
constexpr int kReachPx = 10;
// A phone that looks this much smaller than the face is further back than the driver.
constexpr double kMaxFaceToPhoneRatio = 2.85;

double DiagonalPx(const _ObjectInfo& box) {
  return std::hypot(box.nRight - box.nLeft, box.nBottom - box.nTop);
}

}  // namespace

HeldObjectVerdict CheckPhnoeAlarmValid(const _ObjectTrackEventResult& result,
                                       DriverObjectClass held_class, bool log_refusal) {
  const char* const name = held_class == kPhoneClass ? "call" : "smoke";
  const ObjectsOf objects(result);
  const _ObjectInfo* const held = objects.FirstOfClass(held_class);
  const _ObjectInfo* const face = objects.FirstOfClass(kFaceClass);
  if (held == nullptr || face == nullptr) {
    if (log_refusal)
      ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:%s, but NO_FACE_PHONE;%d_%d", name,
                    objects.IndexOf(held), objects.IndexOf(face));
    return HeldObjectVerdict::kNotSeen;
  }
  if (face->nLeft > kReachPx && held->nRight < face->nLeft - kReachPx) {
    if (log_refusal)
      ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:%s, but LEFT_PASSENGER;%d", name,
                    face->nLeft - held->nRight);
    return HeldObjectVerdict::kLeftPassenger;
  }
  if (face->nRight < ASI_REFERENCE_WIDTH - kReachPx && held->nLeft > face->nRight + kReachPx) {
    if (log_refusal)
      ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:%s, but RIGHT_PASSENGER;%d", name,
                    held->nLeft - face->nRight);
    return HeldObjectVerdict::kRightPassenger;
  }
  if (held->nBottom < face->nTop - kReachPx) {
    if (log_refusal)
      ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:%s, but rear_PASSENGER; %u", name,
                    face->nTop - held->nBottom);
    return HeldObjectVerdict::kRearPassenger;
  }
  if (held_class == kPhoneClass && DiagonalPx(*held) < DiagonalPx(*face) / kMaxFaceToPhoneRatio) {
    if (log_refusal)
      ZQ_LOG_DETAIL("Dms: ****************WARNING[dms]:%s, but SMALL_PHONE;%f", name,
                    DiagonalPx(*held) / DiagonalPx(*face));
    return HeldObjectVerdict::kSmallPhone;
  }
  return HeldObjectVerdict::kPlausible;
}

}  // namespace zq::rpc
