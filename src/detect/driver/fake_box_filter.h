#pragma once

#include <cstdint>
#include <vector>

#include "src/common/geometry_types.h"

namespace qm::detect {

/// Tells a cigarette or phone from something in the cab that only looks like one: a box that stays
/// in view at one place for 20 s is fake, and so is every later box that overlaps it while that
/// place stays in view. A watch lasts while the box is seen: one unseen for over a second, the
/// detector's misses aside, is watched afresh when it comes back, so the gap between two calls
/// never adds to how long a phone seems to have stood still. A fake place unseen for longer than it
/// took to judge it is forgotten, so that one long call does not silence the calls that come after
/// it. Unseen time runs by the channel's time or by the platform's clock, whichever has gone on
/// longer, so that it runs also while no frames come (a pause of the host, a speed gate).
/// Boxes are in detector pixels, times in milliseconds of the channel's time; a time before the
/// last one counts as no time passed. Each list keeps at most its 64 newest boxes. Used on the
/// driver channel's worker only, and started afresh with the channel.
class QmDmsFakeBoxDetector {
 public:
  /// Forgets all boxes and the time of the last call.
  int QmDmsFakeBoxDetectorInit();
  /// Forgets all boxes.
  int QmDmsFakeBoxDetectorUnInit();

  /// Takes one detection: -1 when it overlaps a fake box, else 0.
  int QmFakeBoxFilter(const _QM_RECT& box, int64_t time_ms);

  /// Intersection over union. Only the intersection counts its edge pixels, so it can exceed 1.
  static float QmCalcIou(const _QM_RECT& a, const _QM_RECT& b);

 private:
  /// A box that is being watched.
  struct Candidate {
    _QM_RECT rect;              ///< Where it was last seen.
    _QM_RECT reference;         ///< Smoothed box; its size is the measure of drift.
    _QM_RECT drift{};           ///< Summed change since it was first seen.
    int64_t age_ms = 0;         ///< From its first sighting to its last.
    int64_t unseen_ms = 0;      ///< Channel's time since its last sighting.
    uint64_t seen_tick_ms = 0;  ///< Platform's clock at its last sighting.
  };

  /// A place judged fake.
  struct FakePlace {
    _QM_RECT rect;
    int64_t unseen_ms = 0;      ///< Channel's time since a box last overlapped it.
    uint64_t seen_tick_ms = 0;  ///< Platform's clock when a box last overlapped it.
  };

  static bool QmFakeBox(const Candidate& candidate);
  static bool QmDeleteBox(const Candidate& candidate);

  void DropExpired(int64_t elapsed_ms, uint64_t tick_ms);
  /// True when `box` lies on a fake place, which it keeps from being forgotten.
  bool IsOnFakePlace(const _QM_RECT& box, uint64_t tick_ms);
  bool Match(const _QM_RECT& box, uint64_t tick_ms);
  void Judge(uint64_t tick_ms);

  int64_t llLastTime = 0;  ///< 0 before the first call.
  std::vector<Candidate> vecCandidate;
  std::vector<FakePlace> vecFakeRect;
};

}  // namespace qm::detect
