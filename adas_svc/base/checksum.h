#pragma once

#include <cstddef>
#include <cstdint>

#include "adas_svc/base/byte_view.h"

// Both checksums continue from `previous`, so long input can be fed in pieces. Start with 0.

namespace zq::rpc {

/// CRC-16/X-25.
uint16_t Calc(const void* data, size_t length, uint16_t previous);

/// The CRC-32 of IEEE 802.3.
uint32_t x_crc32_Calc(const void* data, size_t length, uint32_t previous);

inline uint32_t Crc32(ByteView bytes) { return x_crc32_Calc(bytes.data, bytes.size, 0); }

}  // namespace zq::rpc
