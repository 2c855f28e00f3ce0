/*
 * Builds and parses the channel's packets by hand: a framed header, then a framed body if there is
 * one. The header is a protobuf message that FieldWriter assembles and FieldReader takes apart.
 * The parsing helpers take an offset by reference and move it past what they consumed, so the
 * order of the calls is the order of the bytes. Input that doesn't fit the format ends in an
 * exception, not in a partial result.
 */
#include "sim/host_channel/wire.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

enum WireType : uint32_t { kVarint = 0, kLengthDelimited = 2 };
enum ItemKind : uint32_t { kHeaderItem = 1, kBodyItem = 2 };

constexpr uint8_t kItemKey = 0x0D;
// The key byte and a little-endian word of four bytes.
constexpr size_t kItemSize = 5;
// Leaves room for the 20-byte head and the envelope around a chunk, so that the whole body still
// fits the 65535 bytes a framing item can state.
constexpr size_t kChunkSize = 61440;

// Each byte carries seven bits, the lowest first, and a set top bit says that another follows: AC
// 02 is 0x2C + (2 << 7) = 300. A message cut off inside a number throws from `at`.
uint64_t ReadVarint(const Bytes& from, size_t& offset) {
  uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t byte = from.at(offset++);
    value |= uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return value;
  }
  throw std::runtime_error("varint too long");
}

Bytes ReadBytes(const Bytes& from, size_t& offset, uint64_t length) {
  // Compared by subtraction because `offset + length` could wrap for a huge length. This needs
  // `offset <= from.size()`, which the checked reads before each call ensure.
  if (length > from.size() - offset) throw std::runtime_error("length passes the end");
  const uint8_t* first = from.data() + offset;
  offset += length;
  return {first, from.data() + offset};
}

void AppendFramed(Bytes& to, ItemKind kind, const Bytes& message) {
  // The length shares its word with the kind, which starts at bit 16; a longer message would spill
  // into the kind. A body of 300 bytes gets the word 0x0002012C.
  if (message.size() > 0xFFFF) throw std::length_error("message too long for its framing item");
  to.push_back(kItemKey);
  AppendU32(to, kind << 16 | static_cast<uint32_t>(message.size()));
  to.insert(to.end(), message.begin(), message.end());
}

Bytes ReadFramed(const Bytes& from, size_t& offset, ItemKind kind) {
  // Must come before the test below: its checked access throws unless all five bytes of the item
  // exist, and only then may `from[offset]` be read unchecked.
  const uint32_t item = ReadU32(from, offset + 1);
  if (from[offset] != kItemKey || item >> 16 != kind) throw std::runtime_error("bad framing item");
  offset += kItemSize;
  return ReadBytes(from, offset, item & 0xFFFF);
}

}  // namespace

void AppendU32(Bytes& to, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) to.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t ReadU32(const Bytes& from, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t{from.at(offset + i)} << (8 * i);
  return value;
}

void FieldWriter::Varint(uint64_t value) {
  // The cast keeps the low eight bits, of which the top one is the continuation mark: 300 gives
  // AC, then 02.
  for (; value >= 0x80; value >>= 7) bytes_.push_back(static_cast<uint8_t>(value | 0x80));
  bytes_.push_back(static_cast<uint8_t>(value));
}

FieldWriter& FieldWriter::Number(uint32_t field, uint64_t value) {
  if (value == 0) return *this;
  Varint(field << 3 | kVarint);
  Varint(value);
  return *this;
}

FieldWriter& FieldWriter::Blob(uint32_t field, const Bytes& value) {
  if (value.empty()) return *this;
  Varint(field << 3 | kLengthDelimited);
  Varint(value.size());
  bytes_.insert(bytes_.end(), value.begin(), value.end());
  return *this;
}

FieldReader::FieldReader(const Bytes& message) {
  for (size_t offset = 0; offset < message.size();) {
    const uint64_t key = ReadVarint(message, offset);
    // Braces evaluate from left to right, after the key has been read. The second varint is the
    // value itself or, for a length-delimited field, the length of the bytes that follow.
    Field field{static_cast<uint32_t>(key >> 3), ReadVarint(message, offset), {}};
    if ((key & 7) == kLengthDelimited) {
      field.blob = ReadBytes(message, offset, field.number);
    } else if ((key & 7) != kVarint) {
      throw std::runtime_error("unexpected wire type");
    }
    fields_.push_back(std::move(field));
  }
}

uint64_t FieldReader::Number(uint32_t field) const {
  for (const Field& candidate : fields_) {
    if (candidate.id == field) return candidate.number;
  }
  return 0;
}

Bytes FieldReader::Blob(uint32_t field) const {
  // If the field occurs more than once, the last one counts.
  const std::vector<Bytes> all = Blobs(field);
  return all.empty() ? Bytes() : all.back();
}

std::vector<Bytes> FieldReader::Blobs(uint32_t field) const {
  std::vector<Bytes> all;
  for (const Field& candidate : fields_) {
    if (candidate.id == field) all.push_back(candidate.blob);
  }
  return all;
}

Bytes EncodePacket(const Packet& packet) {
  const PacketHeader& header = packet.header;
  FieldWriter fields;
  fields.Number(1, header.service).Number(2, header.type).Number(3, header.api_id);
  fields.Number(4, header.tick_ms).Number(5, header.sequence).Blob(6, header.context);
  // Widened with its sign, as protobuf does for an int32: -1 takes ten bytes, and cutting the
  // number to 32 bits in `DecodePacket` gives -1 again.
  fields.Number(7, static_cast<uint64_t>(int64_t{header.result})).Number(8, header.p1);
  Bytes bytes;
  AppendFramed(bytes, kHeaderItem, fields.bytes());
  // An empty body still gets its framing item, so the receiver can tell it from no body.
  if (packet.body) AppendFramed(bytes, kBodyItem, *packet.body);
  return bytes;
}

Packet DecodePacket(const Bytes& bytes) {
  size_t offset = 0;
  const FieldReader fields(ReadFramed(bytes, offset, kHeaderItem));
  const auto word = [&](uint32_t field) { return static_cast<uint32_t>(fields.Number(field)); };
  Packet packet;
  packet.header = {
      word(1), word(2), word(3), word(4), word(5), fields.Blob(6), static_cast<int32_t>(word(7)),
      word(8)};
  if (offset < bytes.size()) packet.body = ReadFramed(bytes, offset, kBodyItem);
  if (offset < bytes.size()) throw std::runtime_error("bytes behind the body");
  return packet;
}

Bytes EncodeEnvelope(uint32_t common_id, const Bytes& package) {
  return FieldWriter().Number(1, common_id).Blob(3, package).bytes();
}

std::vector<Bytes> SplitIntoPackages(const Bytes& payload) {
  // One more than the full chunks, so an empty payload still makes one package. 100000 bytes make
  // two, of 61440 and 38560; exactly 61440 also make two, the second with an empty chunk.
  std::vector<Bytes> packages(payload.size() / kChunkSize + 1);
  size_t offset = 0;
  size_t number = 0;
  for (Bytes& package : packages) {
    const Bytes chunk = ReadBytes(payload, offset, std::min(kChunkSize, payload.size() - offset));
    const size_t type = packages.size() == 1 ? 1 : 2;
    // Five words make the 20-byte head: type, payload size, chunk size, number of packages and
    // this package's number, counted from 1.
    for (const size_t word : {type, payload.size(), chunk.size(), packages.size(), ++number}) {
      AppendU32(package, static_cast<uint32_t>(word));
    }
    package.insert(package.end(), chunk.begin(), chunk.end());
  }
  return packages;
}

Bytes EncodeVehicleReport(const VehicleReport& report) {
  FieldWriter fields;
  fields.Blob(1, report.bcd_time).Number(2, report.speed_kmh).Number(4, report.mileage);
  fields.Number(5, report.latitude).Number(6, report.longitude).Number(7, report.altitude);
  return fields.Number(8, report.status).bytes();
}

}  // namespace sim
