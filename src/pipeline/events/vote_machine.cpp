#include "src/pipeline/events/vote_machine.h"

namespace qm::pipeline {
namespace {

constexpr float kMsPerSecond = 1000;

}  // namespace

void QmStateMachine::Ballot::Add(bool in_favour, int64_t time_ms) {
  if (!votes_.empty()) {
    const int64_t interval_ms = time_ms - votes_.back().time_ms;
    if (votes_.back().in_favour) in_favour_ms_ += interval_ms;
    since_entered_ms_ += interval_ms;
  }
  votes_.push_back({time_ms, in_favour});
  window_filled_ = window_filled_ || OldestIsExpired();
}

bool QmStateMachine::Ballot::IsCarried() const {
  const float share = static_cast<float>(in_favour_ms_) / (rule_.window_s * kMsPerSecond);
  return window_filled_ && votes_[oldest_].in_favour && share >= rule_.share &&
         static_cast<float>(since_entered_ms_) >= rule_.min_time_s * kMsPerSecond;
}

bool QmStateMachine::Ballot::OldestIsExpired() const {
  const int64_t age_ms = votes_.back().time_ms - votes_[oldest_].time_ms;
  return static_cast<float>(age_ms) >= rule_.window_s * kMsPerSecond;
}

void QmStateMachine::Ballot::DropExpired() {
  for (; oldest_ + 1 < votes_.size() && OldestIsExpired(); ++oldest_) {
    const Vote& expired = votes_[oldest_];
    if (expired.in_favour) in_favour_ms_ -= votes_[oldest_ + 1].time_ms - expired.time_ms;
  }
  // Compacting in place keeps the storage, so a settled machine never allocates.
  if (oldest_ > votes_.size() / 2) {
    votes_.erase(votes_.begin(), votes_.begin() + static_cast<std::ptrdiff_t>(oldest_));
    oldest_ = 0;
  }
}

void QmStateMachine::QmStateMachineInit(const std::vector<Rule>& rules) {
  ballots_ = std::vector<Ballot>(rules.begin(), rules.end());
  m_nCurState = kNoState;
}

void QmStateMachine::QmStateMachineUnInit() { QmStateMachineInit({}); }

int QmStateMachine::QmUpdate(int vote, int64_t time_ms) {
  int state = 0;
  for (Ballot& ballot : ballots_) {
    ballot.Add(vote == state, time_ms);
    if (state != m_nCurState && ballot.IsCarried()) {
      m_nCurState = state;
      ballot.MarkEntered();
    }
    ballot.DropExpired();
    ++state;
  }
  return m_nCurState;
}

}  // namespace qm::pipeline
