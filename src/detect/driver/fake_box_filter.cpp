#include "src/detect/driver/fake_box_filter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"

namespace qm::detect {
namespace {

constexpr float fIouThresh = 0.6f;
// ms that a box may go unseen and still be the thing watched: the detector misses it now and then,
// and frames may come as far apart as that. Longer, and it was put away.
constexpr int64_t fMinLife = 1000;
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

// The longer of the two unseen times: the channel's, and the platform clock's since `seen_tick_ms`.
bool UnseenFor(int64_t unseen_ms, uint64_t seen_tick_ms, uint64_t tick_ms, int64_t limit_ms) {
  const uint64_t unseen_tick_ms = tick_ms > seen_tick_ms ? tick_ms - seen_tick_ms : 0;
  return unseen_ms > limit_ms || unseen_tick_ms > static_cast<uint64_t>(limit_ms);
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
  const uint64_t tick_ms = zq::osal::get_tickcount64();

  DropExpired(elapsed_ms, tick_ms);
  const bool fake = IsOnFakePlace(box, tick_ms);
  const bool is_new = !fake && !Match(box, tick_ms);
  Judge(tick_ms);
  if (is_new) vecCandidate.push_back({box, box, {}, 0, 0, tick_ms});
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
  return drift.x > limit_x || drift.y > limit_y || drift.width > limit_x || drift.height > limit_y;
}

// The filter is not called while nothing is detected, nor while no frames come. Such a pause must
// not count as standing still, or the second of two phone calls would be taken for a fixture. The
// platform's clock goes on while no frames come, which the channel's time does not count.
void QmDmsFakeBoxDetector::DropExpired(int64_t elapsed_ms, uint64_t tick_ms) {
  for (Candidate& candidate : vecCandidate) {
    candidate.unseen_ms = std::min(candidate.unseen_ms + elapsed_ms, fMinLife + 1);
  }
  EraseIf(vecCandidate, [tick_ms](const Candidate& candidate) {
    return UnseenFor(candidate.unseen_ms, candidate.seen_tick_ms, tick_ms, fMinLife);
  });
  for (FakePlace& place : vecFakeRect) {
    place.unseen_ms = std::min(place.unseen_ms + elapsed_ms, kForgetUnseenAfterMs + 1);
  }
  EraseIf(vecFakeRect, [tick_ms](const FakePlace& place) {
    return UnseenFor(place.unseen_ms, place.seen_tick_ms, tick_ms, kForgetUnseenAfterMs);
  });
}

bool QmDmsFakeBoxDetector::IsOnFakePlace(const _QM_RECT& box, uint64_t tick_ms) {
  bool fake = false;
  for (FakePlace& place : vecFakeRect) {
    if (!IsSameBox(box, place.rect)) continue;
    place.unseen_ms = 0;
    place.seen_tick_ms = tick_ms;
    fake = true;
  }
  return fake;
}

// A gap of up to `fMinLife` in sight counts as in view: the detector missed the box.
bool QmDmsFakeBoxDetector::Match(const _QM_RECT& box, uint64_t tick_ms) {
  bool matched = false;
  for (auto& [rect, reference, drift, age_ms, unseen_ms, seen_tick_ms] : vecCandidate) {
    if (!IsSameBox(rect, box)) continue;
    drift = {drift.x + box.x - rect.x, drift.y + box.y - rect.y,
             drift.width + box.width - rect.width, drift.height + box.height - rect.height};
    rect = box;
    reference = {Smooth(reference.x, box.x), Smooth(reference.y, box.y),
                 Smooth(reference.width, box.width), Smooth(reference.height, box.height)};
    age_ms += unseen_ms;
    unseen_ms = 0;
    seen_tick_ms = tick_ms;
    matched = true;
  }
  return matched;
}

void QmDmsFakeBoxDetector::Judge(uint64_t tick_ms) {
  for (const Candidate& candidate : vecCandidate) {
    if (QmFakeBox(candidate)) vecFakeRect.push_back({candidate.rect, 0, tick_ms});
  }
  EraseIf(vecCandidate, [](const Candidate& candidate) {
    return QmFakeBox(candidate) || QmDeleteBox(candidate);
  });
}

}  // namespace qm::detect
