#include "src/pipeline/events/load_decisions.h"

#include <algorithm>
#include <iterator>

#include "src/common/print.h"
#include "src/pipeline/events/areas.h"

namespace qm::pipeline {
namespace {

constexpr uint32_t Bit(CargoField field, int value) { return 1u << (field.first_bit + value - 1); }

// By the class of the cargo network.
constexpr uint32_t kCargoStatusOfState[] = {
    Bit(kCargoClose, 1),
    Bit(kCargoClose, 2) | Bit(kCargoLoad, 2) | Bit(kCargoKind, 1),
    Bit(kCargoClose, 2) | Bit(kCargoLoad, 2) | Bit(kCargoKind, 3),
    Bit(kCargoClose, 2) | Bit(kCargoLoad, 2) | Bit(kCargoKind, 4),
    Bit(kCargoClose, 2) | Bit(kCargoLoad, 1),
};
constexpr int kCargoStates = std::size(kCargoStatusOfState);

constexpr float kWaterScoreFloor = 0.7f;

// The later of equal scores wins; -1 when all are negative.
int BestSlot(const out_info& frame) {
  int best = -1;
  float best_score = 0;
  for (int slot = 0; slot < frame.tOutInfo.nObjectNum; ++slot) {
    if (ScoreOf(frame, slot) >= best_score) {
      best = slot;
      best_score = ScoreOf(frame, slot);
    }
  }
  return best;
}

// The later of equally low objects wins; -1 when none scores enough.
int LowestObject(const out_info& frame, float score_above) {
  int lowest = -1;
  for (int i = 0; i < frame.nObjectNum; ++i) {
    const _AD_OBJECT_DETECT& object = frame.tObject[i];
    if (object.fScore > score_above &&
        (lowest < 0 || object.nBottom >= frame.tObject[lowest].nBottom)) {
      lowest = i;
    }
  }
  return lowest;
}

}  // namespace

void CargoDecision::Configure() {
  m_tCargoStateMachine.QmStateMachineInit(
      std::vector<QmStateMachine::Rule>(kCargoStates, {1, 10, 0.7f}));
}

void CargoDecision::QmGetCargoOutput(out_info* frame) {
  ClearEvents(frame);
  frame->nCargoStatus = 0;
  if (frame->tOutInfo.nObjectNum > kCargoStates) return;
  const int state = m_tCargoStateMachine.QmUpdate(BestSlot(*frame), frame->tOutInfo.llTimeStamp);
  if (state == QmStateMachine::kNoState) return;
  frame->nCargoStatus = kCargoStatusOfState[state];
  frame->tWarnEvent.nWarnLevel = kAlarmLevel;
}

void WaterDecision::QmGetWaterOutput(out_info* frame) {
  constexpr int kWaterSlot = 1;
  ClearEvents(frame);
  for (int i = kWaterSlot; i < frame->tOutInfo.nObjectNum; ++i) {
    m_fWaterAbnormalWeightBuf.Push(1 - ScoreOf(*frame, kWaterSlot), QmGetWaterAbnormalBuffSize());
    const float dryness = QmGetAbnormalWaterWeightValueFromBuff(m_fWaterAbnormalWeightBuf);
    if (dryness > kWaterScoreFloor) Raise(frame, kWarnInArea);
    QM_DEBUG("i=%d,=======fWeight=%f,fAbnormalEventTypeScore=%f,EventType=%x\n", i,
             ScoreOf(*frame, i), dryness, frame->tWarnEvent.nEventFlags);
  }
}

void OverboardDecision::Reset() {
  m_llOverBoardInSinceMs.reset();
  m_llOverBoardOutSinceMs.reset();
  alarm_ = false;
}

void OverboardDecision::ShowRegion(AlarmCtlArea* areas) const {
  areas->bFirstValid = areas->bSecondValid = areas->bThirdValid = 1;
  for (_QM_FLOAT_POINT* corners :
       {areas->tFirstAlarmPoint, areas->tSecondAlarmPoint, areas->tThirdAlarmPoint}) {
    std::copy(m_tOverBoardRegion.begin(), m_tOverBoardRegion.end(), corners);
  }
}

void OverboardDecision::QmGetOverBoardOutput(const _QmEventWarnParamConfig& params,
                                             out_info* frame) {
  ClearEvents(frame);
  const int load = LowestObject(*frame, params.fAbnormalWarnScoreThreshold[OVERBOARD_TYPE]);
  frame->tWarnEvent.nTargetIndex = load;
  bool inside = false;
  if (load >= 0) {
    frame->tBlindObj[load].bSelected = 1;
    ShowRegion(&frame->tAlarmArea);
    inside = QuadrilateralContains(m_tOverBoardRegion.data(), FootPoint(frame->tObject[load]));
  }
  const int64_t now_ms = frame->tOutInfo.llTimeStamp;
  std::optional<int64_t>& since_ms = inside ? m_llOverBoardInSinceMs : m_llOverBoardOutSinceMs;
  if (!since_ms) since_ms = now_ms;
  (inside ? m_llOverBoardOutSinceMs : m_llOverBoardInSinceMs).reset();
  const double lasted_s = static_cast<double>(now_ms - *since_ms) / 1000;

  if (inside && lasted_s >= AbnormalSeconds(params, OVERBOARD_TYPE)) alarm_ = true;
  if (!inside && lasted_s >= NormalSeconds(params, OVERBOARD_TYPE)) alarm_ = false;
  if (alarm_) Raise(frame, kWarnInArea);
}

float QmGetAbnormalCargoWeightValueFromBuff(const ScoreRing& ring) {
  return ring.MeanIfAllAtLeast(-0.1f, QmGetCargoAbnormalBuffSize());
}

float QmGetNormalCargoWeightValueFromBuff(const ScoreRing& ring) {
  return ring.Mean(QmGetCargoNormalBuffSize());
}

float QmGetAbnormalWaterWeightValueFromBuff(const ScoreRing& ring) {
  return ring.MeanIfAllAtLeast(kWaterScoreFloor, QmGetWaterAbnormalBuffSize());
}

float QmGetNormalWaterWeightValueFromBuff(const ScoreRing& ring) {
  return ring.MeanIfAllAtLeast(kWaterScoreFloor, QmGetWaterNormalBuffSize());
}

}  // namespace qm::pipeline
