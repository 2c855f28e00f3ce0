#include "src/detect/network/box_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace qm::detect {
namespace {

// Per level and head; bounds the quadratic cost of suppression.
constexpr size_t kMaxCandidates = 100;

// The regression channels of one head.
enum Side : int32_t { kLeft, kTop, kRight, kBottom, kSides };

/// Cuts `items` down to the `count` with the highest score, in no particular order.
template <typename T, typename ScoreOf>
void KeepBest(std::vector<T>& items, size_t count, ScoreOf score_of) {
  if (items.size() <= count) return;
  std::nth_element(items.begin(), items.begin() + count, items.end(),
                   [&](const T& a, const T& b) { return score_of(a) > score_of(b); });
  items.resize(count);
}

void boxClipedBorder(Detection& box, const Pyramid& pyramid) {
  const auto last_column = static_cast<float>(pyramid.input_width - 1);
  const auto last_row = static_cast<float>(pyramid.input_height - 1);
  box.left = std::clamp(box.left, 0.0f, last_column);
  box.right = std::clamp(box.right, 0.0f, last_column);
  box.top = std::clamp(box.top, 0.0f, last_row);
  box.bottom = std::clamp(box.bottom, 0.0f, last_row);
}

/// Whether two boxes overlap by more than `max_overlap`. Only the intersection counts its edge
/// pixels; the thresholds were tuned that way.
bool nms_inner_box(const Detection& a, const Detection& b, float max_overlap) {
  const float width = std::min(a.right, b.right) - std::max(a.left, b.left) + 1.0f;
  const float height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1.0f;
  if (width <= 0.0f || height <= 0.0f) return false;
  const float shared = width * height;
  const float joint = a.width() * a.height() + b.width() * b.height() - shared;
  return 10.0f * shared > std::trunc(max_overlap * 10.0f) * joint;
}

}  // namespace

int QmDaxPostProcess::DaxPostAlgoInit(_CAMERA_ID id) {
  m_bInit = false;
  try {
    DaxWeightIniV3 config = SetWeightIni(id, m_Options);
    if (config.classes.empty()) return kNoClasses;
    if (config.mask.channels > kMaxMaskChannels) return kTooManyMaskChannels;
    m_pPostProData = InitDataForProProcess(std::move(config));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  m_bInit = true;
  return kOk;
}

void QmDaxPostProcess::DaxPostAlgoUnInit() { *this = QmDaxPostProcess(); }

QmDaxPostProcess::PostProData QmDaxPostProcess::InitDataForProProcess(DaxWeightIniV3 config) {
  PostProData data;
  data.m_szNodeName = GetModeNodeName(config);
  data.m_pfLayerData.resize(data.m_szNodeName.size());

  const Pyramid& pyramid = config.pyramid;
  for (int32_t level = 0; level < pyramid.levels; ++level) {
    const int32_t stride = pyramid.first_stride << level;
    data.levels.push_back({pyramid.input_width / stride, pyramid.input_height / stride, stride});
  }

  const auto classes = static_cast<int32_t>(config.classes.size());
  const int32_t first_head_classes = classes - config.second_head_classes;
  data.heads.push_back({0, 0, first_head_classes});
  if (config.second_head_classes > 0) data.heads.push_back({1, first_head_classes, classes});

  data.mask.resize(config.mask.bytes());
  data.positions.reserve(data.levels[0].width * data.levels[0].height * classes);
  data.boxes.reserve(data.levels.size() * data.heads.size() * kMaxCandidates);
  data.config = std::move(config);
  return data;
}

int QmDaxPostProcess::DaxPostAlgoProcess(const LayerList& outputs,
                                         PostDetectionSegmentResults* results) {
  if (results == nullptr) return -1;
  results->nDetectNum = 0;
  results->mask_shape = {};
  results->mask = nullptr;
  if (outputs.empty() || !m_bInit) return -1;

  GetFeatureMapResult(outputs);
  GetFcosSegmentOut(*results);
  forward_for_single_image();
  qmQuickSortDescendScorePtr();
  nms_newer_box();
  quickSelectBoxes();
  GetValidOut2D3DBox(*results);
  return 0;
}

// The model compiler decorates the names: behind them in the segmenting network, and on either
// side in the others.
const NodeName* QmDaxPostProcess::FindNode(const char* layer_name) const {
  if (layer_name == nullptr) return nullptr;
  const bool prefix_only = m_pPostProData.config.mask.channels > 0;
  for (const NodeName& node : m_pPostProData.m_szNodeName) {
    const char* found = std::strstr(layer_name, node.name.c_str());
    if (prefix_only ? found == layer_name : found != nullptr) return &node;
  }
  return nullptr;
}

void QmDaxPostProcess::GetFeatureMapResult(const LayerList& outputs) {
  m_pPostProData.mask_layer = {};
  for (Level& level : m_pPostProData.levels) {
    level.regression = level.classes = level.centerness = {};
  }

  for (size_t i = 0; i < std::min(outputs.count, m_pPostProData.m_szNodeName.size()); ++i) {
    const NodeName* node = FindNode(outputs[i].name);
    if (node == nullptr) continue;
    const Tensor tensor = m_pPostProData.m_pfLayerData[i].Convert(outputs[i]);
    Level& level = m_pPostProData.levels[node->level];
    switch (node->role) {
      case LayerRole::kMask:
        m_pPostProData.mask_layer = tensor;
        break;
      case LayerRole::kRegression:
        level.regression = tensor;
        break;
      case LayerRole::kClass:
        level.classes = tensor;
        break;
      case LayerRole::kCenterness:
        level.centerness = tensor;
        break;
    }
  }
}

void QmDaxPostProcess::GetFcosSegmentOut(PostDetectionSegmentResults& results) {
  const MaskShape& shape = m_pPostProData.config.mask;
  const Tensor& layer = m_pPostProData.mask_layer;
  if (layer.empty() || layer.width != shape.width || layer.height != shape.height ||
      layer.channels < shape.channels) {
    return;
  }
  ThresholdMask(layer.data, m_pPostProData.mask.size(), m_pPostProData.mask.data());
  results.mask_shape = shape;
  results.mask = m_pPostProData.mask.data();
}

void QmDaxPostProcess::forward_for_single_image() {
  m_pPostProData.boxes.clear();
  for (const Level& level : m_pPostProData.levels) {
    for (const Head& head : m_pPostProData.heads) {
      if (level.classes.Covers(level.width, level.height, head.end_class) &&
          level.regression.Covers(level.width, level.height, (head.index + 1) * kSides) &&
          level.centerness.Covers(level.width, level.height, head.index + 1)) {
        forward_for_single_feature_map_fixed(level, head);
      }
    }
  }
}

void QmDaxPostProcess::forward_for_single_feature_map_fixed(const Level& level, const Head& head) {
  FindPositions(level, head);
  quickSelectPositions();

  for (const postPositionInfo& position : m_pPostProData.positions) {
    const auto distance = [&](Side side) {
      return std::exp(level.regression.At(head.index * kSides + side, position.x, position.y));
    };
    const int32_t centre_x = position.x * level.stride + level.stride / 2;
    const int32_t centre_y = position.y * level.stride + level.stride / 2;
    const ClassInfo& info = m_pPostProData.config.classes[position.class_index];
    Detection box{info.number,
                  static_cast<float>(centre_y) - distance(kTop),
                  static_cast<float>(centre_x) - distance(kLeft),
                  static_cast<float>(centre_x) + distance(kRight),
                  static_cast<float>(centre_y) + distance(kBottom),
                  position.score};
    boxClipedBorder(box, m_pPostProData.config.pyramid);
    m_pPostProData.boxes.push_back({box, info.group});
  }
}

void QmDaxPostProcess::FindPositions(const Level& level, const Head& head) {
  const float threshold = m_pPostProData.config.candidate_threshold;
  m_pPostProData.positions.clear();
  for (int32_t class_index = head.first_class; class_index < head.end_class; ++class_index) {
    for (int32_t y = 0; y < level.height; ++y) {
      const float* probability = level.classes.Row(class_index, y);
      if (!AnyAbove(probability, level.width, threshold)) continue;
      for (int32_t x = 0; x < level.width; ++x) {
        if (probability[x] <= threshold) continue;
        const float score = probability[x] * level.centerness.At(head.index, x, y);
        m_pPostProData.positions.push_back({score, class_index, x, y});
      }
    }
  }
}

void QmDaxPostProcess::quickSelectPositions() {
  KeepBest(m_pPostProData.positions, kMaxCandidates,
           [](const postPositionInfo& position) { return position.score; });
}

// Group by group, the strongest first.
void QmDaxPostProcess::qmQuickSortDescendScorePtr() {
  std::vector<postBboxInfo>& boxes = m_pPostProData.boxes;
  std::sort(boxes.begin(), boxes.end(), [](const postBboxInfo& a, const postBboxInfo& b) {
    return a.group != b.group ? a.group < b.group : a.detection.score > b.detection.score;
  });
}

// Keeps each of the sorted boxes that no box of its group kept before it overlaps.
void QmDaxPostProcess::nms_newer_box() {
  std::vector<postBboxInfo>& boxes = m_pPostProData.boxes;
  auto kept_end = boxes.begin();
  for (const postBboxInfo& box : boxes) {
    const float max_overlap = m_pPostProData.config.groups[box.group].max_overlap;
    const bool duplicate = std::any_of(boxes.begin(), kept_end, [&](const postBboxInfo& kept) {
      return kept.group == box.group && nms_inner_box(kept.detection, box.detection, max_overlap);
    });
    if (!duplicate) *kept_end++ = box;
  }
  boxes.erase(kept_end, boxes.end());
}

void QmDaxPostProcess::quickSelectBoxes() {
  KeepBest(m_pPostProData.boxes, kMaxDetections,
           [](const postBboxInfo& box) { return box.detection.score; });
}

void QmDaxPostProcess::GetValidOut2D3DBox(PostDetectionSegmentResults& results) const {
  for (const postBboxInfo& box : m_pPostProData.boxes) {
    if (box.detection.score >= m_pPostProData.config.groups[box.group].min_score) {
      results.detections[results.nDetectNum++] = box.detection;
    }
  }
}

int64_t QmGetProcTimeus() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

}  // namespace qm::detect
