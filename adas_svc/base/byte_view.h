#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zq::rpc {

/// Bytes that somebody else owns, together with their length. An empty view stands for "no record".
struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;

  constexpr ByteView() = default;
  ByteView(const void* bytes, size_t length)
      : data(static_cast<const uint8_t*>(bytes)), size(bytes != nullptr ? length : 0) {}

  bool empty() const { return size == 0; }
  const uint8_t* begin() const { return data; }
  const uint8_t* end() const { return data + size; }

  /// At most `count` bytes from `offset` on; empty when `offset` lies past the end.
  ByteView Sub(size_t offset, size_t count = SIZE_MAX) const {
    return offset < size ? ByteView(data + offset, std::min(count, size - offset)) : ByteView();
  }
};

/// The bytes of a record, as they travel to the host or into a file.
template <typename Record>
ByteView BytesOf(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
  return {&record, sizeof(Record)};
}

/// The record at the start of `bytes`. Whatever the bytes are too short for reads as zero.
template <typename Record>
Record ReadRecord(ByteView bytes) {
  static_assert(std::is_trivially_copyable_v<Record>);
  uint8_t padded[sizeof(Record)] = {};
  std::copy_n(bytes.data, std::min(bytes.size, sizeof(Record)), padded);
  Record record;
  std::memcpy(&record, padded, sizeof(Record));
  return record;
}

}  // namespace zq::rpc
