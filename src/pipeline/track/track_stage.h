#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adas/blind_spot_camera.h"
#include "src/common/detect_data.h"
#include "src/pipeline/track/forward_stage.h"
#include "src/pipeline/track/passenger_counter.h"
#include "src/trackers/box_tracker.h"

namespace qm::pipeline {

/// A channel's middle stage: turns the frame's detections into its object lists. It has no lock of
/// its own; the channel keeps the host's calls and the worker apart.
class QmObjectTrackProcess {
 public:
  /// 0, or -1 when the forward camera's settings are unusable.
  int QmObjectTrackProcessInit(_DATA_CHANNEL_TYPE_ type);
  void QmObjectTrackProcessUnInit();

  /// Names the channel's segmentation output, which must outlive the frames.
  void QmSetDataSegPointer(uint8_t* seg_data);

  /// One frame. One that is not valid is left alone.
  void QmProcessObjectTrackData(DetectData* frame);

  /// After a calibration: the forward stage starts, or else forgets what it has tracked.
  [[nodiscard]] bool QmReInit();
  /// Starts a forward stage that has been waiting for its first calibration. Both are false when
  /// it still cannot run.
  [[nodiscard]] bool StartIfWaiting();

  /// The channel's region. A door camera counts in the box around its first four points.
  void QmSetImgPtrIni(const ImgCalibPt& region);
  [[nodiscard]] const ImgCalibPt& QmGetImgPtrIni() const { return m_tImgCalibPt; }
  /// The same from an INI file. -1 for a null path.
  int QmSetBsdWarnRegionConfPathName(const char* path);

  /// True while a new region waits for the next frame.
  void SetImagePointSetStatus(bool waiting) { m_bImagePointSet = waiting; }
  [[nodiscard]] bool GetImagePointSetStatus() const { return m_bImagePointSet; }

  /// These two do nothing: the forward core learns its own calibration and knows its own lane.
  static void QmSelfLearningCalibration() {}
  static int QmTargetInSelfRegion() { return 0; }

 private:
  std::vector<trackers::TrackingBox>& BoxesOf(const _QM_PARAS& detections);
  void TrackBlindSpot(out_info* frame);
  void TrackPassengers(out_info* frame);
  void ApplyDoorRegion();

  _DATA_CHANNEL_TYPE_ m_nChannelType = DATA_CHANNEL_TYPE_ADAS;
  bool m_bInitOk = false;
  _DaxSegDataPointer m_tSegDataPointer{};

  bool m_bImagePointSet = false;
  ImgCalibPt m_tImgCalibPt{};
  std::string m_szBsdWarnRegionConfPathName;

  ForwardTrackStage forward_;
  std::unique_ptr<trackers::QmMultBsdCameraInterFace> m_pMultBsdCamera;
  trackers::trk::MultiObjTrack m_tMultiObjTrack;
  trackers::trk_flow::MultiObjTrack m_tFlowMultiObjTrack;
  PAXCount m_tPaxCount;  // Totals for the life of the library; a restart goes on counting.
  std::vector<trackers::TrackingBox> boxes_;  // A member only to reuse its storage.
};

/// Whether the 160 x 80 free-space plane has a set cell at or next to the object's foot point.
[[nodiscard]] bool QmTargetInFreeSpaceRegion(const _QmBlindRefBlock& block, const uint8_t* plane);

/// The process-wide CAN record in the form that lane and forward tracking read: the one conversion
/// between the two, kept in the layer's set for a tracker that takes the vehicle's signals.
/// Nothing calls it yet, and the record holds only the speed that the channels publish: no host
/// sets the turn signals, the brake or the yaw rate, which therefore read 0.
[[nodiscard]] qm_car_info_input QmUpdateCanInfoToAlg();

}  // namespace qm::pipeline
