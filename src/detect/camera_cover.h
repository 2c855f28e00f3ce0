#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/common/detect_data.h"
#include "src/detect/work_frame.h"

namespace qm::detect {

/// Tells a covered lens from an empty scene: a small, median-filtered copy of a covered camera's
/// picture has hardly any edges. Runs on its channel's worker thread.
class CameraCover {
 public:
  /// For a channel whose frames are `main_size`. The edge limit is fixed.
  [[nodiscard]] bool Init(ImageSize main_size);
  /// For the driver camera, whose edge limit follows the host's cover sensitivity.
  [[nodiscard]] bool InitForDriver();
  void UnInit();

  /// A cover stays for seconds before it is warned of, so a look every half second is enough;
  /// the finding holds until the next look.
  static constexpr int64_t kLookEveryMs = 560;

  /// Looks at the frame, at most once in `kLookEveryMs` of the channel's time. 0 when it found the
  /// lens covered; -1 when it did not, or did not look.
  int CheckCameraShield(const _HD_VIDEO_FRAME* frame, const DetectData* data);

  /// Checks, and sets the area's `nCameraShield` by the latest finding.
  void Update(const _HD_VIDEO_FRAME& frame, DetectData& data);

 private:
  bool AllocateCoverFrames(ImageSize size);
  bool Shrink(const _HD_VIDEO_FRAME& frame);
  int32_t CountEdges();
  [[nodiscard]] bool is_driver_camera() const { return !m_stQuarterVFrame.allocated(); }

  WorkFrame m_stQuarterVFrame;  ///< Shrinking in two steps aliases less.
  WorkFrame m_stSmallVFrame;
  WorkFrame m_stMedianVFrame;
  std::vector<uint8_t> m_pDstEdge;
  std::optional<int64_t> m_llShieldCheckMs;  ///< Channel's time of the last look; none yet.
  float m_fShieldScore = 0.0f;               ///< 1 covered, 0 not.
  uint32_t m_nShieldFrameIndex = 0;          ///< The latest frame reported as covered.
};

}  // namespace qm::detect
