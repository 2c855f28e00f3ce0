// What each data channel is. This one table drives the start, the intake, the choice of detector
// and the stop.
#pragma once

#include <cstdint>

#include "adas/layer_types.h"
#include "src/common/event_params.h"
#include "src/common/tracking_step.h"
#include "src/pipeline/frame_clock.h"

namespace qm::pipeline {

struct FrameSize {
  uint32_t width;
  uint32_t height;
};

/// The part of the camera image that a channel looks at.
enum class Window {
  kWhole,
  kRightOfFlank,  ///< Blind spot, with the own vehicle along the image's left edge.
  kLeftOfFlank,   ///< The same, with the vehicle along the right edge.
  kBoxSide,       ///< The upright strip above the cargo box's side.
  kDriver,        ///< Set at run time.
};

/// Whether creating the worker is announced. A failure always is.
enum class Announce { kNever, kAlways, kInDebug };

inline constexpr int kOwnDetector = -1;

struct ChannelInfo {
  int channel;
  _DATA_CHANNEL_TYPE_ type;
  FrameSize slot;  ///< Size of the frames in its ring.
  Window window;
  uint32_t keep_one_in;  ///< Slow scenes need only every n-th frame.
  /// The least time between two frames analysed (`FramePace`): the step at which the forward
  /// tracking is tuned, or the fastest pace that the vote windows hold; 0 for every frame.
  uint64_t frame_time_us;
  int detector_lender;  ///< While that channel runs, this one shares its detector.
  const char* worker_name;
  Announce announce;
};

/// The forward and the lane tracking are tuned to analyse a frame in this time; they time each step
/// at its own length.
inline constexpr uint64_t kForwardFrameTimeUs =
    static_cast<uint64_t>(double{kTrackingStepS} * 1'000'000 + 0.5);
static_assert(kForwardFrameTimeUs == 120'000);

/// The vote windows hold the votes of 100 frames a second: on every channel that votes in them a
/// faster camera's frames are thinned to that pace, so that no window is overfull and each keeps
/// its whole time.
inline constexpr uint64_t kVoteFrameTimeUs = FrameClock::kShortestFrameStepUs;

/// Whether a channel's decisions vote in windows of time (`QmStateMachine`): the driver's, the
/// belts' and the cargo box's.
constexpr bool VotesInWindows(_DATA_CHANNEL_TYPE_ type) {
  return type == DATA_CHANNEL_TYPE_DSM || type == DATA_CHANNEL_TYPE_BELT ||
         type == DATA_CHANNEL_TYPE_CARGO;
}

constexpr bool IsChannelNumber(int channel) { return channel >= 0 && channel < DATA_CHANNEL_COUNT; }

/// Null for a number outside the table and for the surround view, which has no worker.
[[nodiscard]] const ChannelInfo* FindChannelInfo(int channel);

constexpr bool IsFisheye(_DATA_CHANNEL_TYPE_ type) {
  return type == DATA_CHANNEL_TYPE_FISHEYE_FRONT || type == DATA_CHANNEL_TYPE_FISHEYE_RIGHT ||
         type == DATA_CHANNEL_TYPE_FISHEYE_LEFT || type == DATA_CHANNEL_TYPE_FISHEYE_REAR;
}

constexpr bool IsBlindSpot(_DATA_CHANNEL_TYPE_ type) {
  return IsFisheye(type) || type == DATA_CHANNEL_TYPE_BSD_RIGHT_REAR ||
         type == DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT || type == DATA_CHANNEL_TYPE_BSD_LEFT_FRONT ||
         type == DATA_CHANNEL_TYPE_BSD_LEFT_REAR;
}

constexpr bool IsPassengerDoor(_DATA_CHANNEL_TYPE_ type) {
  return type == DATA_CHANNEL_TYPE_PASSENGER_FRONT || type == DATA_CHANNEL_TYPE_PASSENGER_REAR;
}

/// Which of a tracked object's eight reference blocks belongs to this camera.
constexpr int CameraSlot(_DATA_CHANNEL_TYPE_ type) {
  switch (type) {
    case DATA_CHANNEL_TYPE_FISHEYE_FRONT:
      return 1;
    case DATA_CHANNEL_TYPE_FISHEYE_RIGHT:
      return 2;
    case DATA_CHANNEL_TYPE_BSD_RIGHT_FRONT:
      return 3;
    case DATA_CHANNEL_TYPE_FISHEYE_REAR:
    case DATA_CHANNEL_TYPE_PASSENGER_FRONT:
      return 4;
    case DATA_CHANNEL_TYPE_BSD_LEFT_REAR:
    case DATA_CHANNEL_TYPE_PASSENGER_REAR:
      return 5;
    case DATA_CHANNEL_TYPE_FISHEYE_LEFT:
      return 6;
    case DATA_CHANNEL_TYPE_BSD_LEFT_FRONT:
      return 7;
    default:
      return 0;
  }
}

/// Camera pixels per pixel of the working image, in which the stages count.
inline constexpr int kWorkingToCamera = 2;

}  // namespace qm::pipeline
