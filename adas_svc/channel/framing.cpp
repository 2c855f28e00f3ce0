#include "adas_svc/channel/framing.h"

#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr int kKindShift = 16;

bool Parse(ByteView bytes, google::protobuf::MessageLite& message) {
  try {
    return message.ParseFromArray(bytes.data, static_cast<int>(bytes.size));
  } catch (const std::exception& error) {
    ZQ_LOG_ERROR("%s", error.what());
    return false;
  }
}

}  // namespace

int zqe_TlvPack(base::service::DataType kind, const google::protobuf::MessageLite& message,
                uint8_t* out, size_t capacity) {
  const size_t length = message.ByteSizeLong();
  if (length > kMaxMessageSize || kFramingItemSize + length > capacity) return -1;

  base::service::TypeLen item;
  item.set_typelen((kind << kKindShift) | static_cast<int32_t>(length));
  if (item.ByteSizeLong() != kFramingItemSize) return -1;

  if (out == nullptr) {
    ZQ_LOG_ERROR("nullptr");
    return 0;
  }
  const bool written = item.SerializeToArray(out, kFramingItemSize) &&
                       message.SerializeToArray(out + kFramingItemSize, static_cast<int>(length));
  return written ? static_cast<int>(kFramingItemSize + length) : 0;
}

bool zqe_TlvUnpack(ByteView bytes, FramingItem& item) {
  base::service::TypeLen parsed;
  if (bytes.size < kFramingItemSize || !Parse(bytes.Sub(0, kFramingItemSize), parsed)) return false;
  const auto value = static_cast<uint32_t>(parsed.typelen());
  item = {static_cast<uint16_t>(value >> kKindShift), static_cast<uint16_t>(value)};
  return true;
}

bool zqe_IpcUnpack(ByteView bytes, FramingItem& item, google::protobuf::MessageLite& message) {
  if (bytes.data == nullptr) {
    ZQ_LOG_ERROR("nullptr");
    return false;
  }
  if (!zqe_TlvUnpack(bytes, item) || bytes.size < kFramingItemSize + item.length) return false;
  return Parse({bytes.data + kFramingItemSize, item.length}, message);
}

}  // namespace zq::rpc
