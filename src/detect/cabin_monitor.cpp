/*
 * Finds heads, a phone, hands on the wheel and the belt in a cabin frame and writes them to fixed
 * slots of the result. `Process` resets the slots, then runs the networks one after another and
 * files each one's detections by the table `kSlotRules` before the next one runs. The heads come
 * first because their number can end the work on a frame early. `Init` has to allocate the small
 * frame that the wheel and belt networks share.
 */
#include "src/detect/cabin_monitor.h"

#include <optional>

namespace qm::detect {
namespace {

// Boxes are scaled from this size, so it must equal the main size in the `DATA_CHANNEL_TYPE_BELT`
// profile, 384 x 256.
constexpr ImageSize kFrameSize{384, 256};
constexpr ImageSize kWheelBeltSize{192, 128};
constexpr int32_t kExpectedHeads = 2;

struct SlotRule {
  CabinNetwork network;
  std::optional<int32_t> detected_class;  // Nothing: any class.
  CabinSlot slot;
  int16_t object_class;
  std::optional<ImageSize> box_from;  // The network's input; nothing when only the score counts.
};

// clang-format off
constexpr SlotRule kSlotRules[] = {
    {CabinNetwork::kHeads, 1,  kFirstHeadSlot,   6, kFrameSize},
    {CabinNetwork::kHeads, 2,  kSecondHeadSlot,  7, kFrameSize},
    {CabinNetwork::kPhone, {}, kPhoneSlot,       3, kFrameSize},
    {CabinNetwork::kWheel, 1,  kWheelSlot,       0, kWheelBeltSize},
    {CabinNetwork::kWheel, 2,  kHandsOffSlot,    1, {}},
    {CabinNetwork::kBelt,  1,  kBeltWornSlot,    4, kWheelBeltSize},
    {CabinNetwork::kBelt,  2,  kBeltMissingSlot, 5, {}},
};
// clang-format on

}  // namespace

void CleanSteerDetectObject(DetectData& data) { ResetSlots(data.tOutInfo, kCabinSlots, 0.0f); }

void ConvertDetectBeltObjToTrackObj(const PostDetectionSegmentResults& results,
                                    DetectObject* objects, CabinNetwork kind) {
  for (const SlotRule& rule : kSlotRules) {
    if (rule.network != kind) continue;
    for (const Detection& detection : results) {
      if (rule.detected_class && rule.detected_class != detection.class_number) continue;
      DetectObject& object = objects[rule.slot];
      object.nClass = rule.object_class;
      object.fWeight = detection.score;
      // Wheel class 2, for example, puts `nClass` 1 and its score into `kHandsOffSlot` and leaves
      // the box there as it was.
      if (rule.box_from) SetBox(object, detection, {*rule.box_from, kWholeCamera});
    }
  }
}

bool CabinMonitor::Init() {
  m_DmsValid.QmDmsValidInit();
  return m_stWheelBeltVFrame.Allocate(kWheelBeltSize);
}

void CabinMonitor::UnInit() {
  m_DmsValid.QmDmsValidUnInit();
  m_stWheelBeltVFrame.Release();
}

void CabinMonitor::Process(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  const auto find = [&](CabinNetwork kind, QmObjectDetectBase& network, DecoderSlot decoder,
                        const _HD_VIDEO_FRAME& input) {
    const PostDetectionSegmentResults& results = m_Inference.Detect(network, decoder, input);
    ConvertDetectBeltObjToTrackObj(results, data.tOutInfo.mDetectArrObj, kind);
    return results.nDetectNum;
  };

  CleanSteerDetectObject(data);
  const int32_t heads =
      find(CabinNetwork::kHeads, m_Inference.m_HeadDetect, kCabinHeadDecoder, frame);
  // With the switch off, the count does not matter. With it on, one head or three end the frame
  // here without touching `nDsmFlags`, and the phone, wheel and belt slots stay reset.
  if (m_bUseBeltValid && heads != kExpectedHeads) {
    if (heads == 0) {  // Nobody there, or is the picture at fault?
      const ImageSize size = SizeOf(frame);
      data.nDsmFlags = m_DmsValid.QmBlurnessEst(frame.vir_addr, size.width, size.height);
    }
    return;
  }

  find(CabinNetwork::kPhone, m_Inference.m_PhoneDetect, kMainDecoder, frame);
  // A failed resize leaves the wheel and belt slots reset, while heads and phone are already
  // filed.
  if (!m_stWheelBeltVFrame.Resize(frame)) return;
  find(CabinNetwork::kWheel, m_Inference.m_WheelDetect, kCabinWheelDecoder, *m_stWheelBeltVFrame);
  find(CabinNetwork::kBelt, m_Inference.m_BeltDetect, kCabinBeltDecoder, *m_stWheelBeltVFrame);
}

}  // namespace qm::detect
