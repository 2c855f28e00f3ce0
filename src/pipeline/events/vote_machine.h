#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/common/event_params.h"

namespace qm::pipeline {

/// Turns a noisy vote per frame into a steady state. Votes are weighed by the time until the next
/// one, so the frame rate does not matter. Used by one channel worker.
///
/// A state is entered when its window has filled once, the oldest vote in it is for the state, the
/// state's share of the window reaches its threshold, and its minimum time has passed since it was
/// last entered. When several qualify at once, the highest wins.
///
/// Times must not go back (the channel's `FrameClock` sees to it). Whatever they do, a window keeps
/// at most `kMostVotesPerSecond` votes for each of its seconds: beyond that the oldest leave it as
/// if their time had run out, and it counts as filled.
class QmStateMachine {
 public:
  static constexpr int kNoState = -1;
  /// Four times the fastest frame rate that the layer takes.
  static constexpr int kMostVotesPerSecond = 4 * kNominalFramesPerSecond;

  struct Rule {
    float m_fMinTime;     ///< s
    float m_fWindowTime;  ///< s
    float m_fThreshold;   ///< The share of the window, 0 to 1.
  };

  /// Starts afresh with one state per rule.
  void QmStateMachineInit(const std::vector<Rule>& rules);
  void QmStateMachineUnInit();

  /// `vote` is a state's index; any other value counts against all. Returns the current state,
  /// which is `kNoState` only until the first one is entered.
  int QmUpdate(int vote, int64_t time_ms);

  /// The votes that the windows hold, over all states.
  [[nodiscard]] size_t VotesHeld() const;

 private:
  /// The votes of one state's window. The cost per frame does not depend on its length.
  class Ballot {
   public:
    explicit Ballot(const Rule& rule);

    void Add(bool in_favour, int64_t time_ms);
    [[nodiscard]] bool IsCarried() const;
    void MarkEntered() { m_fElapsedTime = 0; }
    void DropExpired();
    [[nodiscard]] size_t size() const { return m_nVoteHistory.size() - oldest_; }

   private:
    struct Vote {
      int64_t time_ms;
      bool in_favour;
    };

    [[nodiscard]] bool OldestIsExpired() const;
    [[nodiscard]] bool IsOverfull() const { return size() > most_votes_; }

    Rule rule_;
    size_t most_votes_;
    std::vector<Vote> m_nVoteHistory;  // Those before `oldest_` have expired and await compaction.
    size_t oldest_ = 0;
    int64_t in_favour_ms_ = 0;
    float m_fElapsedTime = 0;  // ms since the state was last entered.
    bool m_bWindowFull = false;
  };

  std::vector<Ballot> ballots_;
  int m_nCurState = kNoState;
};

}  // namespace qm::pipeline
