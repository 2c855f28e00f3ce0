#include "src/trackers/blind_spot/object_matching.h"

#include <algorithm>
#include <utility>

namespace qm::trackers {
namespace {

using Edge = std::vector<_QM_MATCH_EDGE>::iterator;
constexpr int32_t kNone = _QM_MATCH_EDGE::kNone;

int32_t Area(const _QM_RECT& box) { return box.width * box.height; }

_QM_POINT Centre(const _QM_RECT& box) { return {box.x + box.width / 2, box.y + box.height / 2}; }

/// The box with a margin for what an object can move in a frame.
_QM_RECT SearchArea(const _QM_RECT& box) {
  constexpr int32_t kLeftMargin = 20, kTopMargin = 10, kGrowth = 25;
  return {std::max(box.x - kLeftMargin, 1), std::max(box.y - kTopMargin, 1), box.width + kGrowth,
          box.height + kGrowth};
}

/// Orders one detection's edges, nearest first, and holds all but the first in reserve.
void RankClaims(Edge first, Edge end) {
  for (Edge place = first; place != end; ++place) {
    for (Edge later = place + 1; later != end; ++later) {
      if (later->distance < place->distance) std::swap(*place, *later);
    }
    if (place != first) place->detection = kNone;
  }
}

/// Leaves the object of `holder` to the nearest of the active edges from there on.
void SettleObject(Edge holder, Edge end) {
  const int32_t object = holder->object;
  for (Edge rival = holder + 1; rival != end; ++rival) {
    if (rival->object != object) continue;
    if (rival->active() && rival->distance < holder->distance) {
      holder->object = kNone;
      if (!holder[1].active()) holder[1].detection = holder->detection;
      holder = rival;
      continue;
    }
    rival->object = kNone;
    if (!rival->active()) continue;
    const Edge fallback = std::find_if(rival + 1, end, [](const _QM_MATCH_EDGE& edge) {
      return edge.active() || edge.object != kNone;
    });
    if (fallback != end && !fallback->active()) fallback->detection = rival->detection;
  }
}

}  // namespace

float fMaxOverlapRatio_bus(const _QM_RECT& a, const _QM_RECT& b) {
  const int32_t width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const int32_t height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  if (width <= 1 || height <= 1) return 0.0f;
  const int32_t shared = width * height;
  if (shared == Area(a) || shared == Area(b)) return 1.0f;
  return static_cast<float>(shared) / static_cast<float>(Area(b));
}

float mulDistance_korvel(const _QM_RECT& detected, const _QM_RECT& predicted) {
  constexpr float kNoMatch = -1.0f;
  constexpr double kMaxUncovered = 0.9;
  constexpr double kMaxGrowth = 2.6, kMaxShrinkage = 2.5;  // of the area, in one frame
  if (1.0 - fMaxOverlapRatio_bus(SearchArea(detected), predicted) > kMaxUncovered) return kNoMatch;
  const double area = Area(detected), expected = Area(predicted);
  if (area > kMaxGrowth * expected || expected > kMaxShrinkage * area) return kNoMatch;

  const double dx = Centre(detected).x - Centre(predicted).x;
  const double dy = Centre(detected).y - Centre(predicted).y;
  return static_cast<float>((dx * dx + dy * dy) * std::max(area, expected) /
                            std::min(area, expected));
}

void qmFindMatchPairs_korvel_0(std::vector<_QM_MATCH_EDGE>& edges) {
  for (Edge first = edges.begin(); first != edges.end();) {
    const Edge end = std::find_if(first, edges.end(), [&](const _QM_MATCH_EDGE& edge) {
      return edge.detection != first->detection;
    });
    RankClaims(first, end);
    first = end;
  }
  for (Edge edge = edges.begin(); edge != edges.end(); ++edge) {
    if (edge->matched()) SettleObject(edge, edges.end());
  }
}

}  // namespace qm::trackers
