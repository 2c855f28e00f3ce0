// A packet is a framed header and, if it has one, a framed body. A framed message is a five-byte
// item, which gives its kind and its 16-bit length, followed by the serialised message.
#pragma once

#include <google/protobuf/message_lite.h>

#include <cstddef>
#include <cstdint>

#include "adas_svc/base/byte_view.h"
#include "rpc_lib/base_srv.pb.h"

namespace zq::rpc {

inline constexpr size_t kFramingItemSize = 5;
inline constexpr size_t kMaxMessageSize = 0xFFFF;
inline constexpr size_t kMaxPacketSize = 2 * (kFramingItemSize + kMaxMessageSize);

/// The top byte of a header's `requestSeq` is an `E_ASI_APP_ID`.
inline constexpr int kAppIdShift = 24;

/// The content of a `TypeLen`.
struct FramingItem {
  uint16_t kind = 0;  ///< A `base::service::DataType`.
  uint16_t length = 0;
};

/// Writes the framed message and returns its byte count. 0 when there is no output or the message
/// cannot be serialised; -1 when it is too long for the item or for `capacity`.
int zqe_TlvPack(base::service::DataType kind, const google::protobuf::MessageLite& message,
                uint8_t* out, size_t capacity);

/// Parses the item at the start of `bytes`.
[[nodiscard]] bool zqe_TlvUnpack(ByteView bytes, FramingItem& item);

/// Parses the framed message at the start of `bytes`, whatever its kind, and ignores the rest.
[[nodiscard]] bool zqe_IpcUnpack(ByteView bytes, FramingItem& item,
                                 google::protobuf::MessageLite& message);

}  // namespace zq::rpc
