#include "adas_svc/algo/host_reports.h"

#include <memory>
#include <vector>

#include "adas/host_records.h"
#include "adas_svc/base/zq_tool.h"

namespace zq::rpc {
namespace {

struct DistanceItem {
  CVemla_CommonInfoItem head;
  uint16_t distance_m;
};
static_assert(sizeof(DistanceItem) == 6);

struct ByteItem {
  CVemla_CommonInfoItem head;
  uint8_t value;
  uint8_t padding[3];
};
static_assert(sizeof(ByteItem) == 8);

}  // namespace

void ReportAlive(Activity activity) {
  constexpr uint32_t kMonitorValue = 1000;
  ALGO_WRITEMONITORLOG(static_cast<uint32_t>(activity), kMonitorValue, nullptr, false);
}

void SendDistance(DistanceSource source, int distance_m) {
  const DistanceItem item{{static_cast<uint16_t>(source), sizeof item.distance_m},
                          static_cast<uint16_t>(distance_m)};
  ZqTool::SendCommonInfoToMa(ASI_COMMON_INFO_ITEM, sizeof item, &item);
}

void SendByteSetting(uint8_t item, uint8_t value) {
  const ByteItem setting{{item, sizeof value}, value, {}};
  ZqTool::SendCommonInfoToMa(ASI_COMMON_INFO_ITEM, sizeof setting, &setting);
}

SharedBytes JoinBytes(std::initializer_list<ByteView> pieces) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  for (const ByteView piece : pieces) bytes->insert(bytes->end(), piece.begin(), piece.end());
  return bytes;
}

}  // namespace zq::rpc
