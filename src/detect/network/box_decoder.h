#pragma once

#include <cstdint>
#include <vector>

#include "src/detect/network/decoder_config.h"
#include "src/detect/network/detection_results.h"
#include "src/detect/network/tensor.h"

namespace qm::detect {

/// Turns the output layers of an anchor-free detection network into scored boxes, and its
/// segmentation layer, if it has one, into a mask.
///
/// Every cell of every pyramid level gives a probability per class, the logarithms of its distances
/// to the four edges of a box, and a centerness that discounts cells far from the box's middle.
/// Allocates nothing after its first frame. One thread at a time.
class QmDaxPostProcess {
 public:
  enum InitResult : int { kOk = 0, kOutOfMemory = 1, kNoClasses = 2, kTooManyMaskChannels = 3 };

  /// Configures the decoder for one network, replacing any earlier configuration.
  int DaxPostAlgoInit(_CAMERA_ID id);
  /// Frees the buffers and restores the default blind-spot options.
  void DaxPostAlgoUnInit();

  /// These two take effect at the next `DaxPostAlgoInit`.
  void DaxPostAlgoSetBsdDetectCarStatus(bool on) { m_Options.detect_cars = on; }
  void DaxPostAlgoSetFishBsdDetectConfValue(float score) { m_Options.fisheye_min_score = score; }

  /// Decodes one run. -1, with empty results, without outputs or without a configuration.
  /// A level with a missing or undersized layer finds nothing.
  int DaxPostAlgoProcess(const LayerList& outputs, PostDetectionSegmentResults* results);

 private:
  /// One pyramid level and the current run's layers for it.
  struct Level {
    int32_t width;
    int32_t height;
    int32_t stride;
    Tensor regression{};
    Tensor classes{};
    Tensor centerness{};
  };

  /// The classes that share one set of box and centerness channels.
  struct Head {
    int32_t index;
    int32_t first_class;
    int32_t end_class;
  };

  /// A cell whose probability passed the candidate threshold.
  struct postPositionInfo {
    float score;
    int32_t class_index;
    int32_t x;
    int32_t y;
  };

  struct postBboxInfo {
    Detection detection;
    int32_t group;
  };

  /// The configuration and the working storage that it sizes.
  struct PostProData {
    DaxWeightIniV3 config;
    std::vector<NodeName> m_szNodeName;
    std::vector<TensorBuffer> m_pfLayerData;  ///< One for each node.
    std::vector<Level> levels;
    std::vector<Head> heads;
    Tensor mask_layer;
    std::vector<uint8_t> mask;
    std::vector<postPositionInfo> positions;
    std::vector<postBboxInfo> boxes;
  };

  static PostProData InitDataForProProcess(DaxWeightIniV3 config);

  const NodeName* FindNode(const char* layer_name) const;
  void GetFeatureMapResult(const LayerList& outputs);
  void GetFcosSegmentOut(PostDetectionSegmentResults& results);
  void forward_for_single_image();
  void forward_for_single_feature_map_fixed(const Level& level, const Head& head);
  void FindPositions(const Level& level, const Head& head);
  void quickSelectPositions();
  void qmQuickSortDescendScorePtr();
  void nms_newer_box();
  void quickSelectBoxes();
  void GetValidOut2D3DBox(PostDetectionSegmentResults& results) const;

  BlindSpotOptions m_Options;
  PostProData m_pPostProData;
  bool m_bInit = false;
};

/// Wall-clock time in microseconds, for timing the decoding by hand.
int64_t QmGetProcTimeus();

}  // namespace qm::detect
