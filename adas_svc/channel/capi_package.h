// A common-API payload travels in packages, each a head and a chunk of the payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adas_svc/base/byte_view.h"

namespace zq::rpc {

inline constexpr uint32_t kPackageChunkSize = 61440;

/// The largest request there is: a driver record with five pictures of 10 MiB.
inline constexpr uint32_t kMaxRequestSize = 576 + 5 * 10485760;

struct PackageHead {
  uint32_t type;  ///< 1 for a payload in one package, 2 for one in several.
  uint32_t total_size;
  uint32_t chunk_size;
  uint32_t count;
  uint32_t number;  ///< Counted from 1.
};
static_assert(sizeof(PackageHead) == 20);

/// A payload that fills its last chunk is followed by an empty one.
constexpr uint32_t PackageCount(size_t payload_size) {
  return static_cast<uint32_t>(payload_size / kPackageChunkSize + 1);
}

PackageHead MakePackageHead(size_t payload_size, uint32_t number);

/// Head and chunk of package `number`, joined.
std::string MakePackage(ByteView payload, uint32_t number);

/// Joins the packages of one request at a time. Package 1 always starts over.
class PackageAssembler {
 public:
  enum class Status {
    kComplete,    ///< `TakePayload` has the request.
    kIncomplete,  ///< More packages are due.
    kStray,       ///< A continuation of no request.
    kLost,        ///< The request does not add up and was dropped.
  };

  /// Takes a package; no bytes at all make a complete request without payload.
  [[nodiscard]] Status Add(ByteView package);

  [[nodiscard]] std::vector<uint8_t> TakePayload();

  /// Forgets the request under way, as when its sender has gone.
  void Reset();

 private:
  [[nodiscard]] bool Continues(const PackageHead& head, size_t chunk_bytes) const;
  Status Drop();

  std::vector<uint8_t> m_RecBuff;  ///< Grows with what arrives, not with what is announced.
  uint32_t m_totalSize = 0;
  uint32_t m_lastNumber = 0;  ///< 0 while no request is under way.
};

}  // namespace zq::rpc
