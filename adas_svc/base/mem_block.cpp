#include "adas_svc/base/mem_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "adas_svc/base/zq_tool.h"
#include "platform/log.h"
#include "platform/numeric_cast.h"

namespace zq::rpc {

CMemBlock::CMemBlock(uint32_t capacity) { New(capacity); }

CMemBlock::CMemBlock(const CMemBlock& other) { *this = other; }

CMemBlock& CMemBlock::operator=(const CMemBlock& other) {
  if (this == &other) return *this;
  Delete();
  m_GrowthRate = other.m_GrowthRate;
  if (Resize(other.m_Capacity)) Append(other.Get(), other.m_Length);
  return *this;
}

double CMemBlock::SetAutoResizeRate(double rate) {
  if (rate >= 1) m_GrowthRate = rate;
  return rate;
}

bool CMemBlock::New(uint32_t capacity) {
  Clear();
  // Releasing first keeps the peak at one buffer.
  if (capacity > m_Capacity) Delete();
  return Resize(capacity);
}

bool CMemBlock::Resize(uint32_t capacity) {
  if (capacity <= m_Capacity) return true;
  std::unique_ptr<uint8_t[]> larger(new (std::nothrow) uint8_t[capacity]);
  if (larger == nullptr) return false;
  std::copy_n(m_Data.get(), m_Length, larger.get());
  m_Data = std::move(larger);
  m_Capacity = capacity;
  return true;
}

bool CMemBlock::Set(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) {
    ZQ_LOG_DETAIL("data=null||len=0");
    Clear();
    return true;
  }
  if (length > m_Capacity) ZQ_LOG_DETAIL("Need new:%u>%u", length, m_Capacity);
  if (!New(length)) {
    ZQ_LOG_ERROR("New failed");
    return false;
  }
  std::memmove(m_Data.get(), data, length);
  m_Length = length;
  return true;
}

bool CMemBlock::Append(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return true;
  if (length > UINT32_MAX - m_Length) return false;
  const uint32_t needed = m_Length + length;
  if (needed > m_Capacity && !Resize(qm::SaturateCast<uint32_t>(needed * m_GrowthRate))) {
    return false;
  }
  std::memcpy(m_Data.get() + m_Length, data, length);
  m_Length = needed;
  return true;
}

bool CMemBlock::AppendInteger(uint64_t value, int byte_count, bool big_endian) {
  uint8_t bytes[sizeof value];
  ZqTool::SetU64(value, bytes, byte_count, big_endian);
  return Append(bytes, static_cast<uint32_t>(byte_count));
}

bool CMemBlock::AppendU8(uint8_t value) { return Append(&value, sizeof value); }

bool CMemBlock::AppendU16(uint16_t value, bool big_endian) {
  return AppendInteger(value, sizeof value, big_endian);
}

bool CMemBlock::AppendU32(uint32_t value, bool big_endian) {
  return AppendInteger(value, sizeof value, big_endian);
}

bool CMemBlock::AppendU64(uint64_t value, bool big_endian) {
  return AppendInteger(value, sizeof value, big_endian);
}

bool CMemBlock::FillBack(uint8_t value, uint32_t count) {
  if (count > UINT32_MAX - m_Length || !Resize(m_Length + count)) return false;
  std::fill_n(m_Data.get() + m_Length, count, value);
  m_Length += count;
  return true;
}

bool CMemBlock::PopBack(uint32_t count) {
  m_Length -= std::min(count, m_Length);
  return true;
}

bool CMemBlock::PopFront(uint32_t count) {
  PopBack(count);
  if (m_Length > 0) std::memmove(m_Data.get(), m_Data.get() + count, m_Length);
  return true;
}

void CMemBlock::Delete() {
  m_Data.reset();
  m_Length = 0;
  m_Capacity = 0;
}

}  // namespace zq::rpc
