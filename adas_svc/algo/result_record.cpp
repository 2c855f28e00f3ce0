#include "adas_svc/algo/result_record.h"

#include "adas_svc/base/indication_records.h"
#include "platform/clock.h"

namespace zq::rpc {

void AppendTarget(const _ObjectInfo& object, tagFcwInfo& list) {
  if (list.count >= tagFcwInfo::kMaxTargets) return;
  list.x[list.count] = object.nLeft;
  list.y[list.count] = object.nTop;
  list.width[list.count] = object.nRight - object.nLeft;
  list.height[list.count] = object.nBottom - object.nTop;
  ++list.count;
}

_ObjectTrackEventResult MakeSyntheticResult(uint32_t frame_id, uint32_t event,
                                            int32_t object_class) {
  _ObjectTrackEventResult result{};
  result.nFrameId = frame_id;
  result.nTimeStamp = osal::get_tickcount32();
  result.nEventType = event;
  result.nDangerLevel = 1;
  result.fEyeRatio = 0.1f;

  result.nObjectNumber = 11;
  for (int i = 0; i < result.nObjectNumber; ++i) {
    // The first, which is the main object, is the nearest: lowest in the image and central.
    const int left = 560 + (i % 2 == 0 ? 50 : -50) * i;
    const int bottom = 680 - 50 * i;
    _ObjectInfo& object = result.objInfo[i];
    object = {i,      object_class, left, bottom - 100, left + 100,
              bottom, 0.0f,         0.0f, left + 50,    bottom};
    object.fDistance = 5.0f * static_cast<float>(i + 1);
    object.fTtc = object.fDistance / 10.0f;
  }

  result.nFaceLandMarkNum = QM_FACE_LANDMARKS;
  for (int i = 0; i < QM_FACE_LANDMARKS; ++i) {
    result.stFaceLandMarks[i] = {480 + 20 * (i % 17), 300 + 40 * (i / 17)};
  }
  return result;
}

}  // namespace zq::rpc
