#pragma once

#include <map>
#include <vector>

#include "adas/judged_speed_entry.h"
#include "adas/layer.h"

namespace test {

/// What stands behind the algorithm layer's C entries in these tests: it records what the objects
/// hand over, answers as the test says, and lets the test play the workers.
struct FakeLayer {
  template <typename Func>
  struct Callback {
    Func func = nullptr;
    void* user = nullptr;
  };

  /// Calls the channel's result or fisheye callback.
  void Deliver(int channel, _ObjectTrackEventResult result) const;
  void Deliver(_DARW_POINT_INFO lines) const { lane_callback.func(&lines, lane_callback.user); }
  void Deliver(_FACE_FEATURE_INFO face) const { face_callback.func(&face, face_callback.user); }

  // Answers.
  int registration_result = 0;
  int calibration_result = 0;  ///< Of the forward and the driver camera.
  int self_calibration_status = 0;
  _CalibrationPoint vanishing_point{};
  _EventWarnParamConfig event_params{};

  // Records.
  std::map<int, Callback<QmAlgResultFunc>> result_callbacks;
  std::map<int, Callback<QmFishUndistortOutFunc>> fisheye_callbacks;
  Callback<QmAlgLaneLineFunc> lane_callback;
  Callback<QmFaceFeatureFunc> face_callback;
  std::map<int, std::vector<float>> fed_speeds;  ///< One per frame, by channel.
  std::map<int, _BsdWarnRegion> regions;
  std::vector<_OverBoardWarnRegion> load_regions;
  int auto_calibrations = 0;
  bool face_features_on = false;
};

extern FakeLayer layer;

}  // namespace test
