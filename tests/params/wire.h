// The host's bytes, laid out by offset and without the service's own record types or CRC, so that
// they can serve as the truth.

#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "adas_svc/base/byte_view.h"
#include "tests/support/hex.h"

namespace test {

using Bytes = std::vector<uint8_t>;

inline zq::rpc::ByteView View(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

template <typename Record>
Bytes Raw(const Record& record) {
  const auto view = zq::rpc::BytesOf(record);
  return {view.begin(), view.end()};
}

template <typename Record>
Record As(const Bytes& bytes) {
  return zq::rpc::ReadRecord<Record>(View(bytes));
}

Bytes Slice(const Bytes& bytes, size_t offset, size_t count);
void Put(Bytes& bytes, size_t offset, const Bytes& part);

template <typename Number>
void Put(Bytes& bytes, size_t offset, std::initializer_list<Number> numbers) {
  for (const Number number : numbers) {
    Put(bytes, offset, Raw(number));
    offset += sizeof number;
  }
}

/// `bytes` with the bytes of `hex` at `offset`.
Bytes With(Bytes bytes, size_t offset, const char* hex);

/// Counts up from `first`, so that a misplaced byte shows.
Bytes Ramp(size_t size, uint8_t first);

/// A load region whose bytes count up as `Ramp` does, but whose four points are a trapezoid in the
/// picture, moved right by `first` pixels.
Bytes LoadRegion(uint8_t first);

/// Ten event groups of the second extended record that count up as `Ramp` does, but with each
/// group's maximum and minimum speed swapped, so that every speed window holds a speed.
Bytes RampOfEvents(uint8_t first);

uint32_t BitwiseCrc(const Bytes& bytes);

/// A valid 208-byte settings file.
Bytes Track(int32_t vanish_x = 320);

/// A valid box-and-bands demarcation for a camera that has the vehicle on its left.
Bytes Demarcation(uint8_t device, uint8_t side);

/// The 1944-byte image of a terminal fresh from the factory, sealed.
Bytes FactoryImage();

/// Gives an image its length and its payload CRC.
Bytes Sealed(Bytes image);

/// What the host is sent to store for `image`: with fresh checksums, and padded.
Bytes WriteBackOf(Bytes image);

Bytes NotificationOf(const Bytes& image, uint8_t reason);

/// The host's own copy of the records in `image`, 296 bytes, with no change marked.
Bytes InitParamsOf(const Bytes& image, uint16_t sync);

}  // namespace test
