#pragma once

#include <atomic>

#include "src/detect/detect_object.h"
#include "src/detect/driver/dms_valid.h"
#include "src/detect/inference.h"
#include "src/detect/work_frame.h"

namespace qm::detect {

/// The fixed object slots of the cabin channel.
enum CabinSlot : int32_t {
  kWheelSlot,
  kHandsOffSlot,  ///< Score only.
  kPhoneSlot,
  kBeltWornSlot,
  kBeltMissingSlot,  ///< Score only.
  kFirstHeadSlot,
  kSecondHeadSlot,
  kCabinSlots,
};

enum class CabinNetwork { kHeads, kPhone, kWheel, kBelt };

void CleanSteerDetectObject(DetectData& data);

/// Writes one network's detections to their slots. Of several for one slot the last stays.
void ConvertDetectBeltObjToTrackObj(const PostDetectionSegmentResults& results,
                                    DetectObject* objects, CabinNetwork kind);

/// Looks at the cabin camera for heads, a phone, hands on the wheel and the seat belt.
/// Runs on its channel's worker thread.
class CabinMonitor {
 public:
  explicit CabinMonitor(Inference& inference) : m_Inference(inference) {}

  [[nodiscard]] bool Init();
  void UnInit();

  /// When on, conduct is judged only while exactly two heads are seen. Any thread.
  void SetUseBeltVaild(bool on) { m_bUseBeltValid = on; }

  void Process(const _HD_VIDEO_FRAME& frame, DetectData& data);

 private:
  Inference& m_Inference;
  WorkFrame m_stWheelBeltVFrame;
  QmDmsValid m_DmsValid;
  std::atomic<bool> m_bUseBeltValid{false};
};

}  // namespace qm::detect
