/*
 * Turns detection scores into hands, phone and belt events in two separate ways. The cabin path
 * votes per check in a state machine and lets an abnormal state through only while the seat counts
 * as taken. The driver path has no state machine: it starts on an unbroken run of samples without
 * a belt and ends on a recent mean, so both buffers must be fed with each sample. The free
 * functions below supply window lengths and means from the shared parameters.
 */
#include "src/pipeline/events/belt_decisions.h"

#include <algorithm>
#include <iterator>

#include "src/common/numeric_cast.h"
#include "src/common/print.h"
#include "src/detect/cabin_monitor.h"

namespace qm::pipeline {
namespace {

// Indexed by cabin detection slot, not by check: both wheel slots share one event's settings, and
// so do both belt slots.
constexpr QmEventIndex kConfigOfSlot[] = {HANDS_OFF_WHEEL_TYPE, HANDS_OFF_WHEEL_TYPE, PHONE_TYPE,
                                          SEAT_BELT_TYPE, SEAT_BELT_TYPE};

struct Check {
  detect::CabinSlot slot;
  WarnFlag event;
};

constexpr Check kCabinChecks[] = {{detect::kHandsOffSlot, kWarnHandsOff},
                                  {detect::kPhoneSlot, kWarnPhoneInHand},
                                  {detect::kBeltMissingSlot, kWarnSeatBelt}};

bool IsCabinSlot(int slot) {
  return slot >= 0 && slot < static_cast<int>(std::size(kConfigOfSlot));
}

}  // namespace

void CabinDecision::Configure(const _QmEventWarnParamConfig& params) {
  for (int check = 0; check < kChecks; ++check) {
    const float window_s = QmGetBeltAbnormalBuffSize(params, check);
    QM_PRINT("nAbnormalBuffSize===%d\n", SaturateCast(window_s));
    // Only the second entry's window follows the parameters; the first entry is fixed.
    m_tBeltStateMachine[check].QmStateMachineInit({{1, 2, 0.1f}, {1, window_s, 0.95f}});
  }
}

void CabinDecision::QmGetBeltOutput(out_info* frame) {
  constexpr float kSeenAbove = 0.5f;
  static_assert(std::size(kCabinChecks) == kChecks);
  ClearEvents(frame);
  for (int check = 0; check < kChecks; ++check) {
    const auto [slot, event] = kCabinChecks[check];
    // The checks stand in rising slot order, so once one slot is missing the later ones are too.
    // With three objects, hands and phone are judged and the belt is not.
    if (slot >= frame->tOutInfo.nObjectNum) break;
    // Updated before the vote is judged and in each frame that has the slot. An empty seat holds
    // back the event only; the vote goes on, so a lasting state can raise it as soon as the seat
    // counts as taken.
    const bool seat_taken = QmGetBeltEventTypeCount(check, ScoreOf(*frame, detect::kBeltWornSlot),
                                                    ScoreOf(*frame, detect::kBeltMissingSlot));
    const int vote = ScoreOf(*frame, slot) > kSeenAbove ? kAbnormal : kNormal;
    const int state = m_tBeltStateMachine[check].QmUpdate(vote, frame->tOutInfo.llTimeStamp);
    if (state == kAbnormal && seat_taken) Raise(frame, event);
  }
}

// The belt network answers either way only when it sees a torso.
bool CabinDecision::QmGetBeltEventTypeCount(int check, float worn_score, float not_worn_score) {
  constexpr float kEmptySeatBelow = 0.1f;
  constexpr int kFramesNeeded = 2;
  // Each check has its own count because this runs once per check in a frame; a shared one would
  // reach two within a single frame. Scores of 0.05 and 0.05 set it to 0, the next frame with 0.9
  // and 0.05 gives 1 and false, and the one after gives 2 and true. It stays at 2 until the seat
  // looks empty.
  int& frames = m_nBeltEventTypeCount[check];
  const bool empty = worn_score < kEmptySeatBelow && not_worn_score < kEmptySeatBelow;
  frames = empty ? 0 : std::min(frames + 1, kFramesNeeded);
  return frames == kFramesNeeded;
}

void DriverBeltDecision::QmGetDmsBeltOutput(const _QmEventWarnParamConfig& params,
                                            out_info* frame) {
  constexpr int kNotWornClass = 1;
  ClearEvents(frame);
  for (int i = 0; i < frame->tOutInfo.nObjectNum; ++i) {
    const float not_worn = frame->tOutInfo.mDetectArrObj[i].nClass == kNotWornClass ? 1 : 0;
    const float run = QmGetAbnormalBeltWeightValueFromBuff(params, detect::kBeltMissingSlot,
                                                           {frame->tOutInfo.llTimeStamp, not_worn},
                                                           &m_tBeltAbnormalWeight);
    m_fBeltNormalWeightBuf.Push(not_worn,
                                QmGetBeltNormalBuffSize(params, detect::kBeltMissingSlot));
    const float lately = QmGetNormalBeltWeightValueFromBuff(params, detect::kBeltMissingSlot,
                                                            m_fBeltNormalWeightBuf);

    // Two different tests keep the alarm from flickering. With a normal threshold of 0.75, a
    // standing alarm ends only when the mean share of samples without a belt is 0.25 or less,
    // while a new one needs the run's value to reach the abnormal threshold.
    const bool alarm = m_nBeltEventState == kAbnormal
                           ? lately > 1 - params.fNormalWarnScoreThreshold[SEAT_BELT_TYPE]
                           : run >= params.fAbnormalWarnScoreThreshold[SEAT_BELT_TYPE];
    m_nBeltEventState = alarm ? kAbnormal : kNormal;
    if (alarm) Raise(frame, kWarnSeatBelt);
  }
}

float QmGetBeltAbnormalBuffSize(const _QmEventWarnParamConfig& params, int check) {
  constexpr float kDefaultSeconds = 10;
  if (check < 0 || check >= static_cast<int>(std::size(kCabinChecks))) return kDefaultSeconds;
  return AbnormalSeconds(params, kConfigOfSlot[kCabinChecks[check].slot]);
}

int QmGetBeltNormalBuffSize(const _QmEventWarnParamConfig& params, int slot) {
  if (!IsCabinSlot(slot)) return 0;
  return params.nNormalWarnFrameCount[kConfigOfSlot[slot]] / kNominalFramesPerSecond;
}

float QmGetNormalBeltWeightValueFromBuff(const _QmEventWarnParamConfig& params, int slot,
                                         const ScoreRing& ring) {
  return ring.Mean(QmGetBeltNormalBuffSize(params, slot));
}

float QmGetAbnormalBeltWeightValueFromBuff(const _QmEventWarnParamConfig& params, int slot,
                                           const _QmTimeWeightInfo& sample,
                                           _QmWeightAccumulator* run) {
  // The slot test comes first because it guards the table lookup; an unknown slot is never
  // accepted.
  const bool accepted =
      IsCabinSlot(slot) && sample.weight >= params.fAbnormalWarnScoreThreshold[kConfigOfSlot[slot]];
  return run->Add(sample, accepted, QmGetBeltAbnormalBuffSize(params, slot));
}

}  // namespace qm::pipeline
