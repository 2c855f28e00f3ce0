#include "src/detect/driver/fake_box_filter.h"

#include <algorithm>
#include <cstdlib>

namespace qm::detect {
namespace {

constexpr float fIouThresh = 0.6f;
constexpr int64_t fMinLife = 1000;   // ms that a box, once seen twice, may go unseen.
constexpr int64_t fFakeAge = 20000;  // ms; no hand stays still for that long.
// ms. A fixture is in view whenever the driver is; a place unseen for as long as it took to judge
// it has been let go of, and a later thing there is watched afresh.
constexpr int64_t kForgetUnseenAfterMs = fFakeAge;

// Drift as a share of the box's size.
constexpr double kStillBelow = 0.1;
constexpr double kMovedAbove = 0.4;

// Far more boxes than a cab holds fixtures or a frame holds detections; beyond it the oldest
// leaves, so that no run of odd detections can grow either list for good.
constexpr size_t kMostBoxes = 64;

template <typename T>
void KeepNewest(std::vector<T>& items) {
  if (items.size() > kMostBoxes) items.erase(items.begin(), items.end() - kMostBoxes);
}

bool IsSameBox(const _QM_RECT& a, const _QM_RECT& b) {
  return QmDmsFakeBoxDetector::QmCalcIou(a, b) > fIouThresh;
}

int32_t Smooth(int32_t reference, int32_t seen) {
  return static_cast<int32_t>(0.9 * reference + 0.1 * seen);
}

template <typename T, typename Predicate>
void EraseIf(std::vector<T>& items, Predicate predicate) {
  items.erase(std::remove_if(items.begin(), items.end(), predicate), items.end());
}

}  // namespace

int QmDmsFakeBoxDetector::QmDmsFakeBoxDetectorInit() {
  llLastTime = 0;
  return QmDmsFakeBoxDetectorUnInit();
}

int QmDmsFakeBoxDetector::QmDmsFakeBoxDetectorUnInit() {
  vecCandidate.clear();
  vecFakeRect.clear();
  return 0;
}

int QmDmsFakeBoxDetector::QmFakeBoxFilter(const _QM_RECT& box, int64_t time_ms) {
  // The channel's time never goes back while it runs; should it all the same, that counts none.
  const int64_t elapsed_ms = llLastTime == 0 ? 0 : std::max<int64_t>(time_ms - llLastTime, 0);
  llLastTime = time_ms;

  DropExpired(elapsed_ms);
  const bool fake = IsOnFakePlace(box);
  const bool is_new = !fake && !Match(box, elapsed_ms);
  Age(elapsed_ms);
  if (is_new) vecCandidate.push_back({box, box});
  KeepNewest(vecCandidate);
  KeepNewest(vecFakeRect);
  return fake ? -1 : 0;
}

float QmDmsFakeBoxDetector::QmCalcIou(const _QM_RECT& a, const _QM_RECT& b) {
  const int32_t width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x) + 1;
  const int32_t height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y) + 1;
  const int32_t shared = std::max(width, 0) * std::max(height, 0);
  return static_cast<float>(shared) /
         static_cast<float>(a.width * a.height + b.width * b.height - shared);
}

bool QmDmsFakeBoxDetector::QmFakeBox(const Candidate& candidate) {
  const _QM_RECT& drift = candidate.drift;
  const double limit_x = kStillBelow * candidate.reference.width;
  const double limit_y = kStillBelow * candidate.reference.height;
  return candidate.age_ms > fFakeAge && std::abs(drift.x) < limit_x &&
         std::abs(drift.y) < limit_y && std::abs(drift.width) < limit_x &&
         std::abs(drift.height) < limit_y;
}

// The drift keeps its sign here: only growth and moves to the right or down end a watch.
bool QmDmsFakeBoxDetector::QmDeleteBox(const Candidate& candidate) {
  const _QM_RECT& drift = candidate.drift;
  const double limit_x = kMovedAbove * candidate.reference.width;
  const double limit_y = kMovedAbove * candidate.reference.height;
  return drift.x > limit_x || drift.y > limit_y || drift.width > limit_x ||
         drift.height > limit_y || candidate.life_ms < 0;
}

// The filter is not called while nothing is detected. Such a pause must not count as standing
// still, or the second of two short phone calls would be taken for a fixture.
void QmDmsFakeBoxDetector::DropExpired(int64_t elapsed_ms) {
  EraseIf(vecCandidate, [&](const Candidate& candidate) {
    return elapsed_ms > std::max(candidate.life_ms, fMinLife);
  });
  for (FakePlace& place : vecFakeRect) {
    place.unseen_ms = std::min(place.unseen_ms + elapsed_ms, kForgetUnseenAfterMs + 1);
  }
  EraseIf(vecFakeRect,
          [](const FakePlace& place) { return place.unseen_ms > kForgetUnseenAfterMs; });
}

bool QmDmsFakeBoxDetector::IsOnFakePlace(const _QM_RECT& box) {
  bool fake = false;
  for (FakePlace& place : vecFakeRect) {
    if (!IsSameBox(box, place.rect)) continue;
    place.unseen_ms = 0;
    fake = true;
  }
  return fake;
}

bool QmDmsFakeBoxDetector::Match(const _QM_RECT& box, int64_t elapsed_ms) {
  bool matched = false;
  for (auto& [rect, reference, drift, age_ms, life_ms] : vecCandidate) {
    if (!IsSameBox(rect, box)) continue;
    drift = {drift.x + box.x - rect.x, drift.y + box.y - rect.y,
             drift.width + box.width - rect.width, drift.height + box.height - rect.height};
    rect = box;
    reference = {Smooth(reference.x, box.x), Smooth(reference.y, box.y),
                 Smooth(reference.width, box.width), Smooth(reference.height, box.height)};
    life_ms = std::max(life_ms + 2 * elapsed_ms, fMinLife);
    matched = true;
  }
  return matched;
}

void QmDmsFakeBoxDetector::Age(int64_t elapsed_ms) {
  for (Candidate& candidate : vecCandidate) {
    candidate.age_ms += elapsed_ms;
    candidate.life_ms -= elapsed_ms;
    if (QmFakeBox(candidate)) vecFakeRect.push_back({candidate.rect});
  }
  EraseIf(vecCandidate, [](const Candidate& candidate) {
    return QmFakeBox(candidate) || QmDeleteBox(candidate);
  });
}

}  // namespace qm::detect
