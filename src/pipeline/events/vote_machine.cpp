#include "src/pipeline/events/vote_machine.h"

#include <algorithm>
#include <cmath>

namespace qm::pipeline {
namespace {

constexpr float kMsPerSecond = 1000;

size_t MostVotes(float window_s) {
  constexpr double kLeastVotes = 4;  // in a window of any length
  constexpr double kBeyondAnyWindow = 1e9;
  const double votes = std::ceil(double{window_s} * QmStateMachine::kMostVotesPerSecond);
  // Written so that a window that is no number keeps the least.
  return static_cast<size_t>((votes > 0 ? std::min(votes, kBeyondAnyWindow) : 0) + kLeastVotes);
}

}  // namespace

QmStateMachine::Ballot::Ballot(const Rule& rule)
    : rule_(rule), most_votes_(MostVotes(rule.m_fWindowTime)) {}

void QmStateMachine::Ballot::Add(bool in_favour, int64_t time_ms) {
  if (!m_nVoteHistory.empty()) {
    const int64_t interval_ms = time_ms - m_nVoteHistory.back().time_ms;
    if (m_nVoteHistory.back().in_favour) in_favour_ms_ += interval_ms;
    m_fElapsedTime += static_cast<float>(interval_ms);
  }
  m_nVoteHistory.push_back({time_ms, in_favour});
  m_bWindowFull = m_bWindowFull || OldestIsExpired() || IsOverfull();
}

bool QmStateMachine::Ballot::IsCarried() const {
  const float share = static_cast<float>(in_favour_ms_) / (rule_.m_fWindowTime * kMsPerSecond);
  return m_bWindowFull && m_nVoteHistory[oldest_].in_favour && share >= rule_.m_fThreshold &&
         m_fElapsedTime >= rule_.m_fMinTime * kMsPerSecond;
}

bool QmStateMachine::Ballot::OldestIsExpired() const {
  const int64_t age_ms = m_nVoteHistory.back().time_ms - m_nVoteHistory[oldest_].time_ms;
  return static_cast<float>(age_ms) >= rule_.m_fWindowTime * kMsPerSecond;
}

void QmStateMachine::Ballot::DropExpired() {
  for (; oldest_ + 1 < m_nVoteHistory.size() && (OldestIsExpired() || IsOverfull()); ++oldest_) {
    const Vote& expired = m_nVoteHistory[oldest_];
    if (expired.in_favour) in_favour_ms_ -= m_nVoteHistory[oldest_ + 1].time_ms - expired.time_ms;
  }
  // Compacting in place keeps the storage, so a settled machine never allocates.
  if (oldest_ > m_nVoteHistory.size() / 2) {
    m_nVoteHistory.erase(m_nVoteHistory.begin(),
                         m_nVoteHistory.begin() + static_cast<std::ptrdiff_t>(oldest_));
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

size_t QmStateMachine::VotesHeld() const {
  size_t votes = 0;
  for (const Ballot& ballot : ballots_) votes += ballot.size();
  return votes;
}

}  // namespace qm::pipeline
