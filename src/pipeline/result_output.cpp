/*
 * Splits a record's combined event word into separate host callbacks, in the fixed order of a
 * table, or makes a single call for a frame without events. The setters replace fields in a
 * guarded `Receivers`, and each output works on a copy of it taken at its start. Both outputs
 * write the frame window and narrow `nEventType` in the caller's record, so a caller that needs
 * the full word afterwards must keep it.
 */
#include "src/pipeline/result_output.h"

#include "src/common/print.h"

namespace qm::pipeline {
namespace {

// One possible callback: the bit looked for in the event word, and a debug line printed after the
// call, or null for none.
struct Delivery {
  uint32_t event;
  const char* trace = nullptr;
};

// Receivers count these calls, so their order and number are part of the interface.
constexpr Delivery kDeliveryOrder[] = {
    {EVENT_HMW, "EVENT_HMW============EVENT_HMW\n"},
    {EVENT_FCW, "EVENT_FCW============EVENT_FCW\n"},
    {EVENT_UFCW, "EVENT_UFCW============EVENT_UFCW\n"},
    {EVENT_LDW_LEFT, "EVENT_LDW_LEFT============EVENT_LDW_LEFT\n"},
    {EVENT_LDW_RIGHT, "EVENT_LDW_RIGHT============EVENT_LDW_RIGHT\n"},
    {EVENT_PCW},
    {EVENT_CROSSWALK},
    {EVENT_CROSSWALK_PERSON},
    {EVENT_CAMERA_SHIELD},
    {EVENT_ABNORMAL_SOLIDLINECHANGE},
    {EVENT_BSD_WARN},
    {EVENT_SMOKE},
    {EVENT_CALL},
    {EVENT_YAWN},
    {EVENT_NO_ALIGNMENT},
    {EVENT_ABNORMAL_IDENTITY},
    {EVENT_ABSENT_DRIVER},
    {EVENT_EYE_CLOSING},
    {EVENT_SWINGING_LEFT},
    {EVENT_SWINGING_RIGHT},
    {EVENT_HEAD_UP},
    {EVENT_HEAD_DOWN},
    {EVENT_EYES_MASKED},
    {EVENT_MOUTH_MASKED},
    {EVENT_SEAT_BELT},
    {EVENT_HANDS_OFF_WHEEL},
    {EVENT_PHONE},
    {EVENT_OVERBOARD},
    {EVENT_ABNORMAL_INJECTNOWATER},
};

// The frames around an event of which the host keeps pictures.
void WriteFrameWindow(_ObjectTrackEventResult* result) {
  // Starts two steps back: frame 100 gives 90, 95, 100 and so on. The subtraction is unsigned and
  // wraps for early frames, and the cast turns that into a negative number, so frame 3 starts at
  // -7.
  constexpr uint32_t kStep = 5;
  uint32_t frame = result->nFrameId - 2 * kStep;
  for (int32_t& entry : result->nFrameWindow) {
    entry = static_cast<int32_t>(frame);
    frame += kStep;
  }
}

}  // namespace

void ResultOutput::SetResultCallback(QmAlgResultFunc callback, void* user) {
  receivers_.Update([=](Receivers& receivers) {
    // The fisheye fields keep their values, but the user pointer set here replaces theirs; the
    // last setter called decides it for both.
    receivers.on_result = callback;
    receivers.user = user;
  });
}

void ResultOutput::SetFisheyeCallback(QmFishUndistortOutFunc callback, bool undistort, void* user) {
  receivers_.Update([=](Receivers& receivers) {
    receivers.on_fisheye = callback;
    receivers.undistort = undistort;
    receivers.user = user;
  });
}

int ResultOutput::AlgOutPutResultProcess(int channel, _ObjectTrackEventResult* result) const {
  // The copy keeps the null check and all calls below on the same receiver, even when another
  // thread sets a new one meanwhile; that one applies from the next record.
  const Receivers to = receivers_.Get();
  if (to.on_result == nullptr) return -1;
  // Kept apart because the loop overwrites the record's event word before each call.
  const uint32_t events = result->nEventType;
  if (events == 0) {
    to.on_result(channel, result, to.user);
    return 0;
  }

  WriteFrameWindow(result);
  for (const Delivery& delivery : kDeliveryOrder) {
    // A word with `EVENT_PCW` and `EVENT_HMW` gives two calls, `EVENT_HMW` first. Bits that are
    // not in the table give none.
    if ((events & delivery.event) == 0) continue;
    result->nEventType = delivery.event;
    to.on_result(channel, result, to.user);
    if (delivery.trace != nullptr) QM_DEBUG("%s", delivery.trace);
  }
  return 0;
}

int ResultOutput::AlgFishUndistortOutProcess(int channel, _ObjectTrackEventResult* result,
                                             _HD_VIDEO_FRAME* picture) const {
  const Receivers to = receivers_.Get();
  if (to.on_fisheye == nullptr) return -1;
  if (result->nEventType != 0) {
    WriteFrameWindow(result);
    // Still 0, as -1 is kept for a missing callback. The other events are dropped from the word
    // below, so this receiver sees the blind-spot warning alone.
    if ((result->nEventType & EVENT_BSD_WARN) == 0) return 0;
    result->nEventType = EVENT_BSD_WARN;
  }
  to.on_fisheye(channel, result, picture, to.user);
  return 0;
}

}  // namespace qm::pipeline
