#include "adas_svc/base/checksum.h"

#include <array>

namespace zq::rpc {
namespace {

/// What each byte value leaves in a register that shifts towards its lowest bit.
template <typename Register>
constexpr std::array<Register, 256> RemainderTable(Register reflected_polynomial) {
  std::array<Register, 256> table{};
  for (size_t byte = 0; byte < table.size(); ++byte) {
    auto remainder = static_cast<Register>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      const Register feedback = (remainder & 1) != 0 ? reflected_polynomial : 0;
      remainder = static_cast<Register>((remainder >> 1) ^ feedback);
    }
    table[byte] = remainder;
  }
  return table;
}

template <typename Register, Register kReflectedPolynomial>
Register ReflectedCrc(ByteView bytes, Register previous) {
  static constexpr auto kTable = RemainderTable(kReflectedPolynomial);
  auto state = static_cast<Register>(~previous);
  for (const uint8_t byte : bytes) {
    state = static_cast<Register>(kTable[(state ^ byte) & 0xFF] ^ (state >> 8));
  }
  return static_cast<Register>(~state);
}

}  // namespace

uint16_t Calc(const void* data, size_t length, uint16_t previous) {
  return ReflectedCrc<uint16_t, 0x8408>({data, length}, previous);
}

uint32_t x_crc32_Calc(const void* data, size_t length, uint32_t previous) {
  return ReflectedCrc<uint32_t, 0xEDB88320>({data, length}, previous);
}

}  // namespace zq::rpc
