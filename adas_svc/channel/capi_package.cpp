#include "adas_svc/channel/capi_package.h"

#include <utility>

namespace zq::rpc {

PackageHead MakePackageHead(size_t payload_size, uint32_t number) {
  PackageHead head{};
  head.total_size = static_cast<uint32_t>(payload_size);
  head.count = PackageCount(payload_size);
  head.type = head.count == 1 ? 1 : 2;
  head.chunk_size = number < head.count ? kPackageChunkSize : head.total_size % kPackageChunkSize;
  head.number = number;
  return head;
}

std::string MakePackage(ByteView payload, uint32_t number) {
  const PackageHead head = MakePackageHead(payload.size, number);
  const ByteView head_bytes = BytesOf(head);
  const ByteView chunk = payload.Sub(size_t{number - 1} * kPackageChunkSize, head.chunk_size);
  std::string package(head_bytes.begin(), head_bytes.end());
  package.append(chunk.begin(), chunk.end());
  return package;
}

PackageAssembler::Status PackageAssembler::Add(ByteView package) {
  if (package.empty()) {
    Reset();
    return Status::kComplete;
  }
  if (package.size < sizeof(PackageHead)) return Drop();

  const auto head = ReadRecord<PackageHead>(package);
  if (head.number == 1) {
    Reset();
    m_totalSize = head.total_size;
  } else if (m_lastNumber == 0) {
    return Status::kStray;
  }

  const ByteView chunk = package.Sub(sizeof head, head.chunk_size);
  if (!Continues(head, chunk.size)) return Drop();
  m_RecBuff.insert(m_RecBuff.end(), chunk.begin(), chunk.end());
  m_lastNumber = head.number;

  if (head.number < head.count) return Status::kIncomplete;
  if (head.number > head.count || m_RecBuff.size() != m_totalSize) return Drop();
  m_lastNumber = 0;
  return Status::kComplete;
}

std::vector<uint8_t> PackageAssembler::TakePayload() { return std::exchange(m_RecBuff, {}); }

bool PackageAssembler::Continues(const PackageHead& head, size_t chunk_bytes) const {
  return head.number == m_lastNumber + 1 && head.total_size == m_totalSize &&
         m_totalSize <= kMaxRequestSize && chunk_bytes == head.chunk_size &&
         chunk_bytes <= m_totalSize - m_RecBuff.size();
}

void PackageAssembler::Reset() { *this = PackageAssembler(); }

PackageAssembler::Status PackageAssembler::Drop() {
  Reset();
  return Status::kLost;
}

}  // namespace zq::rpc
