/*
 * Loads one detector for the first channel that asks and unloads it when the last one releases it,
 * by counting users under a mutex. `Acquire` passes the channel's model paths from the start-up
 * configuration to the detector through a table of setters, then initialises it. The same mutex
 * covers loading, unloading and `Run`, so no run overlaps either. Each successful `Acquire` needs
 * one `Release`.
 */
#include "src/pipeline/shared_detector.h"

#include <string>

#include "src/common/text.h"

namespace qm::pipeline {
namespace {

using Detector = detect::QmObjectDetectProcess;

// Which start-up path a channel's detector takes, and as what.
struct ModelPath {
  // Compared with the channel number, not with the channel's type.
  int channel;
  QmPathSlot slot;
  // The setter that receives the path; rows that name none use the main model's.
  int (Detector::*set)(const char*) = &Detector::QmSetModelPathName;
};

// A channel with several networks has several rows, and one path slot may serve several channels.
// A channel without a row is initialised with no path set here.
constexpr ModelPath kModelPaths[] = {
    {DATA_CHANNEL_ADAS, QM_PATH_ADAS_MODEL},
    {DATA_CHANNEL_ADAS, QM_PATH_TSR_MODEL, &Detector::QmSetTsrModelPathName},
    {DATA_CHANNEL_BSD_RIGHT_REAR, QM_PATH_BSD_MODEL},
    {DATA_CHANNEL_BSD_LEFT_FRONT, QM_PATH_BSD_MODEL},
    {DATA_CHANNEL_BSD_LEFT_REAR, QM_PATH_BSD_MODEL},
    {DATA_CHANNEL_BSD_RIGHT_FRONT, QM_PATH_BSD_RIGHT_FRONT_MODEL},
    {DATA_CHANNEL_FISHEYE_FRONT, QM_PATH_FISHEYE_FRONT_MODEL},
    {DATA_CHANNEL_FISHEYE_RIGHT, QM_PATH_FISHEYE_MODEL},
    {DATA_CHANNEL_FISHEYE_LEFT, QM_PATH_FISHEYE_MODEL},
    {DATA_CHANNEL_FISHEYE_REAR, QM_PATH_FISHEYE_MODEL},
    {DATA_CHANNEL_DSM, QM_PATH_DSM_FACE_MODEL, &Detector::QmSetDsmFaceDetectModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_FACE_LANDMARKS_MODEL, &Detector::QmSetFaceLandMarksModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_EYE_LANDMARKS_MODEL, &Detector::QmSetEyeLandMarksModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_FACE_VERIFICATION_MODEL,
     &Detector::QmSetFaceVerificationModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_DSM_SMOKE_MODEL, &Detector::QmSetDsmSmokeDetectModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_DSM_CALL_MODEL, &Detector::QmSetDsmCallDetectModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_DSM_BELT_MODEL, &Detector::QmSetDsmBeltDetectModelPathName},
    {DATA_CHANNEL_DSM, QM_PATH_FACE_FEATURE, &Detector::QmSetFaceFeaturePathName},
    {DATA_CHANNEL_DSM, QM_PATH_HEAD_POSE_DIR, &Detector::QmSetHeadPoseConfPathName},
    {DATA_CHANNEL_BELT, QM_PATH_BELT_MODEL, &Detector::QmSetBeltDetectModelPathName},
    {DATA_CHANNEL_BELT, QM_PATH_PHONE_MODEL, &Detector::QmSetPhoneDetectModelPathName},
    {DATA_CHANNEL_BELT, QM_PATH_WHEEL_MODEL, &Detector::QmSetWheelDetectModelPathName},
    {DATA_CHANNEL_BELT, QM_PATH_HEAD_MODEL, &Detector::QmSetHeadDetectModelPathName},
    {DATA_CHANNEL_OVERBOARD, QM_PATH_OVERBOARD_MODEL},
    {DATA_CHANNEL_CARGO, QM_PATH_CARGO_MODEL},
    {DATA_CHANNEL_WATER, QM_PATH_WATER_NOZZLE_MODEL},
    {DATA_CHANNEL_WATER, QM_PATH_WATER_MODEL, &Detector::QmSetWaterModelPathName},
    {DATA_CHANNEL_DSM_BELT, QM_PATH_DSM_BELT_CHANNEL_MODEL},
    {DATA_CHANNEL_PASSENGER_FRONT, QM_PATH_PASSENGER_MODEL},
    {DATA_CHANNEL_PASSENGER_REAR, QM_PATH_PASSENGER_MODEL},
    {DATA_CHANNEL_HEAD_BLUR, QM_PATH_HEAD_BLUR_MODEL},
    {DATA_CHANNEL_FACE_COUNT, QM_PATH_FACE_COUNT_MODEL},
    {DATA_CHANNEL_FACE_COUNT_EXT, QM_PATH_FACE_COUNT_MODEL},
};

int QmObjectDetectInit(const ChannelInfo& info, const _ObjectEventDetectConfig& config,
                       Detector& detector) {
  for (const ModelPath& model : kModelPaths) {
    // The scan goes on after a match, since a channel may have more rows: `DATA_CHANNEL_ADAS` has
    // two, its main model and the sign model.
    if (model.channel != info.channel) continue;
    // The setters take a C string, so the field's text is copied into a terminated one. It lives
    // for this pass of the loop only.
    const std::string path(FieldText(config.szPathName[model.slot]));
    (detector.*model.set)(path.c_str());
  }
  // Comes last, once the channel's paths are all set. 0 means success.
  return detector.QmObjectDetectProcessInit(info.type, info.channel);
}

}  // namespace

bool SharedDetector::Acquire(const ChannelInfo& info, const _ObjectEventDetectConfig& config) {
  // Held while the networks load, so a second channel waits for the outcome and never counts
  // itself in on a half-loaded detector.
  const std::lock_guard lock(mutex_);
  // Only a count of 0 loads; later users join what is there, and their `info` and `config` are not
  // looked at. A failed load leaves the count at 0, so the next call tries again.
  if (users_ == 0 && QmObjectDetectInit(info, config, detector_) != 0) return false;
  ++users_;
  return true;
}

void SharedDetector::Release() {
  const std::lock_guard lock(mutex_);
  // With two users the first call leaves 1 and the second unloads. A call without a matching
  // `Acquire` would take the count to -1, and the next `Acquire` would then skip loading.
  if (--users_ == 0) detector_.QmObjectDetectProcessUnInit();
}

}  // namespace qm::pipeline
