// The channel's wire format as a host sees it. It shares no code with the library, not even the
// generated message classes, so that a mistake on one side cannot hide on the other.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

void AppendU32(Bytes& to, uint32_t value);  ///< Little-endian.
/// Throws `std::out_of_range` past the end.
uint32_t ReadU32(const Bytes& from, size_t offset);

/// Encodes a protobuf message field by field. Zeros and empty bytes are left out.
class FieldWriter {
 public:
  FieldWriter& Number(uint32_t field, uint64_t value);
  FieldWriter& Blob(uint32_t field, const Bytes& value);
  const Bytes& bytes() const { return bytes_; }

 private:
  void Varint(uint64_t value);

  Bytes bytes_;
};

/// Decodes a protobuf message of varints and length-delimited fields, the only kinds that the
/// service sends. Throws when the bytes are no such message.
class FieldReader {
 public:
  explicit FieldReader(const Bytes& message);

  /// An absent field reads as 0 or as empty.
  uint64_t Number(uint32_t field) const;
  Bytes Blob(uint32_t field) const;
  /// Every element of a repeated field.
  std::vector<Bytes> Blobs(uint32_t field) const;

 private:
  struct Field {
    uint32_t id;
    uint64_t number;
    Bytes blob;
  };
  std::vector<Field> fields_;
};

enum MessageType : uint32_t { kRequest = 1, kResponse = 2, kIndication = 3 };

/// The API ids that a host needs by name.
enum ApiId : uint32_t {
  kApiInit = 1,
  kApiRealTime = 9,
  kApiFacePoints = 22,
  kApiTargets = 23,
  kApiLanes = 24,
  kApiCommonRequest = 26,
  kApiCommonIndication = 27,
  kApiRecognition = 209,
};

struct PacketHeader {
  uint32_t service = 2;
  uint32_t type = kRequest;
  uint32_t api_id = 0;
  uint32_t tick_ms = 0;
  uint32_t sequence = 0;
  Bytes context;
  int32_t result = 0;
  uint32_t p1 = 0;
};

struct Packet {
  PacketHeader header;
  std::optional<Bytes> body;
};

Bytes EncodePacket(const Packet& packet);
/// Throws unless the bytes are exactly one packet.
Packet DecodePacket(const Bytes& bytes);

/// The body of a common-API packet.
Bytes EncodeEnvelope(uint32_t common_id, const Bytes& package);

/// A common-API payload as packages, each with its 20-byte head.
std::vector<Bytes> SplitIntoPackages(const Bytes& payload);

/// What a host reports several times a second.
struct VehicleReport {
  Bytes bcd_time;  ///< Year within the century, month, day, hour, minute, second.
  uint32_t speed_kmh = 0;
  uint32_t mileage = 0;
  uint32_t latitude = 0;  ///< Millionths of a degree.
  uint32_t longitude = 0;
  uint32_t altitude = 0;
  uint32_t status = 0;
};

/// The body of a `kApiRealTime` request.
Bytes EncodeVehicleReport(const VehicleReport& report);

}  // namespace sim
