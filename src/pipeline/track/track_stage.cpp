/*
 * Routes each valid frame by channel type to the forward stage, the blind-spot tracker, the door
 * counter or a plain listing. Tracking channels convert detections to boxes, run the tracker and
 * write its tracks back over the frame's lists. A start must come first, because it sets the
 * channel type that the routing and the segmentation planes depend on. Regions and calibrations
 * arrive between frames: a door region waits behind a flag until the next frame, while a
 * calibration resets or starts the forward stage at once or on its next frame.
 */
#include "src/pipeline/track/track_stage.h"

#include <algorithm>
#include <cmath>

#include "src/common/camera_crops.h"
#include "src/common/geometry_types.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/common/seg_planes.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/region_file.h"
#include "src/pipeline/track/object_lists.h"

namespace qm::pipeline {
namespace {

using trackers::TrackingBox;

constexpr int kFisheyePlaneWidth = 160;
constexpr int kFisheyePlaneHeight = 80;
constexpr int kDoorCorners = 4;

void EchoCrop(void (*get_crop)(int*, int*, int*, int*)) {
  _QM_RECT crop;
  get_crop(&crop.x, &crop.y, &crop.width, &crop.height);
  QM_PRINT("nBsdDetectCropX=%d,nBsdDetectCropY=%d,nBsdCropWidth=%d,nBsdCropHeight=%d\n", crop.x,
           crop.y, crop.width, crop.height);
}

std::unique_ptr<trackers::QmMultBsdCameraInterFace> OpenFisheyeCamera(int camera_id) {
  trackers::_BSDConfig config = {kFisheyePlaneWidth, kFisheyePlaneHeight, 0, 0, 0.5f, 4.0f / 9};
  auto camera = std::make_unique<trackers::QmMultBsdCameraInterFace>();
  camera->QmInitial(camera_id, &config);
  return camera;
}

// Replaces the frame's list of region objects by the tracks, as many as fit.
void ListTracks(const std::vector<TrackingBox>& tracks, int camera_slot, out_info* frame) {
  // The cap bounds every later loop over the list, since tracks may outnumber the slots.
  frame->nBlindObjNum = std::min(static_cast<int>(tracks.size()), kMaxListObjects);
  for (int i = 0; i < frame->nBlindObjNum; ++i) {
    const cv::Rect2f& box = tracks[i].box;
    _QmBlindRegionObj& object = frame->tBlindObj[i] = {};
    object.nId = tracks[i].id;
    object.nClass = tracks[i].class_id;
    // Only this camera's slot is filled; the others keep their cleared value. The third value is
    // the middle of the box: x 100 and width 50 give 125.
    object.tRef[camera_slot] = {SaturateCast(box.x),
                                SaturateCast(box.y),
                                SaturateCast(box.x + box.width * 0.5),
                                SaturateCast(box.y + box.height),
                                SaturateCast<int16_t>(box.width),
                                SaturateCast<int16_t>(box.height)};
  }
}

_AD_OBJECT_DETECT ObjectOf(const TrackingBox& track) {
  _AD_OBJECT_DETECT object{};
  object.nId = track.id;
  object.nClass = static_cast<int16_t>(track.class_id);
  object.nLeft = SaturateCast<int16_t>(track.box.x);
  object.nTop = SaturateCast<int16_t>(track.box.y);
  // Corners are inclusive here, unlike x + width: x 100 and width 50 give a right edge of 149.
  object.nRight = SaturateCast<int16_t>(track.box.x + track.box.width - 1);
  object.nBottom = SaturateCast<int16_t>(track.box.y + track.box.height - 1);
  return object;
}

}  // namespace

int QmObjectTrackProcess::QmObjectTrackProcessInit(_DATA_CHANNEL_TYPE_ type) {
  m_nChannelType = type;
  // Stays false until the end, so that after a failed start frames are ignored.
  m_bInitOk = false;
  m_tMultiObjTrack.InitMOT();
  switch (type) {
    case DATA_CHANNEL_TYPE_ADAS:
      // A forward stage without its settings file also returns 0, so the channel counts as started
      // and StartIfWaiting can bring the stage up later.
      if (forward_.Start() != 0) return -1;
      break;
    case DATA_CHANNEL_TYPE_BSD_RIGHT_REAR:
    case DATA_CHANNEL_TYPE_BSD_LEFT_FRONT:
      EchoCrop(QmGetBsdCropPos);
      break;
    case DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT:
      EchoCrop(QmGetRightFrontBackBsdCropPos);
      break;
    case DATA_CHANNEL_TYPE_FISHEYE_FRONT:
    case DATA_CHANNEL_TYPE_FISHEYE_RIGHT:
    case DATA_CHANNEL_TYPE_FISHEYE_LEFT:
      m_pMultBsdCamera = OpenFisheyeCamera(CameraSlot(type));
      break;
    default:
      break;
  }
  m_bInitOk = true;
  return 0;
}

void QmObjectTrackProcess::QmObjectTrackProcessUnInit() {
  m_bInitOk = false;
  forward_.Stop();
  m_pMultBsdCamera.reset();
  // Forgets the planes, so a restarted channel needs QmSetDataSegPointer again. The door totals
  // are kept.
  m_tSegDataPointer = {};
}

void QmObjectTrackProcess::QmSetDataSegPointer(uint8_t* seg_data) {
  // The conversion depends on the channel type, so this belongs after QmObjectTrackProcessInit.
  ConvertDetectToTrackSeg(seg_data, &m_tSegDataPointer, m_nChannelType);
}

bool QmObjectTrackProcess::QmReInit() {
  // Only a running stage has old tracks to forget; one that is idle is started below instead.
  if (forward_.running()) forward_.RequestReset();
  return StartIfWaiting();
}

bool QmObjectTrackProcess::StartIfWaiting() {
  // True here means that nothing is waiting: the channel has no forward stage to start, or is not
  // initialised.
  if (!m_bInitOk || m_nChannelType != DATA_CHANNEL_TYPE_ADAS) return true;
  // The result of Start is 0 even when the stage stays idle, so running() gives the answer.
  if (!forward_.running()) forward_.Start();
  return forward_.running();
}

void QmObjectTrackProcess::QmSetImgPtrIni(const ImgCalibPt& region) {
  m_tImgCalibPt = region;
  m_bImagePointSet = true;
  QM_PRINT("QmSetImgPtrIni=======%s\n", m_szBsdWarnRegionConfPathName.c_str());
}

int QmObjectTrackProcess::QmSetBsdWarnRegionConfPathName(const char* path) {
  if (path == nullptr) return -1;
  m_szBsdWarnRegionConfPathName = path;
  QM_PRINT("m_szBsdWarnRegionConfPathName=%s\n", path);
  const std::optional<ImgCalibPt> region = LoadImgPointConf(path);
  // When no region can be loaded the corners become zero and the flag stays down, so the counter
  // keeps the limits it had. The return value is 0 in that case too.
  m_tImgCalibPt = region.value_or(ImgCalibPt{});
  m_bImagePointSet = region.has_value();
  return 0;
}

void QmObjectTrackProcess::QmProcessObjectTrackData(DetectData* frame) {
  if (frame->bValid != 1 || !m_bInitOk) return;
  if (m_nChannelType == DATA_CHANNEL_TYPE_ADAS) {
    forward_.Track(&m_tSegDataPointer, frame);
  } else if (IsBlindSpot(m_nChannelType)) {
    TrackBlindSpot(frame);
  } else if (IsPassengerDoor(m_nChannelType)) {
    TrackPassengers(frame);
  } else if (m_nChannelType == DATA_CHANNEL_TYPE_HEAD_BLUR) {
    QmGetHeadBlurSegData(frame);
  } else if (m_nChannelType != DATA_CHANNEL_TYPE_CARGO) {
    ListDetections(m_nChannelType, frame);
  }
}

// Returns the shared member buffer, so the result holds only until the next call.
std::vector<TrackingBox>& QmObjectTrackProcess::BoxesOf(const _QM_PARAS& detections) {
  boxes_.clear();
  for (int i = 0; i < detections.nObjectNum; ++i) {
    const _QM_ALGINPUTOBJECT& in = detections.mDetectArrObj[i];
    TrackingBox& box = boxes_.emplace_back();
    box.class_id = in.nClass;
    box.score = in.fWeight;
    box.box = {in.fLeft, in.fTop, in.fRight - in.fLeft, in.fBottom - in.fTop};
  }
  return boxes_;
}

void QmObjectTrackProcess::TrackBlindSpot(out_info* frame) {
  const bool fisheye = IsFisheye(m_nChannelType);
  const int slot = CameraSlot(m_nChannelType);
  m_tMultiObjTrack.tracking(BoxesOf(frame->tOutInfo), fisheye);
  ListTracks(m_tMultiObjTrack.tracked_boxes, slot, frame);

  const uint8_t* free_space = m_tSegDataPointer.pPlane[_DaxSegDataPointer::kFreeSpace];
  // Without a plane bInFreeSpace keeps the value that ListTracks cleared it to.
  if (!fisheye || free_space == nullptr) return;
  for (int i = 0; i < frame->nBlindObjNum; ++i) {
    _QmBlindRegionObj& object = frame->tBlindObj[i];
    object.bInFreeSpace = QmTargetInFreeSpaceRegion(object.tRef[slot], free_space);
  }
}

void QmObjectTrackProcess::ApplyDoorRegion() {
  // Low starts at the far corner and high at the origin, so that the first point replaces both.
  // Corners (150,70), (490,75), (480,210) and (160,205) give x 150 to 490, the counting line at 70
  // and the deep line at 210.
  _QM_POINT low = {kWorkingWidth, kWorkingHeight};
  _QM_POINT high = {0, 0};
  for (int i = 0; i < kDoorCorners; ++i) {
    const int32_t x = SaturateCast(m_tImgCalibPt.tPoint[i].x);
    const int32_t y = SaturateCast(m_tImgCalibPt.tPoint[i].y);
    low = {std::min(low.x, x), std::min(low.y, y)};
    high = {std::max(high.x, x), std::max(high.y, y)};
  }
  QM_PRINT("nMinX=%d,nMinY=%d,nMaxX=%d,nMaxY=%d\n", low.x, low.y, high.x, high.y);
  m_tPaxCount.set_region(static_cast<float>(low.x), static_cast<float>(low.y),
                         static_cast<float>(high.x), static_cast<float>(high.y));
  // The counter now holds the limits, so later frames need not apply them again.
  m_bImagePointSet = false;
}

void QmObjectTrackProcess::TrackPassengers(out_info* frame) {
  // Comes before the counting, so that this frame is already judged by the new region.
  if (m_bImagePointSet) ApplyDoorRegion();
  m_tFlowMultiObjTrack.tracking(BoxesOf(frame->tOutInfo));
  const std::vector<TrackingBox>& tracks = m_tFlowMultiObjTrack.tracked_boxes;
  m_tPaxCount.update(tracks);
  frame->nPassOnNum = m_tPaxCount.get_pass_on_num();
  frame->nPassOffNum = m_tPaxCount.get_pass_off_num();

  ListTracks(tracks, CameraSlot(m_nChannelType), frame);
  // Taken from the capped count, which keeps the index below within the tracks and both lists.
  frame->nObjectNum = frame->nBlindObjNum;
  for (int i = 0; i < frame->nObjectNum; ++i) {
    frame->tObject[i] = ObjectOf(tracks[i]);
    // Each object carries the running totals; a frame without tracks has them only in its own two
    // fields.
    frame->tBlindObj[i].fValues[0] = static_cast<float>(frame->nPassOnNum);
    frame->tBlindObj[i].fValues[1] = static_cast<float>(frame->nPassOffNum);
  }
  frame->tAlarmArea.bFirstValid = 1;
  std::copy_n(m_tImgCalibPt.tPoint, kDoorCorners, frame->tAlarmArea.tFirstAlarmPoint);
}

bool QmTargetInFreeSpaceRegion(const _QmBlindRefBlock& block, const uint8_t* plane) {
  // The product is formed in 64 bits so that a large coordinate cannot overflow it. A foot point
  // at half the working width falls in column 80.
  const int64_t column = int64_t{block.nCenterX} * kFisheyePlaneWidth / kWorkingWidth;
  const int64_t row = int64_t{block.nBottomY} * kFisheyePlaneHeight / kWorkingHeight;
  for (int64_t y = row - 1; y <= row + 1; ++y) {
    for (int64_t x = column - 1; x <= column + 1; ++x) {
      // Neighbours off the plane are skipped, not clamped. A foot point on the working height
      // itself gives row 80, just below the plane, and is still matched through row 79.
      const bool on_plane = x >= 0 && x < kFisheyePlaneWidth && y >= 0 && y < kFisheyePlaneHeight;
      if (on_plane && plane[y * kFisheyePlaneWidth + x] != 0) return true;
    }
  }
  return false;
}

qm_car_info_input QmUpdateCanInfoToAlg() {
  constexpr float kAngleNotMeasured = 360;
  _QM_CAN_INFO_512 can;
  QmGetCanInfo(&can);
  qm_car_info_input signals{};
  // Zero would read as a real angle, so the cleared array is overwritten with the marker.
  std::fill(std::begin(signals.fWheelAngles), std::end(signals.fWheelAngles), kAngleNotMeasured);
  signals.nTurnLeft = can.nTurnLeft;
  signals.nTurnRight = can.nTurnRight;
  signals.nBrake = can.nBrake;
  signals.fVelocity = can.fVelocity;
  signals.fYawRate = can.fYawRate;
  return signals;
}

}  // namespace qm::pipeline
