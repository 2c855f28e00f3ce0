#pragma once

#include "adas/layer_types.h"
#include "src/common/guarded.h"

namespace qm::pipeline {

/// A host's callback with the pointer it wants back.
template <typename Function>
struct Callback {
  Function function = nullptr;
  void* user = nullptr;
};

/// Hands one channel's results to the host. Callbacks may be set from any thread; they run on the
/// worker, with no lock held. Both outputs change the record's event word.
class ResultOutput {
 public:
  void Clear() { receivers_.Set({}); }
  void SetResultCallback(QmAlgResultFunc callback, void* user);
  void SetFisheyeCallback(QmFishUndistortOutFunc callback, bool undistort, void* user);
  /// Whether the fisheye callback has asked for undistorted pictures.
  [[nodiscard]] bool wants_undistortion() const { return receivers_.Get().undistort; }

  /// One call per event, the most urgent first, or one call without. -1 without a callback.
  int AlgOutPutResultProcess(int channel, _ObjectTrackEventResult* result) const;

  /// One call, unless the frame has events but no blind-spot warning. -1 without a callback.
  int AlgFishUndistortOutProcess(int channel, _ObjectTrackEventResult* result,
                                 _HD_VIDEO_FRAME* picture) const;

 private:
  struct Receivers {
    QmAlgResultFunc on_result = nullptr;
    QmFishUndistortOutFunc on_fisheye = nullptr;
    bool undistort = false;
    void* user = nullptr;  // Shared by both.
  };

  Guarded<Receivers> receivers_;
};

}  // namespace qm::pipeline
