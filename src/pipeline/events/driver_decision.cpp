/*
 * Votes on each driver slot over time and raises an event when its state is abnormal, its warning
 * is switched on and nothing else in the frame explains it. A score passes through IsAbnormal into
 * the slot's state machine, and IsCredible then weighs the resulting state against the face and
 * the states of other slots. Eye scores also pass through a learner that first measures this
 * driver's usual opening. Configure must run before frames are judged, since it sets the voting
 * windows. The buffer functions at the end offer means over runs and rings beside the voting.
 */
#include "src/pipeline/events/driver_decision.h"

#include <algorithm>
#include <opencv2/core/types.hpp>

#include "src/common/numeric_cast.h"
#include "src/common/print.h"

namespace qm::pipeline {
namespace {

// Without a config a slot is not voted on at all; with a config but no event its state is kept and
// nothing is raised.
struct SlotRule {
  std::optional<QmEventIndex> config;
  std::optional<WarnFlag> event;
};

// The position in the table is the slot number, so the order must match DriverSlot.
constexpr SlotRule kRules[detect::kDriverSlots] = {
    {ABSENT_DRIVER_TYPE, kWarnAbsent},
    {SMOKE_TYPE, kWarnSmoke},
    {CALL_TYPE, kWarnCall},
    {},
    {SEAT_BELT_TYPE, kWarnSeatBelt},
    {CAMERA_SHIELD_TYPE, kWarnCameraShield},
    {NO_ALIGNMENT_TYPE, kWarnNoAlignment},
    {MOUTH_MASKED_TYPE, kWarnMouthMasked},
    {EYES_MASKED_TYPE, kWarnEyesMasked},
    {YAWN_TYPE, kWarnYawn},
    {EYE_CLOSING_TYPE, kWarnEyeClosing},
    {SWINGING_LEFT_TYPE, kWarnHeadLeft},
    {SWINGING_RIGHT_TYPE, kWarnHeadRight},
    {HEAD_UP_TYPE, kWarnHeadUp},
    {HEAD_DOWN_TYPE, kWarnHeadDown},
    {ABNORMAL_IDENTITY_TYPE, std::nullopt},
};

// The detector gives this score, or less, for what it could not measure.
constexpr float kNotMeasured = -1;
constexpr float kNoBeltScore = 0.5f;

// From these poses open eyes look closed.
constexpr uint32_t kHidesTheEyes =
    kWarnHeadLeft | kWarnHeadRight | kWarnHeadUp | kWarnHeadDown | kWarnEyesMasked;

float ThresholdOf(const _QmEventWarnParamConfig& params, DriverSlot slot) {
  return kRules[slot].config ? params.fAbnormalWarnScoreThreshold[*kRules[slot].config] : 0;
}

cv::Rect WholePixels(const _QM_ALGINPUTOBJECT& box) {
  // Limiting each edge to 16 bits before subtracting keeps the width within an int: the widest
  // case, -32768 to 32767, is 65535.
  const auto pixel = [](float edge) { return int{SaturateCast<int16_t>(edge)}; };
  return {pixel(box.fLeft), pixel(box.fTop), pixel(box.fRight) - pixel(box.fLeft),
          pixel(box.fBottom) - pixel(box.fTop)};
}

bool IsCentredIn(const _QM_ALGINPUTOBJECT& item, const _QM_ALGINPUTOBJECT& face) {
  // The centre is cut to whole pixels before the test: edges 10 and 20.9 give 15, which lies
  // outside a face that starts at 15.2.
  const float x = std::trunc((item.fLeft + item.fRight) * 0.5f);
  const float y = std::trunc((item.fTop + item.fBottom) * 0.5f);
  return x >= face.fLeft && x <= face.fRight && y >= face.fTop && y <= face.fBottom;
}

// A phone at the ear overlaps the face by more than a tenth of itself.
bool IsHeldTo(const _QM_ALGINPUTOBJECT& phone, const _QM_ALGINPUTOBJECT& face) {
  // Doubles hold the areas, because the product of two such widths can exceed an int. A phone of
  // 40 by 50 pixels has an area of 2000, so an overlap of 201 passes and 200 does not. The test
  // for an empty box also turns away boxes with swapped edges.
  const cv::Rect2d box = WholePixels(phone);
  return !box.empty() && (box & cv::Rect2d(WholePixels(face))).area() * 10 > box.area();
}

}  // namespace

float EyeSelfLearning::QmGetEyeCloseMeanWeight(const _QmTimeWeightInfo& sample) {
  constexpr int64_t kLearningMs = 20000;
  // However the time goes, 20 s at four times the fastest frame rate are more than enough.
  constexpr int32_t kMostSamples = 20 * 4 * kNominalFramesPerSecond;
  if (!start_ms_) {
    start_ms_ = sample.time_ms;
    QM_PRINT("start eye selflearn\n");
  }
  // The first sample always gets in, because its own time is the start, so the division below
  // never meets a zero count. The sample limit ends the learning even if time stands still or runs
  // backwards. Once learned_ is set, no later time reopens it, and the sample that ends the
  // learning is not added to the mean.
  if (!learned_ && sample.time_ms <= *start_ms_ + kLearningMs && count_ < kMostSamples) {
    sum_ += sample.weight;
    ++count_;
    minimum_ = std::min(minimum_, sample.weight);
    return -1;
  }
  const float mean = sum_ / static_cast<float>(count_);
  if (!learned_) QM_PRINT("end eye selflearn %f %f\n", mean, minimum_);
  learned_ = true;
  return mean;
}

bool EyeSelfLearning::IsClosed(const _QmTimeWeightInfo& sample, float closed_at_most) {
  constexpr float kNothingLearned = -0.1f;
  constexpr float kNarrowEyes = 0.18f;
  const float mean = QmGetEyeCloseMeanWeight(sample);
  // For a driver with a learned mean of 0.15 and a minimum of 0.10, a score of 0.12 is not closed
  // but 0.08 can be. With a mean of 0.30 the limit alone decides. The -1 returned while learning
  // fails the first test.
  return mean > kNothingLearned && sample.weight <= closed_at_most &&
         (mean >= kNarrowEyes || sample.weight < minimum_);
}

void DriverDecision::Configure(const _QmEventWarnParamConfig& params) {
  // IsCredible reads these states across slots, so they restart together with the machines.
  m_nDmsEventState.fill(kNormal);
  for (int i = 0; i < detect::kDriverSlots; ++i) {
    const auto slot = static_cast<DriverSlot>(i);
    // A single frame with open eyes restarts their count, so that blinks never add up.
    const float share = slot == detect::kEyeOpeningSlot ? 1.0f : 0.9f;
    m_tDmsStateMachine[slot].QmStateMachineInit(
        {{1, 1, 0.4f}, {1, QmGetAbnormalBuffSize(params, slot), share}});
  }
}

void DriverDecision::QmGetDmsOutput(const _QmEventWarnParamConfig& params, out_info* frame) {
  ClearEvents(frame);
  const int count = frame->tOutInfo.nObjectNum;
  // Such a frame feeds no vote; the states stay as they were.
  if (count < 1 || count > detect::kDriverSlots) return;

  // The face threshold is that of the absent-driver event, hence the complement: at 0.75 a face
  // counts as seen above 0.25.
  const bool face = ScoreOf(*frame, detect::kFaceSlot) > 1 - ThresholdOf(params, detect::kFaceSlot);
  for (int i = 0; i < count; ++i) {
    const auto slot = static_cast<DriverSlot>(i);
    const SlotRule& rule = kRules[slot];
    if (!rule.config) continue;

    const _QmTimeWeightInfo sample = {frame->tOutInfo.llTimeStamp, ScoreOf(*frame, slot)};
    const int vote =
        IsAbnormal(slot, sample, ThresholdOf(params, slot), face) ? kAbnormal : kNormal;
    // The state is updated even when the warning is switched off, because other slots' credibility
    // depends on it. Slots are handled in rising order, so a check that looks at a later slot sees
    // that slot's state from the previous frame.
    m_nDmsEventState[slot] = m_tDmsStateMachine[slot].QmUpdate(vote, sample.time_ms);
    if (rule.event && m_nDmsEventState[slot] == kAbnormal && params.bStartWarn[*rule.config] &&
        IsCredible(slot, *frame, face)) {
      Raise(frame, *rule.event);
    }
  }

  _WARN_EVENT_INFO_& event = frame->tWarnEvent;
  if (count > detect::kMouthOpeningSlot) {
    event.fYawnScore = ScoreOf(*frame, detect::kMouthOpeningSlot);
  }
  if (count > detect::kEyeOpeningSlot) event.fEyeScore = ScoreOf(*frame, detect::kEyeOpeningSlot);
  // Head poses follow the eyes in the table, so the eye event can only be taken back after the
  // loop. The level may stay, since one of the hiding events is still raised.
  if (event.nEventFlags & kHidesTheEyes) event.nEventFlags &= ~kWarnEyeClosing;
}

bool DriverDecision::IsAbnormal(DriverSlot slot, const _QmTimeWeightInfo& sample, float threshold,
                                bool face) {
  const float score = sample.weight;
  switch (slot) {
    case detect::kFaceSlot:
    case detect::kIdentitySlot:
      // A low score is the abnormal one here. At a threshold of 0.75, a score of 0.2 counts and
      // 0.4 does not; -1 means not measured and counts as normal.
      return score > kNotMeasured && score <= 1 - threshold;
    case detect::kBeltSlot:
      return face && score >= kNoBeltScore;
    case detect::kMouthMaskedSlot:
      // The lower bound matters when the threshold is set to 0: a score of 0 still does not count.
      return score > 0.01f && score >= threshold;
    case detect::kEyesMaskedSlot:
      return score > kNotMeasured && score >= threshold;
    case detect::kEyeOpeningSlot:
      // The order matters: IsClosed also feeds the learner, so it may run only for a measured
      // score with a face in view. Other samples would spoil the learned mean.
      return face && score > kNotMeasured && m_tEyeSelfLearn.IsClosed(sample, 1 - threshold);
    default:
      return score >= threshold;
  }
}

// Whether nothing else that is known of the frame explains the slot's abnormal state.
bool DriverDecision::IsCredible(DriverSlot slot, const out_info& frame, bool face) const {
  constexpr float kLensCoveredAbove = 0.5f;
  const auto normal = [this](DriverSlot other) { return m_nDmsEventState[other] == kNormal; };
  // The face must be seen in this frame and the absence vote must be normal as well, so events
  // about the driver wait until that vote has recovered.
  const bool present = face && normal(detect::kFaceSlot);
  const _QM_ALGINPUTOBJECT* seen = frame.tOutInfo.mDetectArrObj;
  switch (slot) {
    case detect::kFaceSlot:
      // A covered lens hides the face too, so it must not pass for an absent driver.
      return !face && ScoreOf(frame, detect::kCoverSlot) <= kLensCoveredAbove;
    case detect::kSmokeSlot:
      return present && IsCentredIn(seen[detect::kSmokeSlot], seen[detect::kFaceSlot]);
    case detect::kCallSlot:
      return present && IsHeldTo(seen[detect::kCallSlot], seen[detect::kFaceSlot]);
    case detect::kBeltSlot:
      return face;
    case detect::kCoverSlot:
    case detect::kAtBorderSlot:
      return true;
    case detect::kMouthMaskedSlot:
    case detect::kEyesMaskedSlot:
      return present && normal(detect::kAtBorderSlot);
    case detect::kEyeOpeningSlot:
      return present && normal(detect::kAtBorderSlot) && normal(detect::kEyesMaskedSlot) &&
             normal(detect::kPitchNegativeSlot);
    default:
      return present;
  }
}

float DriverDecision::QmGetAbnormalDmsWeightValueFromBuff(const _QmEventWarnParamConfig& params,
                                                          DriverSlot slot,
                                                          const _QmTimeWeightInfo& sample) {
  constexpr float kJustBelowZero = -0.01f;
  const float score = sample.weight;
  const float threshold = ThresholdOf(params, slot);
  const auto accepted = [&] {
    switch (slot) {
      case detect::kFaceSlot:
        return score > 0 && score <= 1 - threshold;
      case detect::kBeltSlot:
        return score >= kNoBeltScore;
      case detect::kMouthMaskedSlot:
      case detect::kEyesMaskedSlot:
        return score > kJustBelowZero && score >= threshold;
      case detect::kEyeOpeningSlot:
        // There is no frame to look at here, so the face is taken as seen. The call feeds the same
        // learner as the voting path, and invalid samples are stopped before they reach it.
        return sample.valid && IsAbnormal(slot, sample, threshold, true) && score > kJustBelowZero;
      case detect::kSpareSlot:
      case detect::kAtBorderSlot:
      case detect::kIdentitySlot:
        return score > 0;
      default:
        return score >= threshold;
    }
  };
  return m_tDmsAbnormalWeight[slot].Add(sample, accepted(), QmGetAbnormalBuffSize(params, slot));
}

float QmGetAbnormalBuffSize(const _QmEventWarnParamConfig& params, DriverSlot slot) {
  // A slot without settings gets one second here and two samples below.
  return kRules[slot].config ? AbnormalSeconds(params, *kRules[slot].config) : 1;
}

int QmGetNormalBuffSize(const _QmEventWarnParamConfig& params, DriverSlot slot) {
  // The frame count is divided by four: 20 frames give 5 samples.
  return kRules[slot].config ? params.nNormalWarnFrameCount[*kRules[slot].config] / 4 : 2;
}

float QmGetNormalDmsWeightValueFromBuff(const _QmEventWarnParamConfig& params, DriverSlot slot,
                                        const ScoreRing& ring) {
  const int length = QmGetNormalBuffSize(params, slot);
  return length < 0 ? kNoScore : ring.Mean(length);
}

}  // namespace qm::pipeline
