/*
 * Writes boxes, heat peaks and plain values into the fixed-point layers of a network. SetValue and
 * FillLayer do the conversion for all the others. DetectorLayers lists the regression, then class,
 * then centerness layers, and EncodeAtLevel finds them by that same order, so the two must change
 * together. EncodeDetections clears the layers and gives each box a cell, with centerness doubling
 * as the record of which cells are taken.
 */
#include "sim/scene/tensors.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sim {
namespace {

// Keeps the logarithm of each distance well inside the fixed-point range.
constexpr double kMinEdgeDistancePx = 0.05;

// A level serves boxes of up to this many strides, as in training.
constexpr double kStridesPerBox = 16;

// Values run by channel, then row, then column: in a layer 4 high and 5 wide, channel 1, y 2, x 3
// is index (1 * 4 + 2) * 5 + 3 = 33.
int16_t& ValueAt(Layer& layer, int channel, int y, int x) {
  return layer.data.at((static_cast<size_t>(channel) * layer.height + y) * layer.width + x);
}

// Rounds to the nearest step and saturates instead of wrapping. At kProbabilityScale 0.9 is stored
// as 14746; at kValueScale the range is -8 to just under 8.
int16_t ToFixed(double value, const Layer& layer) {
  return static_cast<int16_t>(std::clamp(std::round(value / layer.scale), -32768.0, 32767.0));
}

struct Cell {
  int x, y;
  Point centre;
};

/// The free cell nearest the box's middle among those whose centre is inside it.
std::optional<Cell> FreeCell(const Box& box, int stride, Layer& centerness, int head) {
  std::optional<Cell> best;
  double best_distance = kForever;
  const auto first = [&](double edge) { return static_cast<int>(edge / stride); };
  // Visits the rows the box touches, within the grid. With stride 8, a box from y 20 to 50 gives
  // rows 2 to 6, but the centres of rows 2 and 6, at 20 and 52, fail the margin test below. The
  // box must already be clipped, or an index could be negative.
  for (int y = first(box.top); y <= std::min(first(box.bottom), centerness.height - 1); ++y) {
    for (int x = first(box.left); x <= std::min(first(box.right), centerness.width - 1); ++x) {
      const Point centre{(x + 0.5) * stride, (y + 0.5) * stride};
      const double margin = std::min(
          {centre.x - box.left, centre.y - box.top, box.right - centre.x, box.bottom - centre.y});
      const double distance = std::hypot(centre.x - box.centre().x, centre.y - box.centre().y);
      // On equal distances the first cell in scan order stays, which keeps the result repeatable.
      if (margin < kMinEdgeDistancePx || distance >= best_distance) continue;
      if (ValueAt(centerness, head, y, x) != 0) continue;
      best = Cell{x, y, centre};
      best_distance = distance;
    }
  }
  return best;
}

// Returns false, with the layers untouched, when the level has no free cell for the box.
bool EncodeAtLevel(const DetectorShape& shape, const Detection& detection, int level,
                   Layer* layers) {
  Layer& regression = layers[level];
  Layer& classes = layers[shape.levels + level];
  Layer& centerness = layers[2 * shape.levels + level];
  // With second_head_from 3, class 2 uses head 0 and regression channels 0 to 3, and class 3 uses
  // head 1 and channels 4 to 7. Each head has its own centerness channel, so one cell can hold a
  // box of each.
  const int head = shape.second_head_from > 0 && detection.class_index >= shape.second_head_from;
  const Box& box = detection.box;
  const std::optional<Cell> cell =
      FreeCell(box, 1 << (shape.first_level + level), centerness, head);
  if (!cell) return false;

  int channel = 4 * head;
  for (const double distance : {cell->centre.x - box.left, cell->centre.y - box.top,
                                box.right - cell->centre.x, box.bottom - cell->centre.y}) {
    SetValue(regression, channel++, cell->y, cell->x, std::log(distance));
  }
  SetValue(classes, detection.class_index, cell->y, cell->x, detection.score);
  // Must be non-zero, as this is what marks the cell as taken for later detections.
  SetValue(centerness, head, cell->y, cell->x, 1);
  return true;
}

}  // namespace

void SetValue(Layer& layer, int channel, int y, int x, double value) {
  ValueAt(layer, channel, y, x) = ToFixed(value, layer);
}

void FillLayer(Layer& layer, double value) {
  std::fill(layer.data.begin(), layer.data.end(), ToFixed(value, layer));
}

void AddHeat(Layer& layer, int channel, Point peak, double sigma) {
  // Gives a half-open range of cells about three sigma to each side, where the Gaussian has
  // dropped to about 0.011. A middle of 10.4 with sigma 2 gives cells 4 to 16; a peak far outside
  // the layer gives an empty range.
  const auto span = [reach = 3 * sigma](double middle, int size) {
    return std::pair(static_cast<int>(std::clamp(middle - reach, 0.0, 1.0 * size)),
                     static_cast<int>(std::clamp(middle + reach + 1, 0.0, 1.0 * size)));
  };
  const auto [left, right] = span(peak.x, layer.width);
  const auto [top, bottom] = span(peak.y, layer.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const double squared = (x - peak.x) * (x - peak.x) + (y - peak.y) * (y - peak.y);
      SetValue(layer, channel, y, x, std::exp(-squared / (2 * sigma * sigma)));
    }
  }
}

std::vector<Layer> DetectorLayers(const DetectorShape& shape) {
  const bool two_heads = shape.second_head_from > 0;
  const int heads = two_heads ? 2 : 1;
  const struct {
    const char* suffix;
    int channels;
    float scale;
  } kinds[] = {
      {two_heads ? "_reg_reduce" : "_reg", 4 * heads, kValueScale},
      {two_heads ? "_cls_logits_sigmoid" : "_cls", shape.classes, kProbabilityScale},
      {two_heads ? "_centerness_sigmoid" : "_centerness", heads, kProbabilityScale},
  };
  const std::string prefix = two_heads ? "detseg_fcos_p" : "vovdet_fcos_p";
  std::vector<Layer> layers;
  for (const auto& kind : kinds) {
    for (int level = shape.first_level; level < shape.first_level + shape.levels; ++level) {
      // The shift rounds down: an input 100 high has 12 rows at level 3, and its last 4 pixels
      // have no cell.
      layers.push_back({prefix + std::to_string(level) + kind.suffix,
                        kind.channels,
                        shape.height >> level,
                        shape.width >> level,
                        kind.scale,
                        {}});
    }
  }
  return layers;
}

void EncodeDetections(const DetectorShape& shape, const std::vector<Detection>& detections,
                      Layer* layers) {
  // Zero centerness means a free cell, so without this the boxes of an earlier run would still
  // hold theirs.
  for (int i = 0; i < 3 * shape.levels; ++i) FillLayer(layers[i], 0);
  for (Detection detection : detections) {
    detection.box = detection.box.ClippedTo({0, 0, 1.0 * shape.width, 1.0 * shape.height});
    if (detection.box.empty()) continue;
    const double side = std::max(detection.box.width(), detection.box.height());
    int level = 0;
    // Coarser levels take larger boxes: with first_level 3 the limits are 128, then 256 pixels, so
    // a side of 200 starts at the second level. The last level has no limit. If no cell is free
    // there, the finer levels are tried in turn.
    while (level + 1 < shape.levels && side > kStridesPerBox * (1 << (shape.first_level + level))) {
      ++level;
    }
    while (level >= 0 && !EncodeAtLevel(shape, detection, level, layers)) --level;
  }
}

}  // namespace sim
