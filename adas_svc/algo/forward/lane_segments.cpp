#include "adas_svc/algo/forward/lane_segments.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "adas_svc/base/host_records.h"

namespace zq::rpc {
namespace {

constexpr int32_t kAbsentLane = -1;
constexpr int kLastPointUsed = 48;
constexpr int kSegmentsWanted = 5;

// A line that moves further sideways within one segment has a stray point.
constexpr int kMaxSidewaysPx = 200;
constexpr int kPointsToSearch = 4;

struct Line {
  const int32_t* x;
  const int32_t* y;
  int last;  ///< Index of the last point that may be used.

  [[nodiscard]] bool IsOnImage(int i) const {
    return x[i] > 0 && x[i] < ASI_REFERENCE_WIDTH && y[i] > 0 && y[i] < ASI_REFERENCE_HEIGHT;
  }

  /// Where the segment from `start` ends: at `wanted`, or just after it when that point strays.
  [[nodiscard]] std::optional<int> FindEnd(int start, int wanted) const {
    if (!IsOnImage(start) || !IsOnImage(wanted)) return std::nullopt;
    if (std::abs(x[wanted] - x[start]) <= kMaxSidewaysPx) return wanted;
    for (int i = wanted + 1; i <= std::min(wanted + kPointsToSearch, last); ++i) {
      if (IsOnImage(i) && std::abs(x[i] - x[start]) < kMaxSidewaysPx) return i;
    }
    return std::nullopt;
  }
};

void FillSegments(const Line& line, LdwInfo::Lane& lane) {
  const int step = std::max(line.last / kSegmentsWanted, 1);
  for (int start = 0; start + step <= line.last;) {
    const std::optional<int> end = line.FindEnd(start, start + step);
    if (!end) {
      start += 2;
      continue;
    }
    const int32_t segment = lane.segment_count++;
    lane.start_x[segment] = line.x[start];
    lane.start_y[segment] = line.y[start];
    lane.end_x[segment] = line.x[*end];
    lane.end_y[segment] = line.y[*end];
    start = *end;
  }
}

}  // namespace

LdwInfo CvtQmLineToZqLine(const _DARW_POINT_INFO& lines) {
  LdwInfo info{};
  info.last_lane = -1;
  for (int k = 0; k < LdwInfo::kMaxLanes; ++k) {
    if (lines.nLaneId[k] == kAbsentLane) continue;
    const int last = std::clamp(lines.nPointCount[k], 0, kLastPointUsed + 2) - 2;
    FillSegments({lines.nPointX[k], lines.nPointY[k], last}, info.lanes[++info.last_lane]);
  }
  return info;
}

}  // namespace zq::rpc
