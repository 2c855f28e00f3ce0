// The exported entries for starting, feeding and stopping channels, and for their callbacks.

#include "adas/judged_speed_entry.h"
#include "adas/layer.h"
#include "src/common/no_throw.h"
#include "src/pipeline/face_features.h"
#include "src/pipeline/lane_output.h"
#include "src/pipeline/layer.h"

using qm::pipeline::IsChannelNumber;
using qm::pipeline::Layer;

int QmObjectEventDetectInit(const _ObjectEventDetectConfig* config, int flags) {
  if (config == nullptr) return -1;
  return qm::NoThrow(
      __func__, [&] { return Layer::Instance().Start(*config, static_cast<uint32_t>(flags)); });
}

int QmGetRunningChannels(void) {
  return qm::NoThrow(__func__, [] { return static_cast<int>(Layer::Instance().RunningMask()); });
}

int QmObjectEventDetect(unsigned channel, const _HD_VIDEO_FRAME* frame,
                        const _CarInfoInput* car_info) {
  if (channel >= DATA_CHANNEL_COUNT) return -1;
  return qm::NoThrow(__func__, [&] {
    return Layer::Instance().channel(static_cast<int>(channel)).Intake(frame, car_info);
  });
}

namespace zq::vehicle {

int FeedJudgedFrame(unsigned channel, const _HD_VIDEO_FRAME* frame, const _CarInfoInput* car_info,
                    unsigned algorithm_id) {
  if (algorithm_id != QM_ALGORITHM_ID || channel >= DATA_CHANNEL_COUNT) return -1;
  return qm::NoThrow(__func__, [&] {
    return Layer::Instance().channel(static_cast<int>(channel)).Intake(frame, car_info, true);
  });
}

}  // namespace zq::vehicle

int QmObjectEventDetectChannelUnInit(int channel) {
  return qm::NoThrow(__func__, [&] { return Layer::Instance().StopChannel(channel); });
}

int QmObjectEventDetectUnInit() {
  return qm::NoThrow(__func__, [] { return Layer::Instance().ReleaseEngines(); });
}

int QmSetCalibrationStatus(int on, int channel) {
  if (!IsChannelNumber(channel)) return -1;
  Layer::Instance().channel(channel).SetCalibrating(on != 0);
  return 0;
}

int QmGetCalibrationStatus(int channel) {
  return IsChannelNumber(channel) ? Layer::Instance().channel(channel).calibrating() : -1;
}

int QmSetAlgResultFuncCallback(int channel, QmAlgResultFunc callback, void* user) {
  if (!IsChannelNumber(channel) || callback == nullptr) return -1;
  Layer::Instance().channel(channel).output().SetResultCallback(callback, user);
  return 0;
}

int QmSetFishUndistortOutFuncCallback(int channel, int undistort, QmFishUndistortOutFunc callback,
                                      void* user) {
  if (!IsChannelNumber(channel) || callback == nullptr) return -1;
  Layer::Instance().channel(channel).output().SetFisheyeCallback(callback, undistort != 0, user);
  return 0;
}

int QmSetAlgLaneLineFuncCallback(QmAlgLaneLineFunc callback, void* user) {
  if (callback == nullptr) return -1;
  qm::pipeline::SetLaneLineCallback({callback, user});
  return 0;
}

int QmSetFaceFeatureFuncCallback(QmFaceFeatureFunc callback, void* user) {
  if (callback == nullptr) return -1;
  qm::pipeline::SetFaceFeatureCallback({callback, user});
  return 0;
}
