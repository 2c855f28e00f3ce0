#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::detect {

/// Which detection network a decoder reads. The numbers 5 and 17 are unused.
enum class _CAMERA_ID : int32_t {
  kBsdLeftRear = 0,
  kForward = 1,
  kBsdRightRear = 2,
  kBsdLeftFront = 3,
  kBsdRightFront = 4,
  kCabinBelt = 6,
  kOverboard = 7,
  kFaceCount = 8,
  kSpare = 9,  ///< No channel runs it.
  kFisheyeFront = 10,
  kFisheyeRight = 11,
  kFisheyeLeft = 12,
  kFisheyeRear = 13,
  kDriverFace = 14,
  kDriverSmoke = 15,
  kDriverCall = 16,
  kDriverBelt = 18,
  kSeatBelt = 19,  ///< The driver camera's separate seat-belt channel.
  kCabinPhone = 20,
  kCabinWheel = 21,
  kPassengerFlow = 22,
  kCabinHeads = 23,
};

/// The host's choices for the blind-spot networks.
struct BlindSpotOptions {
  bool detect_cars = true;
  float fisheye_min_score = 0.7f;  ///< Applies only while cars are not detected.
};

/// One class plane of a network.
struct ClassInfo {
  int32_t group;   ///< Index of its `GroupInfo`.
  int32_t number;  ///< The class that its detections carry.
};

/// Classes whose boxes suppress each other.
struct GroupInfo {
  float max_overlap;  ///< Intersection over union; acts in whole tenths.
  float min_score;
};

/// The feature maps of a network: each level has twice the stride of the one before.
struct Pyramid {
  int32_t input_width;
  int32_t input_height;
  int32_t first_stride;
  int32_t levels;
};

struct MaskShape {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;

  [[nodiscard]] size_t bytes() const { return static_cast<size_t>(width) * height * channels; }
};

constexpr int32_t kMaxMaskChannels = 12;

/// All that a decoder must know of its network.
struct DaxWeightIniV3 {
  Pyramid pyramid{};
  float candidate_threshold = 0.0f;  ///< On the class probability alone.
  std::vector<ClassInfo> classes;
  std::vector<GroupInfo> groups;
  /// So many classes at the end of `classes` have box and centerness channels of their own.
  int32_t second_head_classes = 0;
  MaskShape mask;  ///< No channels: the network does not segment.
};

/// The configuration of a network; one without classes for an unused number.
DaxWeightIniV3 SetWeightIni(_CAMERA_ID id, const BlindSpotOptions& options);

enum class LayerRole { kMask, kRegression, kClass, kCenterness };

struct NodeName {
  std::string name;
  LayerRole role;
  int32_t level;
};

/// The output layers that a network of this configuration has.
std::vector<NodeName> GetModeNodeName(const DaxWeightIniV3& config);

}  // namespace qm::detect
