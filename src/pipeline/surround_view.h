#pragma once

#include <functional>
#include <optional>
#include <string>

#include "adas/layer_calibration.h"
#include "adas/layer_types.h"
#include "src/camera/calibration_block.h"
#include "src/common/mutex.h"
#include "src/common/video_process.h"
#include "src/pipeline/wheel_paths.h"

namespace qm::pipeline {

/// The bird view as the host sees it: the calibration block, the composed frame and the picture of
/// the vehicle in it. Everything runs on the caller's thread. Its lock keeps a start, an end, a
/// composition and a calibration apart; it guards every member and is held for the whole call, a
/// calibration's too. No frame of a channel waits for it.
class SurroundView {
 public:
  /// Takes the three paths and sets the view up. Without a usable block, `Compose` fails.
  void Start(const _ObjectEventDetectConfig& config);
  /// Releases the block, the table and the frames. The paths stay, for a later calibration.
  void End();

  /// Takes effect with the next composition.
  int SetResolutionType(int type);

  /// `frames` are front, right, rear and left. 0, or -1 without a usable block or unless every
  /// frame is 1280 x 720.
  int Compose(const _HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out);

  /// Runs `calibrate(camera text file path)`, and when that returns 0, sets the view up anew from
  /// the block at `block_path`. Returns its result, or -1 when no start has named a text file.
  int Calibrate(const std::string& block_path,
                const std::function<int(const std::string&)>& calibrate);

  [[nodiscard]] BirdViewGeometry geometry() const;

 private:
  void LoadBlock(const std::string& path) ADAS_REQUIRES(mutex_);
  bool Prepare() ADAS_REQUIRES(mutex_);
  bool PrepareCarPicture() ADAS_REQUIRES(mutex_);
  void PasteCar() ADAS_REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::string camera_text_path_ ADAS_GUARDED_BY(mutex_);
  std::string car_picture_path_ ADAS_GUARDED_BY(mutex_);
  std::optional<camera::t_bv_init_params> block_ ADAS_GUARDED_BY(mutex_);
  // The type that all of the following were made for.
  std::optional<int> prepared_type_ ADAS_GUARDED_BY(mutex_);
  BirdViewGeometry geometry_ ADAS_GUARDED_BY(mutex_){};
  PoolFrame g_stImageFusionFrame ADAS_GUARDED_BY(mutex_);
  // The size of the vehicle's rectangle; none when that is empty.
  PoolFrame g_stImageCarSecondFrame ADAS_GUARDED_BY(mutex_);
};

}  // namespace qm::pipeline
