#include "src/detect/network/decoder_config.h"

namespace qm::detect {
namespace {

using Id = _CAMERA_ID;

/// A network whose classes are numbered from 1 and all share the same thresholds.
struct PlainNetwork {
  Id id;
  Pyramid pyramid;
  int32_t classes;
  int32_t groups;  ///< 1, or one for each class.
  GroupInfo thresholds;
  float candidate_threshold;
};

// clang-format off
constexpr PlainNetwork kPlainNetworks[] = {
    //                        input     stride levels classes groups overlap score  candidate
    {Id::kCabinBelt,         {192,  128, 8,    1},    2,      1,    {0.2f,   0.4f}, 0.1f},
    {Id::kOverboard,         {256,  384, 8,    2},    1,      1,    {0.3f,   0.5f}, 0.05f},
    {Id::kFaceCount,         {1024, 512, 8,    5},    1,      1,    {0.3f,   0.5f}, 0.05f},
    {Id::kSpare,             {192,  128, 16,   1},    2,      1,    {0.3f,   0.7f}, 0.05f},
    {Id::kDriverFace,        {192,  128, 8,    1},    1,      1,    {0.3f,   0.7f}, 0.05f},
    {Id::kDriverSmoke,       {384,  256, 8,    1},    1,      1,    {0.3f,   0.5f}, 0.05f},
    {Id::kDriverCall,        {384,  256, 8,    1},    1,      1,    {0.3f,   0.5f}, 0.05f},
    {Id::kDriverBelt,        {96,   64,  8,    1},    2,      1,    {0.3f,   0.6f}, 0.05f},
    {Id::kSeatBelt,          {384,  256, 16,   1},    2,      1,    {0.3f,   0.6f}, 0.1f},
    {Id::kCabinPhone,        {384,  256, 8,    1},    1,      1,    {0.2f,   0.4f}, 0.1f},
    {Id::kCabinWheel,        {192,  128, 8,    1},    2,      1,    {0.2f,   0.4f}, 0.1f},
    {Id::kPassengerFlow,     {400,  224, 8,    1},    1,      1,    {0.2f,   0.5f}, 0.05f},
    {Id::kCabinHeads,        {384,  256, 8,    1},    2,      2,    {0.2f,   0.5f}, 0.1f},
};
// clang-format on

DaxWeightIniV3 PlainConfig(const PlainNetwork& network) {
  DaxWeightIniV3 config;
  config.pyramid = network.pyramid;
  config.candidate_threshold = network.candidate_threshold;
  for (int32_t i = 0; i < network.classes; ++i) {
    config.classes.push_back({i % network.groups, i + 1});
  }
  config.groups.assign(network.groups, network.thresholds);
  return config;
}

DaxWeightIniV3 ForwardConfig() {
  DaxWeightIniV3 config;
  config.pyramid = {1024, 512, 8, 5};
  config.candidate_threshold = 0.1f;
  // The first head finds people, vehicle bodies and signs; the second the vehicles' tails.
  config.classes = {{0, 0}, {1, 1},  {1, 2},  {1, 3},  {1, 4},  {3, 5}, {0, 6},
                    {0, 7}, {2, 10}, {5, 19}, {5, 20}, {5, 21}, {5, 22}};
  config.second_head_classes = 4;
  config.groups = {{0.3f, 0.4f}, {0.3f, 0.5f}, {0.3f, 0.3f},
                   {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.5f}};
  config.mask = {256, 128, 6};
  return config;
}

/// Pedestrians and riders in one group and, when they are wanted, cars in another.
DaxWeightIniV3 BlindSpotConfig(int32_t input_width, bool detect_cars, float min_car_score,
                               float min_score_without_cars) {
  DaxWeightIniV3 config;
  config.pyramid = {input_width, 320, 8, 2};
  config.candidate_threshold = 0.05f;
  if (detect_cars) {
    config.classes = {{0, 0}, {0, 6}, {1, 1}};
    config.groups = {{0.3f, 0.6f}, {0.3f, min_car_score}};
  } else {
    config.classes = {{0, 0}, {0, 6}};
    config.groups = {{0.3f, min_score_without_cars}};
  }
  return config;
}

}  // namespace

DaxWeightIniV3 SetWeightIni(_CAMERA_ID id, const BlindSpotOptions& options) {
  switch (id) {
    case Id::kForward:
      return ForwardConfig();
    case Id::kBsdLeftRear:
    case Id::kBsdRightRear:
    case Id::kBsdLeftFront:
    case Id::kBsdRightFront:
      return BlindSpotConfig(512, options.detect_cars, 0.6f, 0.7f);
    case Id::kFisheyeFront:
    case Id::kFisheyeRight:
    case Id::kFisheyeLeft:
    case Id::kFisheyeRear:
      return BlindSpotConfig(640, options.detect_cars, 0.8f, options.fisheye_min_score);
    default:
      for (const PlainNetwork& network : kPlainNetworks) {
        if (network.id == id) return PlainConfig(network);
      }
      return {};
  }
}

std::vector<NodeName> GetModeNodeName(const DaxWeightIniV3& config) {
  const bool segments = config.mask.channels > 0;
  // A level is named for the power of two that is its stride.
  const int32_t first_power = config.pyramid.first_stride == 8 ? 3 : 4;

  std::vector<NodeName> nodes;
  const auto add_levels = [&](LayerRole role, const char* suffix) {
    const std::string stem = segments ? "detseg_fcos_p" : "vovdet_fcos_p";
    for (int32_t level = 0; level < config.pyramid.levels; ++level) {
      nodes.push_back({stem + std::to_string(first_power + level) + suffix, role, level});
    }
  };
  if (segments) nodes.push_back({"detseg_seg_reduce", LayerRole::kMask, 0});
  add_levels(LayerRole::kRegression, segments ? "_reg_reduce" : "_reg");
  add_levels(LayerRole::kClass, segments ? "_cls_logits_sigmoid" : "_cls");
  add_levels(LayerRole::kCenterness, segments ? "_centerness_sigmoid" : "_centerness");
  return nodes;
}

}  // namespace qm::detect
