/*
 * Turns a fuzzer's byte string into numbers, byte runs and damaged copies of records. Reads share
 * one cursor, so their order decides what each input byte means. `Patched` draws a kind and a
 * position for each change, then either resizes the record or writes through `Overwrite`, which
 * clips at the record's end.
 */
#include "tests/fuzz/input.h"

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

enum Patch { kBytes, kInt16, kInt32, kFloat, kDouble, kResize, kPatchKinds };

constexpr int kMaxPatches = 32;
constexpr int kMaxPatchBytes = 16;
constexpr size_t kMaxRecordBytes = 4096;

/// Powers of two of either sign, their neighbours, and so the type's limits.
template <typename Number>
Number EdgeInteger(Input& input) {
  // Unsigned arithmetic wraps, so negating is well defined. For int16_t a byte of 15 gives 32768,
  // and the edges become -32768, 32767, -32768 and -32767.
  const uint32_t power = 1u << input.U8() % (8 * sizeof(Number));
  const uint32_t edges[] = {power, power - 1, 0 - power, 1 - power};
  return static_cast<Number>(input.OneOf(edges));
}

void Overwrite(Bytes& record, size_t offset, const void* data, size_t size) {
  if (offset >= record.size() || size == 0) return;
  std::memcpy(&record[offset], data, std::min(size, record.size() - offset));
}

template <typename Number>
void SetField(Bytes& record, size_t offset, Number value) {
  Overwrite(record, offset - offset % sizeof value, &value, sizeof value);
}

}  // namespace

uint16_t Input::U16() {
  // Read in its own statement, since the operands of | have no fixed order of evaluation.
  const uint8_t low = U8();
  return static_cast<uint16_t>(low | U8() << 8);
}

Bytes Input::Take(size_t count) {
  const uint8_t* const first = next_;
  next_ += std::min(count, static_cast<size_t>(end_ - next_));
  return {first, next_};
}

Bytes Input::Patched(Bytes record) {
  for (int left = U8() % kMaxPatches; left > 0 && !empty(); --left) {
    const int kind = U8() % kPatchKinds;
    const size_t position = U16();
    // A resize may have emptied the record, and a remainder by 0 is undefined.
    const size_t offset = position % std::max<size_t>(record.size(), 1);
    if (kind == kBytes) {
      const Bytes bytes = Take(1 + U8() % kMaxPatchBytes);
      Overwrite(record, offset, bytes.data(), bytes.size());
    }
    if (kind == kInt16) SetField(record, offset, EdgeInteger<int16_t>(*this));
    if (kind == kInt32) SetField(record, offset, EdgeInteger<int32_t>(*this));
    if (kind == kFloat) SetField(record, offset, EdgeReal<float>());
    if (kind == kDouble) SetField(record, offset, EdgeReal<double>());
    // Takes `position`, not `offset`, so that the record can grow as well as shrink.
    if (kind == kResize) record.resize(position % kMaxRecordBytes);
  }
  // No spare capacity, in which a read past the end would go unseen.
  return {record.begin(), record.end()};
}

}  // namespace fuzz
