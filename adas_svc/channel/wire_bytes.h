// Reads and builds the bytes of host records. Their texts are zero-padded, and lack a terminator
// when they fill their field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adas_svc/base/byte_view.h"

namespace zq::rpc {

/// The text up to the first zero byte or the end of `field`.
std::string TextOf(ByteView field);

/// Writes as much of `text` as fits into a zeroed field.
template <size_t kSize>
void PutText(const std::string& text, char (&field)[kSize]) {
  text.copy(field, kSize);
}

inline ByteView ViewOf(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }
inline ByteView ViewOf(const std::string& bytes) { return {bytes.data(), bytes.size()}; }

void Append(std::vector<uint8_t>& to, ByteView bytes);

}  // namespace zq::rpc
