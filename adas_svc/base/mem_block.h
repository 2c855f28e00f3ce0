#pragma once

#include <cstdint>
#include <memory>

#include "adas_svc/base/byte_view.h"

namespace zq::rpc {

/// A growable byte buffer that reports a failed allocation as `false` instead of throwing.
/// Takes no lock.
class CMemBlock {
 public:
  CMemBlock() = default;
  explicit CMemBlock(uint32_t capacity);
  CMemBlock(const CMemBlock& other);
  CMemBlock& operator=(const CMemBlock& other);

  /// Sets the factor by which `Append` grows the buffer; one below 1 is ignored. Returns `rate`.
  double SetAutoResizeRate(double rate);

  uint8_t* Get() { return m_Data.get(); }
  const uint8_t* Get() const { return m_Data.get(); }
  uint32_t GetLen() const { return m_Length; }
  uint32_t GetMaxLen() const { return m_Capacity; }
  ByteView View() const { return {m_Data.get(), m_Length}; }

  /// Empties the block and makes room for `capacity` bytes.
  bool New(uint32_t capacity);
  /// Makes room for `capacity` bytes and keeps the content.
  bool Resize(uint32_t capacity);
  /// Replaces the content; no data empties the block.
  bool Set(const void* data, uint32_t length);

  /// `data` must not point into this block.
  bool Append(const void* data, uint32_t length);
  bool AppendU8(uint8_t value);
  bool AppendU16(uint16_t value, bool big_endian);
  bool AppendU32(uint32_t value, bool big_endian);
  bool AppendU64(uint64_t value, bool big_endian);
  /// Appends `count` copies of `value`.
  bool FillBack(uint8_t value, uint32_t count);

  bool PopBack(uint32_t count);
  bool PopFront(uint32_t count);

  /// Empties the block and keeps its buffer.
  void Clear() { m_Length = 0; }
  /// Releases the buffer.
  void Delete();

 private:
  bool AppendInteger(uint64_t value, int byte_count, bool big_endian);

  std::unique_ptr<uint8_t[]> m_Data;
  uint32_t m_Length = 0;
  uint32_t m_Capacity = 0;
  double m_GrowthRate = 1.5;
};

}  // namespace zq::rpc
