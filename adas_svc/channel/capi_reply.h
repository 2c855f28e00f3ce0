#pragma once

#include <cstdint>
#include <vector>

#include "adas_svc/base/byte_view.h"

namespace zq::rpc {

/// Result codes of host requests. The face database also passes SQLite's codes on.
enum ResultCode : int {
  kResultOk = 0,
  kResultFailed = -1,
  kResultNoRecord = -3,  ///< Also: no algorithm manager, or not a picture.
  kResultNoSpace = -4,
  kResultDataLost = -6,
  kResultNotReady = -13,
  kResultNotEnrolled = 100,  ///< No face in the picture, or the database is full.
  kResultDeleteUnknownDriver = 1015,
  kResultUpdateUnknownDriver = 1016,
  kResultChangeUnknownDriver = 1019,
  kResultNoDatabase = 2001,
};

/// A handler's answer to a common-API request. The dispatcher sends it once the handler has
/// returned, so no lock is held through the pauses between packages.
struct CapiReply {
  enum class Kind { kAck, kData, kNone };

  static CapiReply Ack(int result) { return {Kind::kAck, result, {}}; }
  static CapiReply Data(ByteView bytes, int result = kResultOk) {
    return {Kind::kData, result, {bytes.begin(), bytes.end()}};
  }
  static CapiReply NoData(int result) { return {Kind::kData, result, {}}; }
  static CapiReply None(int result = kResultOk) { return {Kind::kNone, result, {}}; }

  Kind kind;
  int result;
  std::vector<uint8_t> data;
};

}  // namespace zq::rpc
