/*
 * Classifies each line as solid, dashed or double, with a colour class, from histories that grow
 * by one entry per update. A line whose near end was seen inside the image within the last dash
 * period is dashed. A solid main line is then measured across in the lane plane, to tell a double
 * line or one with dashes on one side. QmOutPutLaneHaveCurb sets the curb flag that this analysis
 * reads, so it must run first for the flag to count in the same frame.
 */
#include "src/lane/lines/line_type.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "src/lane/points/plane.h"

namespace qm::lane {
namespace {

// A dash and the gap after it.
constexpr double kDashPeriodM = 15;

bool IsTrue(bool value) { return value; }

// A tie is no majority: 4 of 8 votes fail, 5 pass.
template <int Capacity>
bool HasMajority(const BoundedList<bool, Capacity>& votes) {
  return votes.CountIf(IsTrue) > votes.size() / 2;
}

// Measured against the capacity, not the votes cast, so a few early votes cannot decide.
template <int Capacity>
bool HasQuorum(const BoundedList<bool, Capacity>& votes) {
  return votes.size() > Capacity / 2;
}

// How many updates it takes to drive `distance_m`; none when `history` does not reach that far.
template <typename History>
std::optional<int> UpdatesFor(double distance_m, float speed_kmh, double step_s,
                              const History& history) {
  // At 60 km/h, 15 m take 0.9 s; with a step of 0.12 s that is 7.5 updates, cut to 7.
  const double updates = distance_m * 3.6 / speed_kmh / step_s;
  // Written as a negation so that NaN is refused too. A standing vehicle gives infinity and ends
  // here as well, before the cast to int.
  if (!(updates >= 0 && updates < History::kCapacity)) return std::nullopt;
  const int count = std::max(static_cast<int>(updates), 1);
  return count <= history.size() ? std::optional(count) : std::nullopt;
}

// The plane cell of a working pixel; `rounding` is 0 to truncate, 0.5 for the nearest.
_QM_POINT PlaneCell(_QM_POINT pixel, float rounding) {
  const auto column = static_cast<int>(static_cast<float>(pixel.x) / kPixelsPerColumn + rounding);
  const auto row = static_cast<int>(static_cast<float>(pixel.y) / kPixelsPerRow + rounding);
  // Pixels beyond the image fall on the border cells, so lookups stay within the plane.
  return {std::clamp(column, 0, kSegPlaneWidth - 1), std::clamp(row, 0, kSegPlaneHeight - 1)};
}

// Needs a non-empty `ptImg` sorted with the nearest point first. Paint that continues under the
// vehicle leaves the picture at the bottom or a side; a nearest point inside the margins means
// that the paint stops in view.
bool EndsInView(const LaneLine& line, const _QM_SETTINGS& settings) {
  constexpr int kSideMarginPx = 25;
  constexpr int kBottomMarginPx = 15;
  const _QM_POINT nearest = line.ptImg.front();
  return nearest.x > kSideMarginPx && nearest.x + kSideMarginPx < settings.nImgWidth &&
         nearest.y + kBottomMarginPx < settings.nImgHeight;
}

// One sighting of an end within the period is enough for dashed. Solid needs a whole period
// without one, so a history too short for the current speed stays undecided.
LineType QmGetLaneType(const LaneLine& line, float speed_kmh, double step_s) {
  const auto& history = line.history.ends_in_view;
  const std::optional<int> updates = UpdatesFor(kDashPeriodM, speed_kmh, step_s, history);
  if (!updates) return LineType::kUndecided;
  return std::any_of(history.end() - *updates, history.end(), IsTrue) ? LineType::kDashed
                                                                      : LineType::kSolid;
}

// True for colour class 1.
bool QmGetLaneColor(const LaneLine& line, const uint8_t* colour_plane) {
  // Counts the line's points that fall on a non-zero colour cell. Class 1 is the result when at
  // most half do, so 5 of 10 still gives class 1.
  const int coloured = line.ptImg.CountIf([=](_QM_POINT pixel) {
    const _QM_POINT cell = PlaneCell(pixel, 0.5f);
    return PlaneRow(colour_plane, cell.y)[cell.x] != 0;
  });
  return 2 * coloured <= line.ptImg.size();
}

MarkingRun QmScanSegDataInfo(const uint8_t* lane_plane, _QM_POINT pixel) {
  const _QM_POINT cell = PlaneCell(pixel, 0);
  const uint8_t* const row = PlaneRow(lane_plane, cell.y);
  // The pixel's own cell is counted on the left side only. With columns 38 to 43 set and the pixel
  // in 40, left is 3 and right is 3, which gives a length of 6.
  int left = 0;
  while (left <= cell.x && row[cell.x - left] == kSetPixel) ++left;
  int right = 0;
  while (cell.x + right + 1 < kSegPlaneWidth && row[cell.x + right + 1] == kSetPixel) ++right;

  const int start = std::max(cell.x - left, 0);
  const int end = std::min(start + left + right, kSegPlaneWidth);
  return {static_cast<int16_t>(start), static_cast<int16_t>(end), static_cast<int16_t>(cell.x),
          static_cast<int16_t>(left + right)};
}

struct Moments {
  double mean;
  double spread;  // The sum of the squared deviations.
};

// `newest_count` must lie between 1 and the number of runs, which UpdatesFor ensures. `field`
// picks the edge or the width to measure.
Moments MomentsOf(const LineHistory& history, int newest_count, int16_t MarkingRun::*field) {
  double sum = 0;
  double squares = 0;
  for (const MarkingRun* run = history.runs.end() - newest_count; run != history.runs.end();
       ++run) {
    sum += run->*field;
    squares += run->*field * run->*field;
  }
  // Gets the spread without a second pass: widths 10 and 14 give 296 - 24 * 24 / 2 = 8, the same
  // as 4 + 4. Being a sum, it grows with the number of updates.
  return {sum / newest_count, squares - sum * sum / newest_count};
}

// Beside a solid line, dashes move one edge of the marking while the other stays.
void VoteOnDashedSide(const Frame& frame, int updates, LineHistory& history) {
  const double start = MomentsOf(history, updates, &MarkingRun::start).spread;
  const double end = MomentsOf(history, updates, &MarkingRun::end).spread;
  // Spreads within 20 percent of each other name no side and cast no vote. 130 against 100 votes
  // for the left edge, 70 against 100 for the right. Two motionless edges, both 0, do not vote
  // either.
  if (start > 1.2 * end || start < 0.8 * end) {
    history.left_edge_varies.PushRolling(start > end);
    history.edge_ms = frame.time_ms;
  }
}

// The type of a marking that is two lines wide, always or in turns; none for a single line.
std::optional<LineType> QmQmAnalysisLaneDeficientyAndExcess(const Frame& frame, LaneLine& line) {
  constexpr float kFastAboveKmh = 60;
  constexpr int64_t kVotesExpireMs = StepsMs(50);
  // Widths in plane columns.
  constexpr double kWide = 18;
  constexpr double kVeryWide = 25;
  constexpr double kWideInTurns = 12;

  LineHistory& history = line.history;
  // At 90 km/h one period spans only 5 updates of 0.12 s; two periods give 10.
  const double distance_m = frame.speed_kmh > kFastAboveKmh ? 2 * kDashPeriodM : kDashPeriodM;
  const std::optional<int> updates =
      UpdatesFor(distance_m, frame.speed_kmh, frame.step_s, history.runs);
  if (!updates || line.nCurbOut) return std::nullopt;

  const Moments width = MomentsOf(history, *updates, &MarkingRun::length);
  // Wide and steady means two solid lines. A very wide marking may vary more and still count as
  // double.
  if ((width.mean > kWide && width.spread < 30) || (width.mean > kVeryWide && width.spread < 300)) {
    return LineType::kDouble;
  }
  // `edge_ms` is renewed only by a vote, so the votes lapse together once none has been added for
  // 50 steps.
  if (frame.Outwaited(history.edge_ms, kVotesExpireMs)) history.left_edge_varies.clear();
  if (width.mean > kWide || (width.mean > kWideInTurns && width.spread > 100)) {
    VoteOnDashedSide(frame, *updates, history);
  }
  // Earlier votes still count on an update that adds none, so the type does not fall back to solid
  // at once.
  if (!HasQuorum(history.left_edge_varies)) return std::nullopt;
  return HasMajority(history.left_edge_varies) ? LineType::kDashedOnLeft : LineType::kDashedOnRight;
}

LineType WithColour(LineType type, bool class1) {
  switch (type) {
    case LineType::kSolid:
      return class1 ? LineType::kSolidClass1 : LineType::kSolidClass0;
    case LineType::kDashed:
      return class1 ? LineType::kDashedClass1 : LineType::kDashedClass0;
    case LineType::kDouble:
      return class1 ? LineType::kDoubleClass1 : LineType::kDoubleClass0;
    // Undecided lines and those dashed on one side have no colour variants here and pass through
    // unchanged.
    default:
      return type;
  }
}

void AnalyseLine(const Frame& frame, const _DaxSegDataPointer& seg, bool is_main, LaneLine& line) {
  constexpr int kWidthScanPoint = 15;

  LineHistory& history = line.history;
  // Must come first: both the view test and the width scan pick points by their position in this
  // order.
  qmQuickSortByY(line.ptImg);
  // A curb counts as not ending in view, so gaps in it do not make it dashed.
  history.ends_in_view.PushRolling(!line.nCurbOut && EndsInView(line, frame.settings));
  history.colour_class.PushRolling(
      QmGetLaneColor(line, seg.pPlane[_DaxSegDataPointer::kLineColour]));

  LineType type = QmGetLaneType(line, frame.speed_kmh, frame.step_s);
  if (type == LineType::kDashed) {
    // Widths measured across a dashed line say nothing about a double one, so a line that turns
    // solid again collects them afresh.
    history.runs.clear();
    history.left_edge_varies.clear();
  } else if (type == LineType::kSolid && is_main) {
    // The sixteenth point from the near end, or the last one of a shorter line: with 10 points,
    // index 9.
    const _QM_POINT pixel = line.ptImg[std::min(kWidthScanPoint, line.ptImg.size() - 1)];
    history.runs.PushRolling(QmScanSegDataInfo(seg.pPlane[_DaxSegDataPointer::kLane], pixel));
    type = QmQmAnalysisLaneDeficientyAndExcess(frame, line).value_or(type);
  }
  const auto& colours = history.colour_class;
  // Until enough colours are collected the newest one decides; the push above ensures that there
  // is one.
  line.nType = WithColour(type, HasQuorum(colours) ? HasMajority(colours) : colours.back());
}

}  // namespace

void QmOutPutLaneHaveCurb(const GroupTable& groups, RoadState& road) {
  constexpr double kBesideWithinMm = 800;
  for (LaneLine& line : road.line) {
    // A flag once set is kept here, even when the curb beside the line is no longer found.
    if (!line.present() || line.nCurbOut) continue;
    const auto is_curb_beside = [&](const PointGroup& group) {
      return group.in_use() && group.nCurb && std::abs(group.c0() - line.c0()) < kBesideWithinMm;
    };
    line.nCurbOut = line.nCurb || std::any_of(groups.begin(), groups.end(), is_curb_beside);
  }
}

void QmAnalysisLaneType(const Frame& frame, const _DaxSegDataPointer& seg, RoadState& road) {
  for (int slot = 0; slot < kLaneSlots; ++slot) {
    LaneLine& line = road.line[slot];
    // The analysis reads the first point and index size - 1, so it needs at least one point.
    if (!line.present() || line.ptImg.empty()) continue;
    AnalyseLine(frame, seg, slot == kMainLeft || slot == kMainRight, line);
  }
}

}  // namespace qm::lane
