/*
 * Scores each line by the length of road it was seen over, then adjusts the two main lines
 * together. Both entry points run ScoreLines first and may then overwrite the main scores, so the
 * order matters; outer lines keep their own score.
 */
#include "src/lane/lines/line_score.h"

#include <algorithm>
#include <cmath>

namespace qm::lane {
namespace {

constexpr float kDoubtful = 0.5f;

// A line updated fewer than ten times whose nearest point is beyond 30 m, or 40 m for a shape
// other than plain, has little to support it.
bool IsYoungAndFarAway(const LaneLine& line) {
  constexpr int kProvenFromAge = 10;
  const int far_beyond_mm = line.cShape == Shape::kPlain ? 30'000 : 40'000;
  return line.nAge < kProvenFromAge && line.extent.nMinY > far_beyond_mm;
}

float ScoreOf(const Frame& frame, const LaneLine& line, bool doubtful_fit) {
  constexpr double kFullScoreM = 25;
  if (!line.present()) return 0;
  if (doubtful_fit || IsYoungAndFarAway(line)) return kDoubtful;
  const double seen_mm = std::hypot(line.extent.nMaxX - line.extent.nMinX, line.extent.length());
  // The unseen stretch up to the bottom row counts as seen: 15 m of line with a bottom row at 6 m
  // gives 21 / 25 = 0.84.
  return static_cast<float>(std::min((seen_mm / kMmPerM + frame.bottom_row_m) / kFullScoreM, 1.0));
}

void SetMainScores(float left, float right, RoadState& road) {
  road.line[kMainLeft].fScore = left;
  road.line[kMainRight].fScore = right;
}

// The main lines vouch for each other: a weak one shares the score of its partner.
void ScoreLines(const Frame& frame, bool doubtful_fit, RoadState& road) {
  constexpr float kWeakBelow = 0.65f;
  for (LaneLine& line : road.line) line.fScore = ScoreOf(frame, line, doubtful_fit);
  // Scores of 0.5 and 0.9 both become 0.7; a pair at 0.65 or above is left alone.
  if (road.has_pair() && std::min(road.left().fScore, road.right().fScore) < kWeakBelow) {
    const float mean = (road.left().fScore + road.right().fScore) / 2;
    SetMainScores(mean, mean, road);
  }
}

}  // namespace

void QmAnalysisLaneScore(const Frame& frame, bool doubtful_fit, RoadState& road) {
  constexpr int kSettledFromAge = 5;
  constexpr float kYoungRightScore = 0.05f;
  ScoreLines(frame, doubtful_fit, road);
  // The younger line decides for both, replacing even a high score of its partner.
  if (std::min(road.left().nAge, road.right().nAge) < kSettledFromAge) {
    SetMainScores(kDoubtful, kYoungRightScore, road);
  }
}

void QmAnalysisLaneScorefFromOptiLane(const Frame& frame, RoadState& road) {
  constexpr double kUsualFromMm = 2'900;
  constexpr double kUsualToMm = 3'900;
  ScoreLines(frame, false, road);
  const double width_mm = road.pair_width_mm();
  // The width counts only when both main lines are present.
  if (road.has_pair() && (width_mm < kUsualFromMm || width_mm > kUsualToMm)) {
    SetMainScores(kDoubtful, kDoubtful, road);
  }
}

}  // namespace qm::lane
