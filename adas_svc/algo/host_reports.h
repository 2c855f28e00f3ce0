// The small reports to the host that several algorithm objects have in common. Any thread.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/host_link.h"

namespace zq::rpc {

/// The log severity of lines that are wanted only when following single results.
inline constexpr int kLogTrace = 700;

/// What the host's monitor function is told has happened.
enum class Activity : uint32_t {
  kAdasFrame = 0xAAA0000,
  kDmsFrame = 0xAAA0001,
  kBsdFrame = 0xAAA0002,
  kOverboardFrame = 0xAAA0003,
  kMisconductFrame = 0xAAA0004,
  kFaceFrame = 0xAAA0005,
  kFaceCycle = 0xAAA0006,
  kRecognitionSent = 0xAAA0007,
  kBodyCameraFrame = 0xAAA0008,
  kCaptureFinished = 0xAAA0009,
};

void ReportAlive(Activity activity);

/// Who measured a distance to the vehicle ahead.
enum class DistanceSource : uint16_t { kCamera = 6, kRadar = 19 };

void SendDistance(DistanceSource source, int distance_m);

/// Sends the host's main application one setting of one byte.
void SendByteSetting(uint8_t item, uint8_t value);

/// One payload made of several pieces.
SharedBytes JoinBytes(std::initializer_list<ByteView> pieces);

}  // namespace zq::rpc
